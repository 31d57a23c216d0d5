#include "post/UsbKeys.h"

Result<UsbKeyRecord> ReadUsbKeyRecord(ByteReader& in)
{
    const auto vendor = TRY(in.Read<u16>());
    const auto product = TRY(in.Read<u16>());
    const auto length = TRY(in.Read<u16>());
    if (length <= 2)  // An empty serial number would match every device of this make.
        return Error(EFI_COMPROMISED_DATA);
    return UsbKeyRecord{vendor, product, TRY(in.Take(length - 2))};
}

std::vector<UsbKeyRecord> ReadUsbKeyRecords(Bytes value)
{
    std::vector<UsbKeyRecord> records;
    ByteReader in(value);
    while (!in.AtEnd()) {
        auto record = ReadUsbKeyRecord(in);
        if (!record)
            break;
        records.push_back(*record);
    }
    return records;
}
