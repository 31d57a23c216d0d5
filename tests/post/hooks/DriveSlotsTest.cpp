#include <gtest/gtest.h>

#include "board/chipset/SimulatedChipset.h"
#include "board/services/DrivePortInfo.h"
#include "core/support/DevicePath.h"
#include "post/BootOptions.h"
#include "post/hooks/DriveSlots.h"
#include "tests/firmware/Machine.h"
#include "tests/post/hooks/HookFixtures.h"
#include "uefi/DiskInfo.h"
#include "uefi/PciIo.h"

namespace {

std::optional<String> OptionNamed(std::u16string_view start)
{
    for (const LoadOptionRecord& option : BootOptionList().Options())
        if (StringView(option.description).starts_with(start))
            return option.description;
    return std::nullopt;
}

TEST(DriveSlots, DiskOptionsCarryTheirModelAndARemovedDiskSaysSo)
{
    BootableMachine board(5);
    board.Boot();
    // An option for a disk that was taken out: its partition is nowhere.
    const auto option = board.machine.Nvram().Read(u"Boot0000").value();
    std::vector<u8> gone = option;
    for (usize at = 0; at + 4 < gone.size(); ++at) {
        if (gone[at] == 4 && gone[at + 1] == 1) {  // The hard-drive node: change its partition signature.
            gone[at + 24] ^= 0xFF;
            break;
        }
    }
    for (usize at = 6; at + 1 < gone.size(); at += 2) {
        if (gone[at] == 'S') {
            gone[at] = 'O';  // "OATA disk 0": told apart from the live one.
            break;
        }
    }
    board.machine.Nvram().Write(u"Boot0007", GlobalVariableGuid, VariableAttributes::StoredForAll, gone);
    board.machine.Nvram().Write(u"BootOrder", GlobalVariableGuid, VariableAttributes::StoredForAll,
                                std::vector<u8>{0, 0, 7, 0});
    board.machine.EnterSetup();
    EXPECT_EQ(OptionNamed(u"SATA disk 0"), String(u"SATA disk 0 (Hosted SATA Disk)"));
    EXPECT_EQ(OptionNamed(u"OATA disk 0"), String(u"OATA disk 0 (Drive not present)"));
}

struct SlotCase {
    const char* name;
    bool padA;
    bool padB;
    u8 firstSlot;
    u8 firstDevice;
};

class StrapOverrides : public testing::TestWithParam<SlotCase> {};

TEST_P(StrapOverrides, GiveTheSharedSlotToWhomThePadsSay)
{
    const SlotCase& rule = GetParam();
    Machine machine;
    machine.Boot();
    BoardChipset().WriteMemory(SlotStrapPadA, 4, rule.padA ? 2 : 0);
    BoardChipset().WriteMemory(SlotStrapPadB, 4, rule.padB ? 2 : 0);
    DrivePortRecord first{3, 0, 0, 0, 0};
    DrivePortRecord second{0xFF, 0, 0, 0, 0};
    DrivePortRecord firstOfPair0{1, 0, 0, 0, 0};
    DrivePortRecord secondOfPair0{0xFF, 0, 0, 0, 0};
    machine.Run([&] {
        ApplySlotStrapOverrides(6, first, second);
        ApplySlotStrapOverrides(0, firstOfPair0, secondOfPair0);
    });
    EXPECT_EQ(first.slotId, rule.firstSlot);
    EXPECT_EQ(first.pciDevice, rule.firstDevice);
    EXPECT_EQ(firstOfPair0.slotId, !rule.padA && rule.padB ? 0xFF : 1);
}

INSTANTIATE_TEST_SUITE_P(Cases, StrapOverrides,
                         testing::Values(SlotCase{"BothHigh", true, true, 3, 0},
                                         SlotCase{"AOnlyLow", false, true, 0, 23},
                                         SlotCase{"BothLow", false, false, 12, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(DriveSlots, TheSlotTableIsReadFromTheBoardsVolume)
{
    Machine machine;
    machine.Boot();
    machine.Run([] {
        const auto table = ReadFvFileSection(PciSlotTableFile, &PciSlotTableSection);
        ASSERT_TRUE(table);
        EXPECT_EQ(table->size(), 8 + 3 * sizeof(PciSlotRecord));
        EXPECT_EQ(std::string_view(reinterpret_cast<const char*>(table->data()), 8), "$PCIDATA");
        // No bridge of the machine sits in front of a slot: no slot has a bus.
        EXPECT_EQ(StatusOf(GetSlotBusNumber(1)), EFI_NOT_FOUND);
        EXPECT_EQ(GetSlotBusNumber(0).value(), 0);
    });
}

// A PCI function as the PCI bus driver publishes it: its location, and for a bridge the bus behind it.
struct PciFunction {
    EfiPciIoProtocol protocol{};
    usize bus;
    usize device;
    usize function;
    u8 secondaryBus;
    DevicePath path;

    PciFunction(usize bus, usize device, usize function, u8 secondaryBus, DevicePath at)
        : bus(bus), device(device), function(function), secondaryBus(secondaryBus), path(std::move(at))
    {
        protocol.GetLocation = GetLocation;
        protocol.Pci.Read = ConfigRead;
    }

    void Install()
    {
        const auto handle = InstallInterface(EfiDevicePath::Id, path.Raw());
        ASSERT_TRUE(handle);
        ASSERT_TRUE(InstallProtocol(protocol, *handle));
    }

    static EFI_STATUS EFIAPI GetLocation(EfiPciIoProtocol* self, usize* segment, usize* bus, usize* device,
                                         usize* function)
    {
        const auto& pci = *reinterpret_cast<PciFunction*>(self);
        *segment = 0;
        *bus = pci.bus;
        *device = pci.device;
        *function = pci.function;
        return EFI_SUCCESS;
    }

    static EFI_STATUS EFIAPI ConfigRead(EfiPciIoProtocol* self, PciIoWidth, u32 offset, usize count, void* buffer)
    {
        const auto& pci = *reinterpret_cast<PciFunction*>(self);
        if (offset != 0x19 || count != 1)
            return EFI_UNSUPPORTED;
        *static_cast<u8*>(buffer) = pci.secondaryBus;
        return EFI_SUCCESS;
    }
};

// A disk and what its driver says of its IDE channel: an NVMe driver has none to give.
struct SlotDisk {
    EfiDiskInfoProtocol protocol{
        .interface = {}, .Inquiry = nullptr, .Identify = nullptr, .SenseData = nullptr, .WhichIde = WhichIde};
    std::optional<u32> channel;
    DevicePath path;
    EfiHandle handle = nullptr;

    static EFI_STATUS EFIAPI WhichIde(EfiDiskInfoProtocol* self, u32* channel, u32* device)
    {
        const auto& disk = *reinterpret_cast<SlotDisk*>(self);
        if (!disk.channel)
            return EFI_UNSUPPORTED;
        *channel = *disk.channel;
        *device = 0;
        return EFI_SUCCESS;
    }
};

DevicePath OnRoot(std::initializer_list<PciNode> functions)
{
    DevicePath path;
    path.AddNode(AcpiNode{.hid = 0x0A0341D0, .uid = 0});
    for (const PciNode& function : functions)
        path.AddNode(function);
    return path;
}

// The board names the port or slot that a disk hangs on: a SATA disk by its controller and channel, an NVMe disk
// by the slot whose bridge leads to its controller's bus, whether or not its driver knows of IDE channels, and a
// slot that the strap pads give to another device by that device.
TEST(DriveSlots, ADiskIsNamedByItsPortOrSlot)
{
    const PciNode sataController{.function = 2, .device = 0x1F};
    const PciNode firstM2Bridge{.function = 0, .device = 0x1C};
    PciFunction sata(0, 0x1F, 2, 0, OnRoot({sataController}));
    PciFunction bridge(0, 0x1C, 0, 3, OnRoot({firstM2Bridge}));
    PciFunction nvme(3, 0, 0, 0, OnRoot({firstM2Bridge, PciNode{.function = 0, .device = 0}}));
    SlotDisk sataDisk{.channel = 1, .path = OnRoot({sataController})};
    sataDisk.path.AddNode(SataNode{.hbaPort = 1, .multiplierPort = 0xFFFF, .lun = 0});
    SlotDisk nvmeDisk{.channel = std::nullopt, .path = OnRoot({firstM2Bridge, PciNode{.function = 0, .device = 0}})};
    nvmeDisk.path.AddNode(NodeKind::Nvme, std::vector<u8>(12));
    // The chipset's own NVMe function, to which the strap pads can give the second M.2 slot.
    const PciNode chipsetNvme{.function = 0, .device = 23};
    PciFunction rootNvme(0, 23, 0, 0, OnRoot({chipsetNvme}));
    SlotDisk rootNvmeDisk{.channel = std::nullopt, .path = OnRoot({chipsetNvme})};
    rootNvmeDisk.path.AddNode(NodeKind::Nvme, std::vector<u8>(12));

    Machine machine;
    machine.Boot();
    BoardChipset().WriteMemory(SlotStrapPadA, 4, 2);
    BoardChipset().WriteMemory(SlotStrapPadB, 4, 2);
    machine.Run([&] {
        for (PciFunction* function : {&sata, &bridge, &nvme, &rootNvme})
            function->Install();
        for (SlotDisk* disk : {&sataDisk, &nvmeDisk, &rootNvmeDisk}) {
            disk->handle = InstallInterface(EfiDevicePath::Id, disk->path.Raw()).value();
            ASSERT_TRUE(InstallProtocol(disk->protocol, disk->handle));
        }
        EXPECT_EQ(GetDriveSlotName(sataDisk.handle), "SATA3_1");
        EXPECT_EQ(GetDriveSlotName(nvmeDisk.handle), "M2_1");
        EXPECT_EQ(GetDriveSlotName(rootNvmeDisk.handle), std::nullopt);

        // A pair whose label id is 0xFF is no labelled port.
        DrivePortLabel& label = BoardDrivePorts().labels[2];
        const u8 id = std::exchange(label.labelId, 0xFF);
        EXPECT_EQ(GetDriveSlotName(sataDisk.handle), std::nullopt);
        label.labelId = id;
    });

    // Pad A low and pad B high give the second M.2 slot to the chipset's NVMe function and take the first away.
    BoardChipset().WriteMemory(SlotStrapPadA, 4, 0);
    machine.Run([&] {
        EXPECT_EQ(GetDriveSlotName(rootNvmeDisk.handle), "M2_2");
        EXPECT_EQ(GetDriveSlotName(nvmeDisk.handle), std::nullopt);
        EXPECT_EQ(GetDriveSlotName(sataDisk.handle), "SATA3_1");
    });
}

}  // namespace
