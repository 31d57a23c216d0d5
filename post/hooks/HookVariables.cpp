#include "post/hooks/HookVariables.h"

Result<std::unique_ptr<SetupVariable>> ReadSetupVariable(VariableAttributes* attributes)
{
    return ReadVariableRecord<SetupVariable>(Nv::Setup, attributes);
}

Result<Buffer> ReadCpuSetup()
{
    auto value = TRY(Buffer::Allocate(CpuSetupSize));
    const usize size = TRY(ReadVariableInto(Nv::CpuSetup, value.AsBytes()));
    // The bytes the hooks read lie near its end; a shorter value lacks them.
    if (size != CpuSetupSize)
        return Error(EFI_BAD_BUFFER_SIZE);
    return value;
}
