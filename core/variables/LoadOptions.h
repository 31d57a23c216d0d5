// The boot and driver options as setup edits them: one record per Boot#### or Driver#### variable, in list order.
// The cached BootOrder and DriverOrder hold one entry per record, with the list's disabled marker in place of an
// option that is switched off.
#pragma once

#include <array>
#include <vector>

#include "core/support/Nvram.h"
#include "core/support/Strings.h"

enum class LoadOptionKind { Boot, Driver };

namespace load_option {

inline constexpr u32 Active = 0x1;
inline constexpr u32 Hidden = 0x8;

}  // namespace load_option

// Which icon the boot picker shows for an entry, and how a favourite boot device names it (the low byte is stored).
enum class FavoriteDeviceKind : u16 {
    LegacyAta = 0,    // A legacy group whose devices have an ATA identity.
    LegacyUsb = 1,    // A legacy group whose devices have a USB identity.
    EfiDiskFile = 3,  // A UEFI option whose path is a hard-disk partition node and a file-path node.
    OtherLegacy = 9,  // Any other legacy group.
};

// A legacy device's identity: its ATA serial number or its USB serial string, ASCII and NUL-padded.
using LegacyDeviceIdentity = std::array<char, 32>;

struct BbsDevice {
    u16 bbsIndex;
    String name;
    LegacyDeviceIdentity identity{};
    String favoriteName;  // Its name as a favourite boot device; empty when it is none.
};

struct LoadOptionRecord {
    // The group offset of a legacy option whose devices the cached order has no group for: beyond any order, so that
    // a read of its group fails rather than reading another option's.
    static constexpr u64 NoLegacyGroup = 0xFFFF'FFFF;

    u16 number;
    u32 attributes;
    String description;
    std::vector<u8> devicePath;
    // What the option hands the image it starts; empty when it has none.
    std::vector<u8> optionalData;
    // A legacy option's device group in the cached LegacyDevOrder; NoLegacyGroup when the order has none for it.
    u64 groupOffset = 0;
    std::vector<BbsDevice> devices;
    FavoriteDeviceKind deviceKind = FavoriteDeviceKind::OtherLegacy;
    String favoriteName;  // Its name as a favourite boot device; empty when it is none.

    bool IsActive() const { return (attributes & load_option::Active) != 0; }
    bool IsHidden() const { return (attributes & load_option::Hidden) != 0; }
    // A legacy option's path begins with a BBS node.
    bool IsLegacy() const { return devicePath.size() >= 2 && devicePath[0] == 5 && devicePath[1] == 1; }
    bool HasLegacyGroup() const { return IsLegacy() && groupOffset != NoLegacyGroup; }
};

class LoadOptionList {
public:
    constexpr explicit LoadOptionList(LoadOptionKind kind) : kind_(kind) {}

    LoadOptionKind Kind() const { return kind_; }
    std::vector<LoadOptionRecord>& Options() { return options_; }
    const std::vector<LoadOptionRecord>& Options() const { return options_; }
    usize size() const { return options_.size(); }
    bool empty() const { return options_.empty(); }

    LoadOptionRecord* Find(u16 number);
    const LoadOptionRecord* Find(u16 number) const;
    // The highest number that no option of the list carries.
    u16 DisabledMarker() const;

    // "Boot0003" or "Driver0003", as the options' variables are named.
    String VariableName(u16 number) const;
    NvVariable OrderVariable() const { return kind_ == LoadOptionKind::Boot ? Nv::BootOrder : Nv::DriverOrder; }

private:
    LoadOptionKind kind_;
    std::vector<LoadOptionRecord> options_;
};

LoadOptionList& BootOptionList();
LoadOptionList& DriverOptionList();

// Builds the list from the order variable and the options it names, in that order. A named option that is missing or
// cannot be parsed is left out.
EFI_STATUS ReadLoadOptions(LoadOptionList& list);
