// A compatibility support module for the tests, as a machine with a legacy BIOS would have one: its BBS table of
// devices, each on a handle of its own with a device path, and what the firmware's boot manager leaves at the first
// boot: a legacy Boot#### option for each device type, in BootOrder, and LegacyDevOrder with a group for each type.
// A legacy boot is recorded with the boot priorities that the table held at that moment, and comes back as a device
// that could not be booted does.
#pragma once

#include <string>
#include <vector>

#include "uefi/LegacyBios.h"

namespace hosted {

class Machine;

struct LegacyDevice {
    u16 type;          // BBS_TYPE: 1 floppy, 2 hard disk, 3 CD/DVD, 5 USB, 6 embedded network, 0x80 BEV.
    u16 sataPort = 0;  // The device's place on the SATA controller, which its path names.
};

class LegacyBios {
public:
    LegacyBios(Machine& machine, std::vector<LegacyDevice> devices);
    ~LegacyBios();
    LegacyBios(const LegacyBios&) = delete;
    LegacyBios& operator=(const LegacyBios&) = delete;

    // One Boot#### for each device type in table order, numbered from `firstNumber`, BootOrder naming them, and
    // LegacyDevOrder with a group of each type's devices, all enabled.
    void WriteFirstBootVariables(u16 firstNumber = 0);

    std::vector<BbsTableEntry>& Table() { return table_; }
    EfiHandle DeviceHandle(u16 index) const { return handles_.at(index); }
    std::vector<u8> DevicePathOf(u16 index) const;

    struct Boot {
        std::vector<u8> path;
        std::vector<u16> priorities;  // Of the table's entries, in table order.
    };
    const std::vector<Boot>& Boots() const { return boots_; }

private:
    struct Instance {
        EfiLegacyBiosProtocol protocol;
        LegacyBios* owner;
    };
    static LegacyBios& Of(EfiLegacyBiosProtocol* self);
    static EFI_STATUS EFIAPI LegacyBoot(EfiLegacyBiosProtocol* self, const EfiDevicePath* bbsPath, u32 size,
                                        void* options);
    static EFI_STATUS EFIAPI GetBbsInfo(EfiLegacyBiosProtocol* self, u16* hddCount, void** hddInfo, u16* bbsCount,
                                        BbsTableEntry** bbsTable);

    Machine& machine_;
    Instance instance_{};
    std::vector<BbsTableEntry> table_;
    std::vector<std::vector<u8>> paths_;
    std::vector<EfiHandle> handles_;
    EfiHandle protocolHandle_ = nullptr;
    std::vector<Boot> boots_;
};

}  // namespace hosted
