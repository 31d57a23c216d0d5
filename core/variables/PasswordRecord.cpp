#include "core/variables/PasswordRecord.h"

#include <algorithm>

#include "core/support/Hooks.h"
#include "core/support/PasswordEncoding.h"
#include "core/variables/VariableCache.h"

namespace {

bool AllZero(Bytes bytes)
{
    return std::all_of(bytes.begin(), bytes.end(), [](u8 byte) { return byte == 0; });
}

}  // namespace

Result<Buffer> ReadPasswordVariable()
{
    if (VariableCount() > Variable::Passwords)
        if (auto current = VariableCache().CopyValue(Variable::Passwords);
            current && current->size() == PasswordRecordSize)
            return std::move(*current);
    return ReadSetupVariable(Variable::Passwords);
}

u32 GetPasswordInstalledMask()
{
    const auto record = ReadPasswordVariable();
    if (!record || record->size() != PasswordRecordSize)
        return 0;
    constexpr usize Field = EncodedPasswordsSize / 2;
    const Bytes bytes = record->AsBytes();
    return (AllZero(bytes.first(Field)) ? 0u : 1u) | (AllZero(bytes.subspan(Field, Field)) ? 0u : 2u);
}

String EncodePassword(StringView text)
{
    String encoded(text);
    if (!encoded.empty())
        CallHook(HookEncodePassword, DefaultEncodePassword, std::span(encoded));
    return encoded;
}
