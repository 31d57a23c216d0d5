// The protocols through which other firmware drivers start this driver's board tools. Each is a plain table of
// functions that are called without an interface pointer; the system installs its own only when no other driver has.
#pragma once

#include "uefi/Status.h"

struct SystemBrowserToolProtocol {
    static constexpr Guid Id = "1CAD0593-9785-4C4C-8BFD-3B0FA2530342"_guid;

    // Runs the browser until the user leaves it.
    EFI_STATUS(EFIAPI* RunSystemBrowser)();
    // "System Configuration:" and a line for each device, in pool memory that the caller frees; also stored in
    // *text. Callers may pass the interface as a second argument, which is not read.
    char16_t*(EFIAPI* GetSystemConfigurationText)(char16_t** text);
};
static_assert(sizeof(SystemBrowserToolProtocol) == 16);

struct UserDefaultsToolProtocol {
    static constexpr Guid Id = "ED3A6B78-28A0-40C9-9781-24A0B9A84104"_guid;

    // Profile n in the "TVX_USER_DEF%02d" variables.
    EFI_STATUS(EFIAPI* SaveUserDefault)(usize n);
    EFI_STATUS(EFIAPI* LoadUserDefault)(usize n);
    // A profile file on a disk that the user chooses. Filled in when setup is first entered, into whichever
    // driver's interface is installed.
    EFI_STATUS(EFIAPI* SaveProfileToFile)();
    EFI_STATUS(EFIAPI* LoadProfileFromFile)();
};
static_assert(sizeof(UserDefaultsToolProtocol) == 32);

struct CopyDriverToolProtocol {
    static constexpr Guid Id = "05384A33-5EFE-4723-9FA3-B7B46FED0D43"_guid;

    // Copies the support disc's driver folder to a USB disk that the user chooses.
    EFI_STATUS(EFIAPI* RunCopyDriver)();
};
static_assert(sizeof(CopyDriverToolProtocol) == 8);
