// The user's favourite boot devices: up to eight, each with a name of its own and one marked as the default, kept in
// "TvxOP00" to "TvxOP07". The platform's favourites host lists them in its own interface and calls back to fill or
// edit a slot; the boot picker offers them before the POST flow boots.
#pragma once

#include <optional>

#include "core/support/Nvram.h"
#include "core/variables/LoadOptions.h"
#include "platform/BootDeviceListHost.h"

// The head of a "TvxOP%02d" value; the device follows it (a device path with its end node, or a legacy identity),
// then 38 bytes of zeros that readers do not look at.
struct [[gnu::packed]] FavoriteBootRecordHead {
    u8 version;  // 1.
    u8 deviceKind;
    u8 flags;
    std::array<char16_t, 32> name;  // At most 31 characters, zero-filled.
};
static_assert(sizeof(FavoriteBootRecordHead) == 67);

inline constexpr u8 FavoriteIsDefault = 0x01;
inline constexpr usize FavoriteRecordTail = 38;
inline constexpr usize FavoriteNameLength = 31;

// A record as read and checked: its head and the device it names.
struct FavoriteBootRecord {
    FavoriteBootRecordHead head;
    std::vector<u8> device;
    bool IsLegacy() const;
};

String FavoriteVariableName(u8 slot);
// EFI_NOT_FOUND when the slot is empty; EFI_COMPROMISED_DATA for a value whose size, device or name is not a record's.
Result<FavoriteBootRecord> ReadFavoriteRecord(u8 slot);

// At the first user interface: the host's rows from the records.
EFI_STATUS LoadFavoriteBootDevices();
// Before the boot options: the picker, when "Setup" enables it, and the boot of the choice.
EFI_STATUS RunFavoriteBootPicker();
// The host's operation: fill an empty slot or edit a filled one.
EFI_STATUS EFIAPI SelectFavoriteDevice(u8 slot);

EFI_STATUS MatchFavoriteRecord(const FavoriteBootRecord& record, BootDeviceListRow& row);
EFI_STATUS SaveFavoriteForEntry(u16 menuIndex, StringView name, u8 slot, BootDeviceListRow& row);
EFI_STATUS WriteFavoriteRecord(StringView name, Bytes device, u8 slot, FavoriteDeviceKind kind);
void ClearOtherFavoriteDefaults(u8 keepSlot);
// The entry's name for the popup list: with its favourite name behind it, or its first 31 characters.
std::optional<String> GetBootMenuEntryTitle(u16 menuIndex);
FavoriteDeviceKind FavoriteKindOf(const LoadOptionRecord& option);
