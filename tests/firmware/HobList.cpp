// The hand-off block list that the earlier phases would leave: the handoff table, the GUID extensions that the test
// put on the machine, and the end.
#include <cstddef>
#include <cstring>

#include "tests/firmware/Boot.h"
#include "tests/firmware/Machine.h"
#include "uefi/Hob.h"

namespace hosted {

namespace {

template <typename T>
void Append(std::vector<u8>& list, const T& record)
{
    const auto* bytes = reinterpret_cast<const u8*>(&record);
    list.insert(list.end(), bytes, bytes + sizeof(T));
}

}  // namespace

void Boot::BuildHobList()
{
    hobList_.clear();
    Append(hobList_, EfiHobHandoffInfoTable{
                         {HobType::Handoff, sizeof(EfiHobHandoffInfoTable), 0}, 9, machine.BootMode(), 0, 0, 0, 0, 0});
    for (const auto& [name, data] : machine.GuidHobs()) {
        const usize length = (sizeof(EfiHobGuidType) + data.size() + 7) / 8 * 8;
        Append(hobList_, EfiHobGuidType{{HobType::GuidExtension, static_cast<u16>(length), 0}, name});
        hobList_.insert(hobList_.end(), data.begin(), data.end());
        hobList_.resize(hobList_.size() + length - sizeof(EfiHobGuidType) - data.size());
    }
    const usize end = hobList_.size();
    Append(hobList_, EfiHobGenericHeader{HobType::EndOfHobList, sizeof(EfiHobGenericHeader), 0});
    // Where the end marker lies, as the handoff table says it.
    const u64 endAddress = reinterpret_cast<u64>(hobList_.data() + end);
    std::memcpy(hobList_.data() + offsetof(EfiHobHandoffInfoTable, endOfHobList), &endAddress, sizeof(endAddress));
    InstallConfigurationTable(&HobListGuid, hobList_.data());
}

}  // namespace hosted
