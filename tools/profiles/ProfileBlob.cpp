#include "tools/profiles/ProfileBlob.h"

#include <algorithm>
#include <vector>

#include "core/forms/Callback.h"
#include "core/forms/CallbackContext.h"
#include "core/forms/IfrQuestions.h"
#include "core/support/Strings.h"
#include "core/variables/Saving.h"
#include "core/variables/SetupLinks.h"
#include "core/variables/VariableCache.h"

namespace {

// The password record is never part of a profile: exported as zeros, and left as it is on restore.
constexpr usize SecretBytes(u32 index)
{
    return index == Variable::Passwords ? EncodedPasswordsSize : 0;
}

// The variables that take part, in row order, each with its current value loaded.
Result<std::vector<u32>> ProfileVariables()
{
    SetupVariableCache& cache = VariableCache();
    if (!cache.Built())
        return Error(EFI_NOT_READY);
    std::vector<u32> found;
    for (const ProfileVariableRow& row : ProfileVariableRows) {
        const auto index = FindSetupVariableCache(row.name, row.guid);
        if (!index || *index >= cache.Current().size())
            continue;
        if (cache.Current()[*index].empty())
            cache.Current().Read(*index, 0, {});  // Loads it from storage.
        found.push_back(*index);
    }
    return found;
}

// A question whose value a profile can have changed. Buttons and links store nothing: a change would press them.
bool TakesAValue(const SetupControlRecord& control)
{
    const auto op = QuestionOpcodeOf(control);
    if (op && (op->Opcode() == IfrOpcode::Action || op->Opcode() == IfrOpcode::Ref))
        return false;
    return Questions().StorageWidth(control) != 0;
}

// Runs the callbacks of the loaded questions that have one and show a restored variable, as a change, with the drivers
// kept from writing the browser's values meanwhile. Questions of other variables did not change: their drivers are
// not told, so that none of them answers a value that it never got.
void TellDriversOfChange(const std::vector<u32>& restored)
{
    DriverCallFlags& flags = DriverCalls();
    const bool storeWasAllowed = flags.storeAllowed;
    const DriverCallFlag allowed(flags.callbackAllowed);
    flags.storeAllowed = false;
    ForEachDriverQuestion([&restored](SetupControlRecord& control) {
        if (TakesAValue(control) && std::ranges::find(restored, control.variableIndex) != restored.end())
            Questions().CallDriver(control, BrowserAction::Changed);
    });
    flags.storeAllowed = storeWasAllowed;
}

}  // namespace

std::optional<u32> FindSetupVariableCache(const char16_t* name, const Guid& guid)
{
    const StringView wanted(name);
    for (u32 index = 0; index < VariableCount(); ++index) {
        const SetupVariableRecord& record = VariableRecord(index);
        if (record.guid == guid && FieldText(record.name) == wanted)
            return index;
    }
    return std::nullopt;
}

Result<Buffer> BuildProfileBlob()
{
    const auto variables = TRY(ProfileVariables());
    VariableCopy& current = VariableCache().Current();
    usize length = 0;
    for (const u32 index : variables)
        length += sizeof(u32) + current[index].size();
    if (length > 0xFFFF)
        return Error(EFI_BAD_BUFFER_SIZE);
    auto blob = TRY(Buffer::Allocate(length));
    MutableBytes out = blob.AsBytes();
    for (const u32 index : variables) {
        const Bytes value = current[index].AsBytes();
        out = out.subspan(CopyBytes(out, BytesOf(static_cast<u32>(value.size()))));
        const usize secret = std::min(SecretBytes(index), value.size());
        CopyBytes(out.subspan(secret), value.subspan(secret));  // The secret part stays zero.
        out = out.subspan(value.size());
    }
    return blob;
}

EFI_STATUS ApplyProfileBlob(Bytes blob)
{
    const auto variables = TRY(ProfileVariables());
    VariableCopy& current = VariableCache().Current();
    // Every row is checked before any is copied, so that a blob of other setup data changes nothing.
    std::vector<usize> sizes;
    for (const u32 index : variables)
        sizes.push_back(current[index].size());
    const auto values = TRY(SplitProfileBlob(blob, sizes));
    SetupVariableCache& cache = VariableCache();
    for (usize row = 0; row < variables.size(); ++row) {
        const u32 index = variables[row];
        const usize secret = std::min(SecretBytes(index), values[row].size());
        CopyBytes(current[index].AsBytes().subspan(secret), values[row].subspan(secret));
        cache.MarkEdited(index);
    }
    cache.changesPending = true;
    cache.valuesChanged = true;
    SetupExit().resetRequired = true;
    TellDriversOfChange(variables);
    return EFI_SUCCESS;
}
