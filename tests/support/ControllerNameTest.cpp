#include <gtest/gtest.h>

#include "core/support/DeviceNames.h"
#include "core/support/Firmware.h"
#include "core/support/Protocols.h"
#include "tests/firmware/Machine.h"
#include "uefi/ComponentName.h"
#include "uefi/ComponentName2.h"
#include "uefi/DiskIo.h"

namespace {

constexpr Guid BusIoId = "4C3A1F2E-7B6D-4E58-9A0C-2D1E3F4B5A69"_guid;

// A driver's names, in one language of each of the two protocols.
struct NamingDriver {
    EfiComponentName2Protocol names2{};
    EfiComponentNameProtocol names{};
    std::string language;
    std::u16string ownName;    // For the controller itself.
    std::u16string childName;  // For the child that it made.

    static EFI_STATUS Answer(NamingDriver& driver, EfiHandle child, const char* language, const char16_t** name)
    {
        if (driver.language != language)
            return EFI_UNSUPPORTED;
        *name = (child ? driver.childName : driver.ownName).c_str();
        return EFI_SUCCESS;
    }
    static EFI_STATUS EFIAPI ControllerName2(EfiComponentName2Protocol* self, EfiHandle, EfiHandle child,
                                             const char* language, const char16_t** name)
    {
        return Answer(*reinterpret_cast<NamingDriver*>(self), child, language, name);
    }
    static EFI_STATUS EFIAPI ControllerName(EfiComponentNameProtocol* self, EfiHandle, EfiHandle child,
                                            const char* language, const char16_t** name)
    {
        return Answer(*reinterpret_cast<NamingDriver*>(reinterpret_cast<u8*>(self) - offsetof(NamingDriver, names)),
                      child, language, name);
    }

    // Installs the protocol that fits the language on a new driver handle.
    EfiHandle Install()
    {
        names2.GetControllerName = ControllerName2;
        names.GetControllerName = ControllerName;
        if (language == "eng")
            return *InstallProtocol(names);
        return *InstallProtocol(names2);
    }
};

void Open(EfiHandle handle, const Guid& protocol, EfiHandle agent, EfiHandle controller, OpenAttributes attributes)
{
    void* interface = nullptr;
    ASSERT_EQ(BootServices().OpenProtocol(handle, &protocol, &interface, agent, controller, attributes), EFI_SUCCESS);
}

// A SATA controller whose bus driver names it and the disk that it made; a partition driver sits on the disk.
struct DiskBehindABus {
    DevicePath busPath = DevicePath().AddNode(PciNode{.function = 2, .device = 0x1F});
    DevicePath diskPath = JoinDevicePaths(busPath, DevicePath().AddNode(AtapiNode{}));
    NamingDriver busDriver{.language = "en", .ownName = u"SATA Controller", .childName = u"Disk 500 GB"};
    NamingDriver partitionDriver{.language = "en-US", .ownName = u"Partition Driver", .childName = u"Partition"};
    EfiHandle bus = nullptr;
    EfiHandle disk = nullptr;
    u32 busIo = 0;
    EfiDiskIoProtocol diskIo{};

    void Install()
    {
        bus = *InstallInterface(EfiDevicePath::Id, busPath.Raw());
        ASSERT_EQ(StatusOf(InstallInterface(BusIoId, &busIo, bus)), EFI_SUCCESS);
        disk = *InstallInterface(EfiDevicePath::Id, diskPath.Raw());
        ASSERT_EQ(StatusOf(InstallProtocol(diskIo, disk)), EFI_SUCCESS);

        const EfiHandle busAgent = busDriver.Install();
        Open(bus, BusIoId, busAgent, bus, OpenAttributes::ByDriver);
        Open(bus, BusIoId, busAgent, disk, OpenAttributes::ByChildController);
        Open(disk, EfiDiskIoProtocol::Id, partitionDriver.Install(), disk, OpenAttributes::ByDriver);
    }
};

TEST(ControllerName, ADriverNamesTheControllerThatItManages)
{
    Machine machine;
    machine.Attach();
    DiskBehindABus devices;
    devices.Install();
    EXPECT_EQ(FindControllerName(devices.bus), u"SATA Controller");
}

TEST(ControllerName, AChildIsNamedByItsParentsDriverAndTheDiskLayerIsPassedOver)
{
    for (const char* language : {"en-US", "en", "eng"}) {
        SCOPED_TRACE(language);
        Machine machine;
        machine.Attach();
        DiskBehindABus devices;
        devices.busDriver.language = language;
        devices.Install();
        EXPECT_EQ(FindControllerName(devices.disk), u"Disk 500 GB");
    }
}

TEST(ControllerName, NothingNamesADeviceThatNoDriverAnswersFor)
{
    Machine machine;
    machine.Attach();
    DiskBehindABus devices;
    devices.busDriver.language = "fra";
    devices.Install();
    EXPECT_EQ(FindControllerName(devices.disk), std::nullopt);
    EXPECT_EQ(FindControllerName(devices.bus), std::nullopt);

    // A device whose parent is not a device of its own.
    const DevicePath orphanPath = DevicePath().AddNode(PciNode{.function = 0, .device = 3}).AddNode(UsbNode{});
    const EfiHandle orphan = *InstallInterface(EfiDevicePath::Id, orphanPath.Raw());
    EXPECT_EQ(FindControllerName(orphan), std::nullopt);
}

}  // namespace
