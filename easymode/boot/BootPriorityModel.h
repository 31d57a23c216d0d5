// What easy mode's boot priority list shows and edits, without its widgets: the boot options that the user can see,
// in the cached boot order, the disabled ones behind a separator, and for each legacy option the devices of its
// group. Every edit goes straight into the setup variable cache (BootOrder and LegacyDevOrder); NVRAM is written
// only when setup saves. Hidden options are not shown and keep their entries behind all the others, so that no edit
// here can drop them.
#pragma once

#include <optional>
#include <span>
#include <vector>

#include "core/support/Strings.h"
#include "core/variables/LoadOptions.h"

// Also the icon set of an item.
enum class BootItemKind : u8 {
    Separator = 0,  // And a group's "Disabled" entry.
    Floppy = 1,
    HardDisk = 2,
    CdDvd = 3,
    Pcmcia = 4,
    Usb = 5,
    Network = 6,
    Bev = 7,
    Uefi = 8,
    OtherLegacy = 9,
};
inline constexpr usize BootItemKindCount = 10;

BootItemKind BootItemKindOfBbsType(u32 bbsType);

struct BootPriorityDevice {
    u16 bbsIndex;
    String name;
};

struct BootPriorityItem {
    u16 optionNumber = 0;
    BootItemKind kind = BootItemKind::Separator;
    bool legacy = false;
    String description;
    u64 groupOffset = 0;  // A legacy option's group in LegacyDevOrder.
    // A legacy option's devices, as its record lists them.
    std::vector<BootPriorityDevice> devices;
    // Indices into devices: the group's enabled ones in the group's order, then the disabled ones.
    std::vector<u16> enabledDevices;
    std::vector<u16> disabledDevices;
};

class BootPriorityModel {
public:
    // Reads the boot option list and the cached orders. An empty list is no failure.
    EFI_STATUS Build();
    bool Empty() const { return items_.empty(); }

    // The options that the list shows, in record order, then the separator.
    std::span<const BootPriorityItem> Items() const { return items_; }
    const BootPriorityItem& Item(u16 index) const { return items_[index]; }
    u16 Count() const { return static_cast<u16>(items_.size()); }
    u16 SeparatorIndex() const { return static_cast<u16>(items_.size() - 1); }
    bool IsSeparator(u16 index) const { return index == SeparatorIndex(); }

    // Item indices of the enabled options in boot order, and of the disabled ones in record order.
    std::span<const u16> Enabled() const { return enabled_; }
    std::span<const u16> Disabled() const { return disabled_; }
    // 1-based by item index: the enabled options, the separator, the disabled options.
    std::vector<u16> OptionPositions() const;
    // The items that the option list shows: the separator only when an option is disabled.
    u16 ShownCount() const;

    // Takes the cached BootOrder again; true when the order that the list shows changed.
    bool RefreshOptions();
    // Takes the cached LegacyDevOrder again; the items whose groups changed.
    std::vector<u16> RefreshDevices();

    // The option list's new positions, by item index: everything above the separator is enabled, in that order.
    EFI_STATUS CommitOptionOrder(std::span<const u16> positions);
    // A disabled option becomes the last enabled one.
    EFI_STATUS EnableOption(u16 item);

    // 1-based by device index, then the "Disabled" entry: the enabled devices, the entry, the disabled ones.
    std::vector<u16> DevicePositions(u16 item) const;
    // The device list's items: the "Disabled" entry only when a device is disabled.
    u16 ShownDevices(u16 item) const;
    EFI_STATUS CommitDeviceOrder(u16 item, std::span<const u16> positions);
    EFI_STATUS EnableDevice(u16 item, u16 device);

    // The option's description, or for a legacy option the name of the device that leads its group.
    String ItemText(u16 item) const;

private:
    void BuildItem(const LoadOptionRecord& record);
    void TakeOrder(const std::vector<u16>& order);
    void TakeGroup(BootPriorityItem& item, std::span<const u16> group);
    // The group's entries in the cached LegacyDevOrder, within the option's device count; none when it is damaged.
    std::optional<std::pair<usize, usize>> GroupPlace(const BootPriorityItem& item, Bytes legacyOrder) const;
    EFI_STATUS StoreOptionOrder();
    EFI_STATUS StoreGroup(const BootPriorityItem& item);

    std::vector<BootPriorityItem> items_;
    std::vector<u16> enabled_;
    std::vector<u16> disabled_;
    // The cached BootOrder as last taken, and the hidden options' numbers in its order.
    std::vector<u16> cachedOrder_;
    std::vector<u16> hidden_;
    std::vector<u8> legacyOrder_;
};
