#include "core/support/Nvram.h"

#include "core/support/Firmware.h"

namespace {

// A variable that keeps growing between the two calls is being rewritten by someone; a few rounds settle it.
constexpr int ReadAttempts = 4;

EFI_STATUS GetVariable(const NvVariable& variable, VariableAttributes* attributes, usize& size, void* data)
{
    return RuntimeServices().GetVariable(variable.name, &variable.guid, attributes, &size, data);
}

}  // namespace

Result<Buffer> ReadVariableAlloc(const NvVariable& variable, VariableAttributes* attributes)
{
    usize size = 0;
    for (int attempt = 0; attempt < ReadAttempts; ++attempt) {
        auto value = TRY(Buffer::AllocateUninitialized(size));
        const EFI_STATUS status = GetVariable(variable, attributes, size, value.data());
        if (status == EFI_SUCCESS) {
            value.Truncate(size);
            return value;
        }
        if (status != EFI_BUFFER_TOO_SMALL)
            return Error(status);
    }
    return Error(EFI_BUFFER_TOO_SMALL);
}

Result<usize> ReadVariableInto(const NvVariable& variable, MutableBytes value, VariableAttributes* attributes)
{
    usize size = value.size();
    TRY(GetVariable(variable, attributes, size, value.data()));
    return size;
}

bool VariableExists(const NvVariable& variable)
{
    usize size = 0;
    const EFI_STATUS status = GetVariable(variable, nullptr, size, nullptr);
    return status == EFI_SUCCESS || status == EFI_BUFFER_TOO_SMALL;
}

EFI_STATUS WriteVariableBytes(const NvVariable& variable, Bytes value)
{
    return RuntimeServices().SetVariable(variable.name, &variable.guid, variable.attributes, value.size(),
                                         value.data());
}

EFI_STATUS DeleteVariable(const NvVariable& variable)
{
    const EFI_STATUS status = WriteVariableBytes(variable, {});
    return status == EFI_NOT_FOUND ? EFI_SUCCESS : status;
}
