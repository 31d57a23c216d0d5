// The runtime services table: variables, the clock and reset.
#pragma once

#include "uefi/BootServices.h"

enum class VariableAttributes : u32 {
    None = 0,
    NonVolatile = 0x01,
    BootServiceAccess = 0x02,
    RuntimeAccess = 0x04,
    TimeBasedAuthenticatedWrite = 0x20,
    AppendWrite = 0x40,

    // The usual combinations.
    StoredForFirmware = NonVolatile | BootServiceAccess,
    ThisBootForAll = BootServiceAccess | RuntimeAccess,
    StoredForAll = NonVolatile | BootServiceAccess | RuntimeAccess,
};
FLAG_ENUM(VariableAttributes);

enum class ResetType : u32 { Cold, Warm, Shutdown, PlatformSpecific };

inline constexpr Guid GlobalVariableGuid = "8BE4DF61-93CA-11D2-AA0D-00E098032B8C"_guid;

struct EfiRuntimeServices {
    EfiTableHeader header;

    EFI_STATUS(EFIAPI* GetTime)(EfiTime* time, void* capabilities);
    EFI_STATUS(EFIAPI* SetTime)(const EfiTime* time);
    void* GetWakeupTime;
    void* SetWakeupTime;

    void* SetVirtualAddressMap;
    void* ConvertPointer;

    EFI_STATUS(EFIAPI* GetVariable)(const char16_t* name, const Guid* vendor, VariableAttributes* attributes,
                                    usize* size, void* data);
    EFI_STATUS(EFIAPI* GetNextVariableName)(usize* nameSize, char16_t* name, Guid* vendor);
    EFI_STATUS(EFIAPI* SetVariable)(const char16_t* name, const Guid* vendor, VariableAttributes attributes, usize size,
                                    const void* data);

    void* GetNextHighMonotonicCount;
    void(EFIAPI* ResetSystem)(ResetType type, EFI_STATUS status, usize dataSize, const void* data);

    void* UpdateCapsule;
    void* QueryCapsuleCapabilities;
    void* QueryVariableInfo;
};
static_assert(sizeof(EfiRuntimeServices) == 136);
