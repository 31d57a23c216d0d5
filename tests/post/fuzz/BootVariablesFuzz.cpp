#include "core/support/ByteReader.h"
#include "post/OptionRecords.h"
#include "post/UsbKeys.h"

// The same bytes as a load option, a key option, an order and USB key records; what is read must lie inside them.
extern "C" int LLVMFuzzerTestOneInput(const u8* data, usize size)
{
    const Bytes value(data, size);
    if (const auto option = ReadLoadOptionRecord(1, value)) {
        const usize used =
            6 + (option->description.size() + 1) * 2 + option->devicePath.size() + option->optionalData.size();
        if (option->description.size() * 2 + option->devicePath.size() + option->optionalData.size() > size ||
            (!option->optionalData.empty() && used != size))
            __builtin_trap();
        static_cast<void>(option->IsLegacy());
    }
    if (const auto key = ReadKeyOption(value)) {
        if (10 + key->keys.size() * 4 != size || key->keys.size() != key->KeyCount())
            __builtin_trap();
    }
    // The USB keys that stand in for the password: every serial number lies inside the value and is not empty.
    for (const UsbKeyRecord& key : ReadUsbKeyRecords(value)) {
        if (key.serialNumber.empty() || key.serialNumber.data() < data ||
            key.serialNumber.data() + key.serialNumber.size() > data + size)
            __builtin_trap();
    }
    ByteReader order(value);
    while (order.Read<u16>())
        ;
    return 0;
}
