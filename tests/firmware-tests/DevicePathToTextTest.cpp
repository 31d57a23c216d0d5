/*
 * Checks the text that the firmware's protocol makes from the device paths of a partition on a
 * SATA disk and one on a USB stick, both added before the machine attaches.
 */
#include <gtest/gtest.h>
#include <string>

#include "tests/firmware/Machine.h"
#include "uefi/DevicePathToText.h"

namespace {

TEST(DevicePathToText, WritesTheStandardTextForms)
{
    Machine machine;
    hosted::FileTree& disk = machine.AddDisk();
    hosted::FileTree& stick = machine.AddUsbStick();
    machine.Attach();
    void* interface = nullptr;
    ASSERT_EQ(machine.SystemTable().bootServices->LocateProtocol(&EfiDevicePathToTextProtocol::Id, nullptr, &interface),
              EFI_SUCCESS);
    auto* toText = static_cast<EfiDevicePathToTextProtocol*>(interface);
    // The protocol returns a string from the pool that the caller must free, so the text is copied
    // first and the copy handed out.
    const auto text = [&](const std::vector<u8>& path, bool displayOnly) {
        char16_t* made =
            toText->ConvertDevicePathToText(reinterpret_cast<const EfiDevicePath*>(path.data()), displayOnly, false);
        std::u16string copy(made);
        machine.SystemTable().bootServices->FreePool(made);
        return copy;
    };
    EXPECT_EQ(text(disk.DevicePath(), true),
              u"PciRoot(0x0)/Pci(0x1F,0x2)/Sata(0x0,0xFFFF,0x0)/HD(1,GPT,5A17D15C-0000-4000-8000-000000000000)");
    EXPECT_EQ(text(stick.DevicePath(), false),
              u"PciRoot(0x0)/Pci(0x1D,0x0)/USB(0x1,0x0)/HD(1,MBR,0x0B5C0001,0x800,0x20000)");
}

}  // namespace
