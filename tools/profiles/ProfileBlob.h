// A user default profile's values: the current copies of the setup variables that a profile keeps, one after another
// as a u32 size and the bytes. The rows carry no name, so a blob fits only setup data whose profile variables have
// the sizes that they had when it was made.
#pragma once

#include <array>
#include <optional>
#include <span>
#include <vector>

#include "Result.h"
#include "core/support/Pool.h"

struct ProfileVariableRow {
    Guid guid;
    const char16_t* name;
};

inline constexpr Guid PlatformSetupGuid = "EC87D643-EBA4-4BB5-A1E5-3F3E36B20DA9"_guid;
inline constexpr Guid MemorySetupGuid = "C811FA38-42C8-4579-A9BB-60E94EDDFB34"_guid;
inline constexpr Guid EasySetupGuid = "8F132913-6907-4192-A227-6CBCD7A50E6C"_guid;
inline constexpr Guid SuperIoSetupGuid = "560BF58A-1E0D-4D7E-953F-2980A261E031"_guid;

// In the order of the blob.
inline constexpr std::array<ProfileVariableRow, 10> ProfileVariableRows{{
    {PlatformSetupGuid, u"Setup"},
    {PlatformSetupGuid, u"UsbSupport"},
    {PlatformSetupGuid, u"TorvexPlatformConfig"},
    {MemorySetupGuid, u"ZORMNRSetup"},
    {PlatformSetupGuid, u"IntelSetup"},
    {EasySetupGuid, u"TorvexEasySetup"},
    {SuperIoSetupGuid, u"PNP0400_0_NV"},
    {SuperIoSetupGuid, u"PNP0510_0_NV"},
    {SuperIoSetupGuid, u"PNP0501_0_NV"},
    {SuperIoSetupGuid, u"PNP0501_1_NV"},
}};

// The index of the first variable of the setup data with that name and GUID.
std::optional<u32> FindSetupVariableCache(const char16_t* name, const Guid& guid);

// The blob of the current values. EFI_NOT_READY without a setup variable cache; EFI_BAD_BUFFER_SIZE when the
// values would not fit the u16 length that files and readers give a blob.
Result<Buffer> BuildProfileBlob();

// The values of a blob whose rows have these sizes, in order: EFI_NOT_FOUND at the first row of another size,
// EFI_COMPROMISED_DATA when the blob ends early. Bytes after the last row are not read.
Result<std::vector<Bytes>> SplitProfileBlob(Bytes blob, std::span<const usize> sizes);

// Puts a blob's values into the current copy, all of them or, when any row's size differs from the variable's or the
// blob ends early, none (EFI_NOT_FOUND, EFI_COMPROMISED_DATA). Leaving setup then resets the machine; the drivers'
// questions with callbacks hear of the change.
EFI_STATUS ApplyProfileBlob(Bytes blob);
