// A USB device registered to stand in for the boot password: its make, model and serial number, as the records of
// "TVX_USBKEY_NAME" hold them. Whoever registers a key writes that variable; POST only looks for a match.
#pragma once

#include <vector>

#include "SetupVariable.h"
#include "core/support/ByteReader.h"
#include "core/support/Nvram.h"

namespace Nv {

inline constexpr NvVariable UsbKeys{u"TVX_USBKEY_NAME", BoardVariableGuid};

}  // namespace Nv

struct UsbKeyRecord {
    u16 vendor;
    u16 product;
    Bytes serialNumber;  // The serial-number string's UCS-2 characters, as bytes.
};

// One record; it fails when it runs past the value's end or has no serial number.
Result<UsbKeyRecord> ReadUsbKeyRecord(ByteReader& in);
// Every record up to the first that cannot be read.
std::vector<UsbKeyRecord> ReadUsbKeyRecords(Bytes value);

// Whether a device that one of the records names is attached.
bool IsRegisteredUsbKeyPresent();
