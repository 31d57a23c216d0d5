#include "core/variables/UserDefaults.h"

#include "core/forms/FormLists.h"
#include "core/support/ByteReader.h"
#include "core/support/Hooks.h"
#include "core/support/Strings.h"
#include "core/variables/Saving.h"

namespace {

bool SameVariable(const SetupVariableRecord& record, const UserDefaultsEntry& entry)
{
    return record.guid == entry.guid && FieldText(record.name) == FieldText(entry.name);
}

// The variable that an entry belongs to: the one at its index, or else the first of the same name, GUID and size.
std::optional<u32> TargetOf(const UserDefaultsEntry& entry)
{
    const u32 count = VariableCount();
    if (entry.variableIndex < count && IsKeptInUserDefaults(entry.variableIndex) &&
        VariableCache().Current()[entry.variableIndex].size() == entry.size &&
        SameVariable(VariableRecord(entry.variableIndex), entry))
        return entry.variableIndex;
    for (u32 index = 0; index < count; ++index)
        if (IsKeptInUserDefaults(index) && VariableRecord(index).size == entry.size &&
            SameVariable(VariableRecord(index), entry))
            return index;
    return std::nullopt;
}

}  // namespace

bool IsKeptInUserDefaults(u32 index)
{
    if (index < VariableCount() && IsQuestionValueVariable(VariableRecord(index)))
        return false;
    return index != Variable::UserDefaults && index != 4 && index != Variable::BootOrder &&
           index != Variable::LegacyDevOrder && index != 11 && index != 12;
}

EFI_STATUS SaveUserDefaults()
{
    SetupVariableCache& cache = VariableCache();
    if (!cache.Built() || Variable::UserDefaults >= VariableCount())
        return EFI_NOT_READY;
    VariableCopy& current = cache.Current();
    usize size = sizeof(u32);
    u32 count = 0;
    for (u32 index = 0; index < current.size(); ++index) {
        if (!IsKeptInUserDefaults(index))
            continue;
        if (current[index].size() > 0xFFFF)
            return EFI_BAD_BUFFER_SIZE;
        size += sizeof(UserDefaultsEntry) + current[index].size();
        ++count;
    }
    // The new record is made whole before the old one goes.
    auto record = TRY(Buffer::Allocate(size));
    MutableBytes out = record.AsBytes();
    const auto put = [&](Bytes bytes) { out = out.subspan(CopyBytes(out, bytes)); };
    put(BytesOf(count));
    for (u32 index = 0; index < current.size(); ++index) {
        if (!IsKeptInUserDefaults(index))
            continue;
        const SetupVariableRecord& variable = VariableRecord(index);
        put(BytesOf(UserDefaultsEntry{index, static_cast<u16>(current[index].size()), variable.guid, variable.name}));
        put(current[index].AsBytes());
    }
    current[Variable::UserDefaults] = std::move(record);
    return WriteSetupVariable(Variable::UserDefaults, current[Variable::UserDefaults].AsBytes());
}

void RestoreUserDefaults()
{
    SetupVariableCache& cache = VariableCache();
    if (cache.Built() && Variable::UserDefaults < cache.Current().size() &&
        !cache.Current()[Variable::UserDefaults].empty()) {
        // The record is read from a copy, since restoring writes into the cache that holds it.
        const auto record = Buffer::CopyOf(cache.Current()[Variable::UserDefaults].AsBytes());
        ByteReader in(record ? record->AsBytes() : Bytes{});
        const u32 count = in.Read<u32>().value_or(0);
        for (u32 n = 0; n < count; ++n) {
            const auto entry = in.Read<UserDefaultsEntry>();
            const auto data = entry ? in.Take(entry->size) : Result<Bytes>(Error(EFI_COMPROMISED_DATA));
            if (!data)
                break;  // A record cut short holds nothing more that can be trusted.
            const auto target = TargetOf(*entry);
            if (!target || data->empty())
                continue;
            if (Succeeded(cache.Current().Write(*target, 0, *data))) {
                cache.MarkEdited(*target);
                cache.changesPending = true;
                cache.valuesChanged = true;
            }
        }
    }
    CallHook(HookAfterRestoreUserDefaults);
    SetupExit().resetRequired = true;
}
