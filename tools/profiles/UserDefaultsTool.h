// The user default profiles offered to other drivers: numbered profiles in NVRAM, and profile files on disks.
#pragma once

#include "ToolProtocols.h"

// Members of the entering-setup hook point, in this order: the interface of the variable operations, when no
// driver has installed one, then the file operations into whichever interface is there.
void InstallUserDefaultsTool();
void AddProfileFileOperations();

EFI_STATUS EFIAPI SaveUserDefault(usize n);
EFI_STATUS EFIAPI LoadUserDefault(usize n);
EFI_STATUS EFIAPI SaveProfileToFile();
EFI_STATUS EFIAPI LoadProfileFromFile();

// A profile's names in NVRAM.
inline constexpr Guid UserProfileVariableGuid = "8F132913-6907-4192-A227-6CBCD7A50E6C"_guid;
inline constexpr usize ProfileNameVariableSize = 42;
