#include "post/UsbKeys.h"

#include <algorithm>

#include "core/support/Firmware.h"
#include "core/support/Pool.h"
#include "core/support/Protocols.h"
#include "core/support/Strings.h"
#include "uefi/UsbIo.h"

namespace {

// The device's serial number in its first language, as bytes; empty when it has none.
std::vector<u8> SerialNumberOf(EfiUsbIoProtocol& usb, const EfiUsbDeviceDescriptor& device)
{
    if (device.strSerialNumber == 0)
        return {};
    u16* languages = nullptr;
    u16 tableSize = 0;
    if (Failed(usb.UsbGetSupportedLanguages(&usb, &languages, &tableSize)) || !languages || tableSize < sizeof(u16))
        return {};
    // The table belongs to the USB driver; only the serial-number string is ours to free.
    char16_t* text = nullptr;
    if (Failed(usb.UsbGetStringDescriptor(&usb, languages[0], device.strSerialNumber, &text)) || !text)
        return {};
    const PoolPtr<char16_t> owned(text);
    const StringView serial(text);
    const auto* bytes = reinterpret_cast<const u8*>(serial.data());
    return {bytes, bytes + serial.size() * sizeof(char16_t)};
}

}  // namespace

bool IsRegisteredUsbKeyPresent()
{
    const auto value = ReadVariableAlloc(Nv::UsbKeys);
    if (!value || value->empty())
        return false;
    const std::vector<UsbKeyRecord> records = ReadUsbKeyRecords(value->AsBytes());
    if (records.empty())
        return false;
    for (const EfiHandle handle : HandlesWith<EfiUsbIoProtocol>()) {
        auto* usb = FindProtocol<EfiUsbIoProtocol>(handle);
        EfiUsbDeviceDescriptor device{};
        if (!usb || Failed(usb->UsbGetDeviceDescriptor(usb, &device)))
            continue;
        const std::vector<u8> serial = SerialNumberOf(*usb, device);
        if (serial.empty())
            continue;
        for (const UsbKeyRecord& record : records) {
            if (record.vendor == device.idVendor && record.product == device.idProduct &&
                record.serialNumber.size() <= serial.size() &&
                std::equal(record.serialNumber.begin(), record.serialNumber.end(), serial.begin()))
                return true;
        }
    }
    return false;
}
