#include <fstream>
#include <gtest/gtest.h>

#include "core/support/DeviceNames.h"
#include "core/support/Format.h"
#include "core/support/HiiStrings.h"
#include "core/support/Languages.h"
#include "core/support/Protocols.h"
#include "core/variables/Defaults.h"
#include "core/variables/OrderQuestions.h"
#include "core/variables/Saving.h"
#include "core/variables/VariableCache.h"
#include "post/BootOptions.h"
#include "post/Launcher.h"
#include "post/LegacyOrder.h"
#include "post/PostScreen.h"
#include "tests/firmware/LegacyBios.h"
#include "tests/firmware/Machine.h"
#include "tests/variables/SetupVariables.h"
#include "uefi/HiiDatabase.h"

namespace {

constexpr u16 Hdd = 2;
constexpr u16 Cd = 3;
constexpr u16 Usb = 5;
constexpr u16 Disabled = DisabledBbsIndex;

// A group of LegacyDevOrder: type, length, indices.
std::vector<u8> Group(u32 type, std::initializer_list<u16> indices)
{
    std::vector<u8> bytes{static_cast<u8>(type), static_cast<u8>(type >> 8), 0, 0};
    const u16 length = static_cast<u16>(2 + 2 * indices.size());
    bytes.insert(bytes.end(), {static_cast<u8>(length), static_cast<u8>(length >> 8)});
    for (const u16 index : indices)
        bytes.insert(bytes.end(), {static_cast<u8>(index), static_cast<u8>(index >> 8)});
    return bytes;
}

std::vector<u8> Groups(std::initializer_list<std::vector<u8>> groups)
{
    std::vector<u8> bytes;
    for (const auto& group : groups)
        bytes.insert(bytes.end(), group.begin(), group.end());
    return bytes;
}

std::vector<u8> Order(std::initializer_list<u16> numbers)
{
    std::vector<u8> bytes;
    for (const u16 number : numbers)
        bytes.insert(bytes.end(), {static_cast<u8>(number), static_cast<u8>(number >> 8)});
    return bytes;
}

// Three disks, a USB stick and a CD drive behind the compatibility module, with the options that its first boot left.
class LegacyOrder : public testing::Test {
protected:
    LegacyOrder()
    {
        machine.Attach();
        bios.emplace(machine, std::vector<hosted::LegacyDevice>{{Hdd, 0}, {Hdd, 1}, {Hdd, 2}, {Usb, 3}, {Cd, 4}});
        bios->WriteFirstBootVariables();  // Boot0000 HDD, Boot0001 USB, Boot0002 CD.
    }
    ~LegacyOrder() override
    {
        BootOptionList().Options().clear();
        bios.reset();
    }

    void WriteLegacyOrder(const std::vector<u8>& order)
    {
        machine.Nvram().Write(u"LegacyDevOrder", LegacyOrderVariableGuid, VariableAttributes(7), order);
    }
    std::optional<std::vector<u8>> StoredLegacyOrder()
    {
        return machine.Nvram().Read(u"LegacyDevOrder", LegacyOrderVariableGuid);
    }

    void DisableInDisabledDevs(u16 index)
    {
        machine.Nvram().Write(u"DisabledDevs", BootManagerVariableGuid, VariableAttributes(7),
                              bios->DevicePathOf(index));
    }

