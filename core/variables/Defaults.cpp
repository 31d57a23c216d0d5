#include "core/variables/Defaults.h"

#include <algorithm>

#include "core/support/ByteReader.h"
#include "core/support/Hooks.h"
#include "core/variables/OrderQuestions.h"
#include "core/variables/SetupLinks.h"

namespace {

Buffer& RestoreLanguage()
{
    static constinit Buffer language;
    return language;
}

// Writes the defaults of every control of the setup pages into the two copies.
void ApplyControlDefaults(VariableCopy& standard, VariableCopy& manufacturing)
{
    const SetupLists& lists = OwnSetupData().Current();
    for (u32 page = 0; page < lists.pages.size(); ++page) {
        const SetupPage records = lists.Page(page);
        if (!records.Record().package)
            continue;
        for (u32 at = 0; at < records.ControlCount(); ++at) {
            const SetupControlRecord& control = records.Control(at);
            const u32 index = control.variableIndex;
            const u16 width = control.valueWidth;
            if (index == Variable::Language || index == Variable::BootOrder || index == Variable::LegacyDevOrder ||
                width == 0 || control.question == 0 || index >= standard.size())
                continue;
            const u16 offset = Questions().VarOffset(control);
            if (offset == NoQuestionOffset)
                continue;
            const Bytes values(reinterpret_cast<const u8*>(&control) + sizeof(control), 2 * usize{width});
            manufacturing.Write(index, offset, values.first(width));
            standard.Write(index, offset, values.subspan(width));
        }
    }
}

void ApplyStore(const NvVariable& variable, VariableCopy& copy)
{
    const auto data = ReadVariableAlloc(variable);
    if (!data || data->empty())
        return;
    const NvarStore store(data->AsBytes());
    for (u32 index = 0; index < copy.size(); ++index)
        ApplyNvarDefault(index, store, copy[index]);
}

Result<LegacyGroupHead> GroupAt(Bytes order, usize at)
{
    const auto head = TRY(ReadAt<LegacyGroupHead>(order, at));
    if (head.length == 0 || head.length >= order.size() || at + sizeof(u32) + head.length > order.size())
        return Error(EFI_COMPROMISED_DATA);
    return head;
}

}  // namespace

const Buffer& LanguageToRestore()
{
    return RestoreLanguage();
}

void RememberLanguage(Buffer language)
{
    RestoreLanguage() = std::move(language);
}

void ForgetLanguageToRestore()
{
    std::construct_at(&RestoreLanguage());
}

EFI_STATUS InitDefaultValues()
{
    SetupVariableCache& cache = VariableCache();
    VariableCopy& standard = cache.StandardDefaults();
    VariableCopy& manufacturing = cache.ManufacturingDefaults();
    const u32 count = VariableCount();
    TRY(standard.Reset(count));
    TRY(manufacturing.Reset(count));
    for (u32 index = 0; index < count; ++index) {
        auto stored = ReadSetupVariable(index);
        if (!stored)
            continue;
        if (auto copy = Buffer::CopyOf(stored->AsBytes()))
            manufacturing[index] = *std::move(copy);
        standard[index] = *std::move(stored);
    }
    ApplyControlDefaults(standard, manufacturing);
    ApplyStore(Nv::StdDefaults, standard);
    ApplyStore(Nv::MfgDefaults, manufacturing);
    return EFI_SUCCESS;
}

void ApplyNvarDefault(u32 index, const NvarStore& store, Buffer& value)
{
    if (index >= VariableCount())
        return;
    const SetupVariableRecord& record = VariableRecord(index);
    const auto found = store.Variable(FieldText(record.name), record.guid);
    if (!found)
        return;
    auto copy = Buffer::CopyOf(*found);
    if (!copy)
        return;
    if (index == Variable::Passwords) {
        // A default store may set the policy byte, but whoever holds the store must not learn or set a password.
        const usize passwords = std::min(copy->size(), EncodedPasswordsSize);
        for (usize at = 0; at < passwords; ++at)
            (*copy)[at] = at < value.size() ? value[at] : u8{0};
    }
    if (value.size() < copy->size())
        value = *std::move(copy);
    else
        CopyBytes(value.AsBytes(), copy->AsBytes());
}

EFI_STATUS LoadDefaultCopies()
{
    TRY(InitDefaultValues());
    SetupVariableCache& cache = VariableCache();
    VariableCopy& standard = cache.StandardDefaults();
    for (const u32 index : {Variable::BootOrder, Variable::LegacyDevOrder, Variable::DriverOrder}) {
        if (index < standard.size()) {
            standard[index] = Buffer();
            cache.ManufacturingDefaults()[index] = Buffer();
        }
    }
    RememberLanguage(ReadSetupVariable(Variable::Language).value_or(Buffer()));
    if (Variable::BootOrder < standard.size())
        standard[Variable::BootOrder] = ReadVariableAlloc(Nv::DefaultBootOrder).value_or(Buffer());
    if (Variable::DriverOrder < standard.size())
        standard[Variable::DriverOrder] = ReadVariableAlloc(Nv::DefaultDriverOrder).value_or(Buffer());
    if (Variable::LegacyDevOrder < standard.size())
        if (const auto legacy = ReadVariableAlloc(Nv::DefaultLegacyDevOrder))
            standard[Variable::LegacyDevOrder] = ArrangeDefaultLegacyDevOrder(legacy->AsBytes()).value_or(Buffer());
    CallHook(HookAfterBuildDefaults);
    return EFI_SUCCESS;
}

Result<Buffer> ArrangeDefaultLegacyDevOrder(Bytes defaultOrder)
{
    const auto current = ReadVariableAlloc(Nv::LegacyDevOrder);
    if (!current || current->empty() || current->size() != defaultOrder.size())
        return Error(EFI_NOT_FOUND);
    auto arranged = TRY(Buffer::Allocate(defaultOrder.size()));
    usize written = 0;
    for (usize at = 0; at < current->size();) {
        const LegacyGroupHead group = TRY(GroupAt(current->AsBytes(), at));
        at += sizeof(u32) + group.length;
        bool found = false;
        for (usize from = 0; from < defaultOrder.size() && !found;) {
            const LegacyGroupHead candidate = TRY(GroupAt(defaultOrder, from));
            const usize size = sizeof(u32) + candidate.length;
            if (candidate.deviceType == group.deviceType) {
                if (written + size > arranged.size())
                    return Error(EFI_NOT_FOUND);
                CopyBytes(arranged.AsBytes().subspan(written), defaultOrder.subspan(from, size));
                written += size;
                found = true;
            }
            from += size;
        }
        if (!found)
            return Error(EFI_NOT_FOUND);
    }
    if (written != arranged.size())
        return Error(EFI_NOT_FOUND);
    return arranged;
}
