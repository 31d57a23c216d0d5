#include "update/handoff/RequestRecords.h"

#include "core/support/ByteReader.h"
#include "uefi/Hob.h"

namespace {

constexpr u32 FlashUpdateBootMode = 0x20;
constexpr u32 RecoveryBootMode = 0x12;

}  // namespace

String ReadRequestPath(Bytes value)
{
    String path;
    for (usize at = 0; at + 1 < value.size(); at += 2) {
        const auto c = static_cast<char16_t>(value[at] | (value[at + 1] << 8));
        if (c == 0)
            break;
        path.push_back(c);
    }
    return path;
}

Result<UtilityRequest> ReadUtilityRequest(Bytes record)
{
    if (record.size() < UtilityRecordPathOffset + sizeof(char16_t))
        return Error(EFI_COMPROMISED_DATA);
    UtilityRequest request{.flags = record[1],
                           .engineFlags = TRY(ReadAt<u16>(record, 1)),
                           .path = ReadRequestPath(record.subspan(UtilityRecordPathOffset))};
    if (request.path.empty())
        return Error(EFI_COMPROMISED_DATA);
    return request;
}

Result<u64> FindRecoveryImage(Bytes hobList)
{
    const auto handoff = TRY(ReadAt<EfiHobHandoffInfoTable>(hobList));
    if (handoff.bootMode != FlashUpdateBootMode && handoff.bootMode != RecoveryBootMode)
        return Error(EFI_NOT_FOUND);
    usize at = handoff.header.hobLength;
    for (;;) {
        const auto header = TRY(ReadAt<EfiHobGenericHeader>(hobList, at));
        // A record too short to step over ends the list as its end marker does.
        if (header.hobType == HobType::EndOfHobList || header.hobLength < sizeof(header))
            return Error(EFI_NOT_FOUND);
        if (header.hobType == HobType::GuidExtension && header.hobLength >= sizeof(EfiHobGuidType) + sizeof(u64)) {
            if (TRY(ReadAt<Guid>(hobList, at + sizeof(header))) == RecoveryImageHobGuid)
                return ReadAt<u64>(hobList, at + sizeof(EfiHobGuidType));
        }
        at += header.hobLength;
    }
}
