// The runtime services table: variables on the machine's NVRAM, the wall clock on the virtual clock, and reset.
#include "tests/firmware/Boot.h"
#include "tests/firmware/Machine.h"

namespace hosted {

namespace {

Boot& B()
{
    return Boot::Current();
}

EFI_STATUS EFIAPI GetTime(EfiTime* time, void* capabilities)
{
    if (!B().events.CheckTpl("GetTime", Tpl::Callback))
        return EFI_UNSUPPORTED;
    if (!time)
        return EFI_INVALID_PARAMETER;
    *time = B().machine.Clock().WallClock();
    if (capabilities) {
        // Resolution one a second, accuracy 50 parts per million, not cleared to zero on SetTime.
        struct Capabilities {
            u32 resolution;
            u32 accuracy;
            bool setsToZero;
        };
        *static_cast<Capabilities*>(capabilities) = {1, 50'000'000, false};
    }
    return EFI_SUCCESS;
}

EFI_STATUS EFIAPI SetTime(const EfiTime* time)
{
    if (!B().events.CheckTpl("SetTime", Tpl::Callback))
        return EFI_UNSUPPORTED;
    if (!time || !IsValidTime(*time))
        return EFI_INVALID_PARAMETER;
    B().machine.Clock().SetWallClock(*time);
    return EFI_SUCCESS;
}

EFI_STATUS EFIAPI GetVariable(const char16_t* name, const Guid* vendor, VariableAttributes* attributes, usize* size,
                              void* data)
{
    if (!B().events.CheckTpl("GetVariable", Tpl::Callback))
        return EFI_UNSUPPORTED;
    return B().machine.Nvram().GetVariable(name, vendor, attributes, size, data);
}

EFI_STATUS EFIAPI GetNextVariableName(usize* nameSize, char16_t* name, Guid* vendor)
{
    if (!B().events.CheckTpl("GetNextVariableName", Tpl::Callback))
        return EFI_UNSUPPORTED;
    return B().machine.Nvram().GetNextVariableName(nameSize, name, vendor);
}

EFI_STATUS EFIAPI SetVariable(const char16_t* name, const Guid* vendor, VariableAttributes attributes, usize size,
                              const void* data)
{
    if (!B().events.CheckTpl("SetVariable", Tpl::Callback))
        return EFI_UNSUPPORTED;
    return B().machine.Nvram().SetVariable(name, vendor, attributes, size, data);
}

void EFIAPI ResetSystem(ResetType type, EFI_STATUS status, usize, const void*)
{
    Boot& boot = B();
    boot.resetType = type;
    boot.resetStatus = status;
    boot.End(BootEnd::Reset);
}

}  // namespace

void FillRuntimeServices(EfiRuntimeServices& table)
{
    table.GetTime = GetTime;
    table.SetTime = SetTime;
    table.GetVariable = GetVariable;
    table.GetNextVariableName = GetNextVariableName;
    table.SetVariable = SetVariable;
    table.ResetSystem = ResetSystem;
}

}  // namespace hosted