    Machine machine;
    std::optional<hosted::LegacyBios> bios;
};

TEST_F(LegacyOrder, DisabledDevicesStayDisabledOnlyWhenTheUserSwitchedThemOffAndGoLast)
{
    WriteLegacyOrder(Groups({Group(Hdd, {0 | Disabled, 1, 2 | Disabled}), Group(Usb, {3}), Group(Cd, {4})}));
    DisableInDisabledDevs(0);

    ASSERT_EQ(CollectLoadOptions(), EFI_SUCCESS);

    // Disk 2 was marked disabled, but the user did not switch it off: it comes back.
    EXPECT_EQ(StoredLegacyOrder(), Groups({Group(Hdd, {1, 2, 0 | Disabled}), Group(Usb, {3}), Group(Cd, {4})}));
    EXPECT_EQ(machine.Nvram().Read(u"LegacyDev", LegacyOrderVariableGuid), Order({3}));
    const LoadOptionRecord* hdd = FindBootOption(0);
    ASSERT_NE(hdd, nullptr);
    ASSERT_EQ(hdd->devices.size(), 3u);
    EXPECT_EQ(hdd->devices[0].bbsIndex, 1);
    EXPECT_EQ(hdd->devices[2].bbsIndex, 0);
    EXPECT_EQ(FindBootOption(1)->groupOffset, 12u);
}

TEST_F(LegacyOrder, AGroupOfTheEmbeddedNetworkKeepsNoDeviceDisabled)
{
    bios.reset();
    bios.emplace(machine, std::vector<hosted::LegacyDevice>{{6, 0}, {6, 1}});
    bios->WriteFirstBootVariables();
    WriteLegacyOrder(Group(6, {0 | Disabled, 1}));
    DisableInDisabledDevs(0);
    ASSERT_EQ(CollectLoadOptions(), EFI_SUCCESS);
    EXPECT_EQ(StoredLegacyOrder(), Group(6, {0, 1}));
}

TEST_F(LegacyOrder, OneGroupServesOneOptionAndAnOptionWithoutAGroupLeavesBootOrder)
{
    // A second option of the hard disks' type finds their group taken.
    bios->WriteFirstBootVariables(3);
    machine.Nvram().Write(u"BootOrder", Order({0, 3, 1, 2}));
    WriteLegacyOrder(Groups({Group(Hdd, {0, 1, 2}), Group(Usb, {3}), Group(Cd, {4})}));

    ASSERT_EQ(CollectLoadOptions(), EFI_SUCCESS);
    const auto order = machine.Nvram().Read(u"BootOrder");
    ASSERT_TRUE(order);
    EXPECT_EQ(std::vector<u8>(order->begin(), order->begin() + 4), Order({0, 1})) << "the second HDD option is gone";
    EXPECT_EQ(std::ranges::search(*order, Order({3})).size(), 0u);
}

TEST_F(LegacyOrder, ADamagedOrderIsLeftAsItIs)
{
    // A length of 0, one past the order's end, and one too short to count itself.
    for (const auto& damaged : {Groups({Group(Hdd, {0, 1, 2}), std::vector<u8>{5, 0, 0, 0, 0, 0}}),
                                Groups({Group(Hdd, {0}), std::vector<u8>{5, 0, 0, 0, 0xFF, 0x7F, 3, 0}}),
                                Groups({std::vector<u8>{2, 0, 0, 0, 1, 0}, Group(Usb, {3}), Group(Cd, {4})})}) {
        WriteLegacyOrder(damaged);
        ASSERT_EQ(CollectLoadOptions(), EFI_SUCCESS);
        EXPECT_EQ(StoredLegacyOrder(), damaged);
    }
}

// The operating system may write a legacy option whose second path, behind the BBS one, is cut off: it names no
// device, and the group is the option's by its type.
TEST_F(LegacyOrder, ACutOffSecondPathOfALegacyOptionIsNotReadPastItsVariable)
{
    auto option = machine.Nvram().Read(u"Boot0000");
    ASSERT_TRUE(option);
    // An ACPI node that claims 12 bytes and has only its header.
    const std::vector<u8> cutOff{0x02, 0x01, 0x0C, 0x00};
    const u16 pathLength = static_cast<u16>((*option)[4] | (*option)[5] << 8);
    const u16 longer = static_cast<u16>(pathLength + cutOff.size());
    (*option)[4] = static_cast<u8>(longer);
    (*option)[5] = static_cast<u8>(longer >> 8);
    option->insert(option->end(), cutOff.begin(), cutOff.end());
    machine.Nvram().Write(u"Boot0000", *option);
    WriteLegacyOrder(Groups({Group(Hdd, {0, 1, 2}), Group(Usb, {3}), Group(Cd, {4})}));

    ASSERT_EQ(CollectLoadOptions(), EFI_SUCCESS);
    EXPECT_EQ(StoredLegacyOrder(), Groups({Group(Hdd, {0, 1, 2}), Group(Usb, {3}), Group(Cd, {4})}));
    ASSERT_NE(FindBootOption(0), nullptr);
    EXPECT_EQ(FindBootOption(0)->devices.size(), 3u);
}

// The console's screen mode as the logo screen leaves it.
struct GraphicsScreenMode {
    ConsoleScreenModeProtocol protocol{GetMode, SetMode, nullptr};
    ScreenMode mode = ScreenMode::Graphics;

