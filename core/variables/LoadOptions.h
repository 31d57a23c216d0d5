// The boot and driver options as setup edits them: one record per Boot#### or Driver#### variable, in list order.
// The cached BootOrder and DriverOrder hold one entry per record, with the list's disabled marker in place of an
// option that is switched off.
#pragma once

#include <vector>

#include "core/support/Nvram.h"
#include "core/support/Strings.h"

enum class LoadOptionKind { Boot, Driver };

namespace load_option {

inline constexpr u32 Active = 0x1;
inline constexpr u32 Hidden = 0x8;

}  // namespace load_option

struct BbsDevice {
    u16 bbsIndex;
    String name;
};

struct LoadOptionRecord {
    u16 number;
    u32 attributes;
    String description;
    std::vector<u8> devicePath;
    // What the option hands the image it starts; empty when it has none.
    std::vector<u8> optionalData;
    // A legacy option's device group in the cached LegacyDevOrder.
    u64 groupOffset = 0;
    std::vector<BbsDevice> devices;

    bool IsActive() const { return (attributes & load_option::Active) != 0; }
    bool IsHidden() const { return (attributes & load_option::Hidden) != 0; }
    // A legacy option's path begins with a BBS node.
    bool IsLegacy() const { return devicePath.size() >= 2 && devicePath[0] == 5 && devicePath[1] == 1; }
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
