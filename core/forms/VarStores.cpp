#include "core/forms/VarStores.h"

#include <algorithm>

#include "core/forms/IfrQuestions.h"
#include "core/support/HiiStrings.h"

namespace {

// An ASCII name that ends at its terminator or at the end of the opcode, widened and cut to fit the record.
String StoreName(Bytes field)
{
    String name = AsciiToUnicode(AsciiFromBytes(field));
    if (name.size() >= VariableNameLength)
        name.resize(VariableNameLength - 1);
    return name;
}

bool IsNameValue(const SetupVariableRecord& variable)
{
    return (variable.flags & VariableFlags::NameValueVarstore) != VariableFlags::None;
}

struct StoreFields {
    u32 varStoreId = 0;
    Guid guid{};
    String name;
    VariableAttributes attributes{};
    VariableFlags flags = VariableFlags::None;
    u16 size = 0;
};

Result<StoreFields> ReadStore(const IfrOp& op)
{
    StoreFields store;
    switch (op.Opcode()) {
    case IfrOpcode::VarStore: {
        const auto fields = TRY(op.Read<EfiIfrVarStore>());
        store = {fields.varStoreId,   fields.guid, StoreName(op.Tail(sizeof(fields))), {},
                 VariableFlags::None, fields.size};
        break;
    }
    case IfrOpcode::VarStoreNameValue: {
        const auto fields = TRY(op.Read<EfiIfrVarStoreNameValue>());
        store = {fields.varStoreId, fields.guid, {}, {}, VariableFlags::NameValueVarstore, 0};
        break;
    }
    case IfrOpcode::VarStoreEfi: {
        const auto fields = TRY(op.Read<EfiIfrVarStoreEfi>());
        store = {fields.varStoreId,
                 fields.guid,
                 StoreName(op.Tail(sizeof(fields))),
                 static_cast<VariableAttributes>(fields.attributes),
                 VariableFlags::EfiVarstore,
                 fields.size};
        break;
    }
    default:
        return Error(EFI_INVALID_PARAMETER);
    }
    return store;
}

}  // namespace

EFI_STATUS VarStores::Parse(const IfrOp& op)
{
    const StoreFields store = TRY(ReadStore(op));
    const bool nameValue = store.flags == VariableFlags::NameValueVarstore;

    std::optional<u32> taken;
    for (u32 index = 0; index < lists_.VariableCount() && !taken; ++index) {
        const SetupVariableRecord& variable = lists_.Variable(index);
        if (variable.guid != store.guid || IsQuestionValueVariable(variable))
            continue;
        if (nameValue) {
            // Only a record that this store made before: a name/value store shares its GUID with no one.
            if (IsNameValue(variable) && variable.package == package_ && variable.varstoreId == store.varStoreId)
                taken = index;
        } else if (VariableName(variable) == StringView(store.name) &&
                   (variable.package == package_ || index == 0 || IsDirectVariable(index, variable) ||
                    (variable.package == nullptr && variable.size == store.size))) {
            taken = index;
        }
    }

    if (taken) {
        SetupVariableRecord& variable = lists_.Variable(*taken);
        variable.package = package_;
        variable.flags = store.flags;
        variable.varstoreId = store.varStoreId;
        if (nameValue)
            SetVariableName(variable, u"");
        else
            variable.size = store.size;
    } else {
        SetupVariableRecord variable{};
        variable.guid = store.guid;
        SetVariableName(variable, store.name);
        variable.attributes = store.attributes;
        variable.varstoreId = store.varStoreId;
        variable.flags = store.flags;
        variable.package = package_;
        variable.size = store.size;
        const u32 index = lists_.VariableCount();
        TRY(lists_.StoreVariable(variable));
        taken = index;
    }
    bindings_.push_back({store.varStoreId, *taken});
    return EFI_SUCCESS;
}

Result<u32> VarStores::Bind(u16 varStoreId, const IfrOp& question)
{
    const auto binding = std::ranges::find(bindings_, u32{varStoreId}, &Binding::varStoreId);
    if (binding == bindings_.end())
        return Error(EFI_NOT_FOUND);
    if (IsNameValue(lists_.Variable(binding->index)))
        return BindNameValue(binding->index, question);
    return binding->index;
}

Result<u32> VarStores::BindNameValue(u32 index, const IfrOp& question)
{
    const auto header = QuestionHeader(question);
    if (!header || header->varStoreInfo == NoString)
        return index;
    String name = LoadHiiString(package_, header->varStoreInfo);
    if (name.empty())
        return index;
    if (name.size() >= VariableNameLength)
        name.resize(VariableNameLength - 1);
    const u16 width = GetQuestionWidth(question);

    SetupVariableRecord& store = lists_.Variable(index);
    if (VariableName(store).empty()) {
        SetVariableName(store, name);
        store.size = width;
        return index;
    }
    // A question parsed before, when the package is parsed again, finds its variable again.
    for (u32 other = index; other < lists_.VariableCount(); ++other) {
        const SetupVariableRecord& variable = lists_.Variable(other);
        if (variable.guid == store.guid && variable.package == package_ && IsNameValue(variable) &&
            variable.varstoreId == store.varstoreId && VariableName(variable) == StringView(name))
            return other;
    }
    SetupVariableRecord copy = store;
    SetVariableName(copy, name);
    copy.size = width;
    const u32 added = lists_.VariableCount();
    if (Failed(lists_.StoreVariable(copy)))
        return index;
    return added;
}

Result<u32> VarStores::QuestionValue(const Guid& formSet, QuestionId question, u16 width)
{
    const u32 varStoreId = QuestionValueStoreBase + question;
    for (u32 index = 0; index < lists_.VariableCount(); ++index) {
        SetupVariableRecord& variable = lists_.Variable(index);
        if (variable.guid == formSet && variable.varstoreId == varStoreId && variable.package == package_) {
            variable.size = width;
            return index;
        }
    }
    SetupVariableRecord variable{};
    variable.guid = formSet;
    variable.varstoreId = varStoreId;
    variable.flags = VariableFlags::CacheOnly;
    variable.package = package_;
    variable.size = width;
    const u32 index = lists_.VariableCount();
    TRY(lists_.StoreVariable(variable));
    return index;
}