    static EFI_STATUS EFIAPI GetMode(ConsoleScreenModeProtocol* self, ScreenMode* mode, bool*, bool*)
    {
        *mode = reinterpret_cast<GraphicsScreenMode*>(self)->mode;
        return EFI_SUCCESS;
    }
    static EFI_STATUS EFIAPI SetMode(ConsoleScreenModeProtocol* self, ScreenMode mode)
    {
        reinterpret_cast<GraphicsScreenMode*>(self)->mode = mode;
        return EFI_SUCCESS;
    }
};

TEST_F(LegacyOrder, ALegacyGroupBootsWithItsPrioritiesAndSkipsItsDisabledDevices)
{
    GraphicsScreenMode screenMode;
    PostScreen().screenMode = &screenMode.protocol;
    WriteLegacyOrder(Groups({Group(Hdd, {2, 0 | Disabled, 1}), Group(Usb, {3}), Group(Cd, {4})}));
    DisableInDisabledDevs(0);
    testing_variables::SetupVariables variables;
    if (!VariableCache().Built())
        ASSERT_EQ(VariableCache().Build(), EFI_SUCCESS);
    ASSERT_EQ(CollectLoadOptions(), EFI_SUCCESS);

    machine.Run([] { BootByOptionNumber(0, std::vector<u16>{0, 1, 2}); });

    ASSERT_EQ(bios->Boots().size(), 1u);
    const auto& boot = bios->Boots()[0];
    EXPECT_EQ(boot.path[0], 5) << "the group's BBS path";
    // Disk 2 first, then disk 1; disk 0 is switched off; then the other groups in BootOrder's order.
    EXPECT_EQ(boot.priorities, (std::vector<u16>{bbs_priority::DoNotBoot, 1, 0, 2, 3}));
    EXPECT_EQ(screenMode.mode, ScreenMode::Text) << "a legacy boot writes on the text screen";

    // From a boot menu, the chosen device of an expanded group goes first.
    machine.Run([] { LaunchBootMenuEntry(1, true); });
    ASSERT_EQ(bios->Boots().size(), 2u);
    EXPECT_EQ(bios->Boots()[1].priorities[1], 0);
    EXPECT_EQ(bios->Boots()[1].priorities[2], 1);

    // An option whose own group is damaged boots nothing: no other option's device boots in its place.
    const u64 hddGroup = FindBootOption(0)->groupOffset;
    VariableCopy& cache = VariableCache().Current();
    cache[Variable::LegacyDevOrder].AsBytes()[hddGroup + sizeof(u32)] = 0;
    cache[Variable::LegacyDevOrder].AsBytes()[hddGroup + sizeof(u32) + 1] = 0;
    EFI_STATUS menuBoot = EFI_SUCCESS;
    machine.Run([&] { menuBoot = LaunchBootMenuEntry(0, false); });
    EXPECT_EQ(menuBoot, EFI_UNSUPPORTED);
    EXPECT_EQ(bios->Boots().size(), 2u);
    VariableCache().Free();
    PostScreen().screenMode = nullptr;
}

TEST_F(LegacyOrder, DefaultsRebuildTheCachedOrderInBootOrdersOrder)
{
    ASSERT_EQ(CollectLoadOptions(), EFI_SUCCESS);
    machine.Nvram().Write(u"BootOrder", Order({2, 0, 1}));
    Buffer current;
    const auto defaults = Groups({Group(Usb, {3}), Group(Hdd, {1, 0, 2}), Group(Cd, {4})});
    RebuildLegacyDevOrder(current, defaults);
    EXPECT_EQ(std::vector<u8>(current.begin(), current.end()),
              Groups({Group(Cd, {4}), Group(Hdd, {1, 0, 2}), Group(Usb, {3})}));
    EXPECT_EQ(FindBootOption(0)->groupOffset, 8u);

    // Defaults without the disks' group leave their option no group, rather than the offset where the USB group
    // now stands.
    RebuildLegacyDevOrder(current, Groups({Group(Usb, {3}), Group(Cd, {4})}));
    EXPECT_EQ(std::vector<u8>(current.begin(), current.end()), Groups({Group(Cd, {4}), Group(Usb, {3})}));
    EXPECT_FALSE(FindBootOption(0)->HasLegacyGroup());
    EXPECT_EQ(FindBootOption(1)->groupOffset, 8u);
}

TEST_F(LegacyOrder, LoadingDefaultsRebuildsTheCachedOrderFromTheDefaultOne)
{
    machine.Nvram().Write(u"BootOrder", Order({2, 0, 1}));
    machine.Nvram().Write(Nv::DefaultLegacyDevOrder.name, Nv::DefaultLegacyDevOrder.guid, VariableAttributes(7),
                          Groups({Group(Usb, {3}), Group(Hdd, {1, 0, 2}), Group(Cd, {4})}));
    testing_variables::SetupVariables variables(
        testing_variables::BoardVariables(),
        {{.variable = Variable::LegacyDevOrder, .offset = 0, .manufacturing = {0, 0}, .standard = {0, 0}}});
    ASSERT_EQ(CollectLoadOptions(), EFI_SUCCESS);
    SetLegacyOrderRebuild(RebuildLegacyDevOrder);  // As the driver does when it starts.
    ASSERT_EQ(LoadDefaultCopies(), EFI_SUCCESS);
    ASSERT_EQ(VariableCache().Build(), EFI_SUCCESS);

    ASSERT_TRUE(LoadDefaults(VariableCache().StandardDefaults(), nullptr));
    const Buffer& cached = VariableCache().Current()[Variable::LegacyDevOrder];
    EXPECT_EQ(std::vector<u8>(cached.begin(), cached.end()),
              Groups({Group(Cd, {4}), Group(Hdd, {1, 0, 2}), Group(Usb, {3})}));
    EXPECT_EQ(FindBootOption(0)->groupOffset, 8u);
}

TEST(LegacyDeviceNames, TheDevicesTextAndItsTypeStandOneSpaceApart)
{
    std::ifstream file(TORVEX_STRING_PACKAGE_PATH, std::ios::binary);
    const std::vector<u8> package{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    Machine machine;
    machine.Attach();
    machine.Nvram().Write(u"PlatformLang", std::vector<u8>{'e', 'n', '-', 'U', 'S', 0});
    ASSERT_TRUE(InstallInterface(EfiHiiPackageListProtocol::Id, package.data(), machine.ImageHandle()));
    ASSERT_EQ(RegisterOwnStrings(), EFI_SUCCESS);
    hosted::LegacyBios bios(machine, {{Hdd, 1}, {1, 2}, {Cd, 3}, {0x80, 4}, {0x99, 5}});
    const std::u16string_view types[] = {u" HDD", u" Floppy", u" CD/DVD ROM", u" BEV", u""};
    for (u16 index = 0; index < std::size(types); ++index) {
        SCOPED_TRACE(index);
        const String device = GetDevicePathDeviceText(bios.DeviceHandle(index), index, {}).value_or(u"");
        ASSERT_FALSE(device.empty());
        EXPECT_EQ(FormatBbsDeviceName(bios.Table()[index], index, {}), device + String(types[index]));
    }
    UnregisterOwnStrings();
    SetCurrentLanguage({});
}

TEST(LegacyDeviceNames, ADeviceWithoutADescriptionIsNamedByItsPlaceAndType)
{
    Machine machine;
    machine.Attach();
    hosted::LegacyBios bios(machine, {{Hdd, 1}, {0x99, 2}});
    // Without our string package the texts are empty; the device's text still leads.
    const String disk = FormatBbsDeviceName(bios.Table()[0], 0, {});
    const String unknown = FormatBbsDeviceName(bios.Table()[1], 1, {});
    EXPECT_TRUE(disk.starts_with(GetDevicePathDeviceText(bios.DeviceHandle(0), 0, {}).value_or(u"?")));
    EXPECT_LE(disk.size(), 50u);
    EXPECT_EQ(unknown, GetDevicePathDeviceText(bios.DeviceHandle(1), 1, {}).value_or(u"")) << "a type without a name";
}

}  // namespace
