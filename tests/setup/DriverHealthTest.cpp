#include <fstream>
#include <gtest/gtest.h>
#include <map>

#include "PostServicesProtocol.h"
#include "core/forms/builder/IfrBuilder.h"
#include "core/setup/DriverHealth.h"
#include "core/support/DeviceNames.h"
#include "core/support/Firmware.h"
#include "core/support/Format.h"
#include "core/support/HiiStrings.h"
#include "core/support/Protocols.h"
#include "core/variables/SetupData.h"
#include "tests/firmware/Machine.h"
#include "uefi/ComponentName2.h"
#include "uefi/FormBrowser2.h"
#include "uefi/HiiDatabase.h"
#include "ui/ApplicationObject.h"

namespace {

constexpr Guid BusIoId = "0E1B7C52-3D4F-4A6B-8C9D-1F2E3A4B5C6D"_guid;
constexpr Guid MessagesListGuid = "6B0E2F1A-9C4D-4E3B-A1F2-7D8C9B0A1E2F"_guid;

// A driver that reports on its controllers as the test says, and counts its repairs.
struct HealthDriver {
    EfiDriverHealthProtocol health{GetHealthStatus, Repair};
    struct Names {
        EfiComponentName2Protocol protocol;
        HealthDriver* owner;
    } names{};
    std::u16string driverName;
    EfiHandle handle = nullptr;
    EFI_STATUS driverStatus = EFI_SUCCESS;
    std::map<std::pair<EfiHandle, EfiHandle>, DriverHealthStatus> states;
    std::vector<EfiDriverHealthHiiMessage> messages;  // Handed out with every answer, closed by a null package.
    HiiHandle form = nullptr;
    std::vector<std::pair<EfiHandle, EfiHandle>> repaired;
    DriverHealthStatus afterRepair = DriverHealthStatus::Healthy;

    static HealthDriver& Of(EfiDriverHealthProtocol* self) { return *reinterpret_cast<HealthDriver*>(self); }

    static EFI_STATUS EFIAPI GetHealthStatus(EfiDriverHealthProtocol* self, EfiHandle controller, EfiHandle child,
                                             DriverHealthStatus* status, EfiDriverHealthHiiMessage** messages,
                                             HiiHandle* form)
    {
        HealthDriver& driver = Of(self);
        if (!controller) {
            *status = DriverHealthStatus::Healthy;
            return driver.driverStatus;
        }
        const auto state = driver.states.find({controller, child});
        if (state == driver.states.end())
            return EFI_UNSUPPORTED;
        *status = state->second;
        if (messages && !driver.messages.empty()) {
            const usize size = (driver.messages.size() + 1) * sizeof(EfiDriverHealthHiiMessage);
            auto* list = static_cast<EfiDriverHealthHiiMessage*>(AllocZeroedPool(size));
            std::ranges::copy(driver.messages, list);
            *messages = list;
        }
        if (form)
            *form = driver.form;
        return EFI_SUCCESS;
    }
    static EFI_STATUS EFIAPI Repair(EfiDriverHealthProtocol* self, EfiHandle controller, EfiHandle child,
                                    EfiDriverHealthProtocol::RepairProgress)
    {
        HealthDriver& driver = Of(self);
        driver.repaired.push_back({controller, child});
        driver.states[{controller, child}] = driver.afterRepair;
        return EFI_SUCCESS;
    }
    static EFI_STATUS EFIAPI DriverName(EfiComponentName2Protocol* self, const char* language, const char16_t** name)
    {
        HealthDriver& driver = *reinterpret_cast<Names*>(self)->owner;
        if (std::string_view(language) != "en-US")
            return EFI_UNSUPPORTED;
        *name = driver.driverName.c_str();
        return EFI_SUCCESS;
    }

    EfiHandle Install(const DevicePath* path = nullptr)
    {
        handle = *InstallProtocol(health);
        if (!driverName.empty()) {
            names = {{.GetDriverName = DriverName, .supportedLanguages = "en-US;de-DE"}, this};
            EXPECT_EQ(StatusOf(InstallProtocol(names.protocol, handle)), EFI_SUCCESS);
        }
        if (path)
            EXPECT_EQ(StatusOf(InstallInterface(EfiDevicePath::Id, path->Raw(), handle)), EFI_SUCCESS);
        return handle;
    }
};

// The message boxes of the POST services, answered with the button that the test chose.
struct MessageBoxes {
    static inline std::vector<std::pair<std::u16string, std::u16string>> shown;
    static inline u8 answer = 0;
    static EFI_STATUS EFIAPI Show(const char16_t* title, const char16_t* message, u8, u8* result)
    {
        shown.emplace_back(title, message);
        *result = answer;
        return EFI_SUCCESS;
    }

    PostServicesProtocol post{};
    explicit MessageBoxes(u8 button)
    {
        shown.clear();
        answer = button;
        post.ShowPostMessageBox = Show;
        EXPECT_EQ(StatusOf(InstallProtocol(post)), EFI_SUCCESS);
    }
};

// A machine whose image carries our string package, registered as the entry registers it.
struct MachineWithStrings {
    Machine machine;
    std::vector<u8> package;

    MachineWithStrings()
    {
        std::ifstream file(TORVEX_STRING_PACKAGE_PATH, std::ios::binary);
        package.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
        machine.Attach();
        EXPECT_EQ(StatusOf(InstallInterface(EfiHiiPackageListProtocol::Id, package.data(), machine.ImageHandle())),
                  EFI_SUCCESS);
        EXPECT_EQ(RegisterOwnStrings(), EFI_SUCCESS);
    }
    ~MachineWithStrings() { UnregisterOwnStrings(); }
};

// A controller whose protocol the driver opened, as a driver that manages it does.
EfiHandle ManagedController(EfiHandle driver, u32& io, const DevicePath& path)
{
    const EfiHandle controller = *InstallInterface(EfiDevicePath::Id, path.Raw());
    EXPECT_EQ(StatusOf(InstallInterface(BusIoId, &io, controller)), EFI_SUCCESS);
    void* interface = nullptr;
    EXPECT_EQ(
        BootServices().OpenProtocol(controller, &BusIoId, &interface, driver, controller, OpenAttributes::ByDriver),
        EFI_SUCCESS);
    return controller;
}

String HandleText(EfiHandle handle)
{
    return FormatString(u"%x", reinterpret_cast<usize>(handle));
}

TEST(DriverHealth, DriversAreNamedByThemselvesByTheirPathOrByTheirHandle)
{
    Machine machine;
    machine.Attach();
    const DevicePath path = DevicePath().AddNode(PciNode{.function = 0, .device = 2});
    HealthDriver named{.driverName = u"NVMe Express Driver"};
    HealthDriver withPath;
    HealthDriver bare;
    HealthDriver silent{.driverStatus = EFI_DEVICE_ERROR};
    named.Install();
    withPath.Install(&path);
    bare.Install();
    silent.Install();

    EXPECT_EQ(DriverHealthDriverText(0), u"NVMe Express Driver     Healthy");
    EXPECT_EQ(DriverHealthDriverText(1), DevicePathToSimpleText(path) + u"     Healthy");
    EXPECT_EQ(DriverHealthDriverText(2), u"Driver At Handle " + HandleText(bare.handle) + u"     Healthy");
    // A driver that cannot say how it is is listed by its name alone.
    EXPECT_EQ(DriverHealthDriverText(3), u"Driver At Handle " + HandleText(silent.handle));
    EXPECT_EQ(DriverHealthDriverText(4), std::nullopt);
}

TEST(DriverHealth, AControllerWithTwoChildrenGivesThreeEntries)
{
    Machine machine;
    machine.Attach();
    HealthDriver driver;
    driver.Install();
    u32 io = 0;
    const EfiHandle controller =
        ManagedController(driver.handle, io, DevicePath().AddNode(PciNode{.function = 0, .device = 3}));
    u32 childIo[2] = {};
    const EfiHandle first = *InstallInterface(BusIoId, &childIo[0]);
    const EfiHandle second = *InstallInterface(BusIoId, &childIo[1]);
    driver.states = {{{controller, nullptr}, DriverHealthStatus::Healthy},
                     {{controller, first}, DriverHealthStatus::RepairRequired},
                     {{controller, second}, DriverHealthStatus::Failed}};

    StoreDriverHealthCount(0);
    EXPECT_EQ(machine.Nvram().Read(u"DrvHealthCtrlCnt", DriverHealthControllerCount.guid),
              std::vector<u8>({3, 0, 0, 0, 0, 0, 0, 0}));
    auto records = DriverHealthControllers();
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(DriverHealthControllerText(records[1]),
              u"Controller " + HandleText(controller) + u" Child " + HandleText(first) + u"     Repair Required");

    // Asking again takes the driver's new word on it.
    driver.states[{controller, second}] = DriverHealthStatus::ReconnectRequired;
    EXPECT_EQ(DriverHealthControllerText(records[2]).value().ends_with(u"Reconnect Required"), true);
    EXPECT_EQ(records[2].status, DriverHealthStatus::ReconnectRequired);

    // Another driver's list replaces it; one that is not there leaves none.
    StoreDriverHealthCount(1);
    EXPECT_EQ(machine.Nvram().Read(u"DrvHealthCtrlCnt", DriverHealthControllerCount.guid), std::vector<u8>(8, 0));
    EXPECT_TRUE(DriverHealthControllers().empty());
}

struct OneController {
    HealthDriver driver;
    u32 io = 0;
    EfiHandle controller = nullptr;

    explicit OneController(DriverHealthStatus status)
    {
        driver.Install();
        controller = ManagedController(driver.handle, io, DevicePath().AddNode(PciNode{.function = 1, .device = 4}));
        driver.states[{controller, nullptr}] = status;
        StoreDriverHealthCount(0);
    }
};

TEST(DriverHealth, AMessageListShowsItsFirstFifteenStrings)
{
    Machine machine;
    machine.Attach();
    IfrBuilder ifr;
    std::vector<StringId> ids;
    for (int line = 0; line < 20; ++line)
        ids.push_back(ifr.Intern(IfrText(std::u16string(u"Line ") + char16_t(u'A' + line))));
    ifr.FormSet({.guid = MessagesListGuid}, [] {});
    const auto list = ifr.PackageList(MessagesListGuid).value();
    ASSERT_EQ(LocateHiiProtocols(), EFI_SUCCESS);
    HiiHandle strings = nullptr;
    ASSERT_EQ(Hii().database->NewPackageList(
                  Hii().database, reinterpret_cast<const EfiHiiPackageListHeader*>(list.data()), nullptr, &strings),
              EFI_SUCCESS);

    OneController device(DriverHealthStatus::Healthy);
    for (StringId id : ids)
        device.driver.messages.push_back({strings, id, 0});
    MessageBoxes boxes(0);
    SetupControlRecord entry{};
    RepairDriverHealthEntry(entry, 0);
    ASSERT_EQ(MessageBoxes::shown.size(), 1u);
    std::u16string expected;
    for (int line = 0; line < 15; ++line)
        expected += std::u16string(u"Line ") + char16_t(u'A' + line) + u"\n";
    EXPECT_EQ(MessageBoxes::shown[0].second, expected);
    Hii().database->RemovePackageList(Hii().database, strings);
}

TEST(DriverHealth, RepairRequiredRepairsTheController)
{
    Machine machine;
    machine.Attach();
    OneController device(DriverHealthStatus::RepairRequired);
    MessageBoxes boxes(0);
    SetupControlRecord entry{};
    RepairDriverHealthEntry(entry, 0);
    EXPECT_EQ(device.driver.repaired.size(), 1u);
    // An entry beyond the list does nothing.
    RepairDriverHealthEntry(entry, 1);
    EXPECT_EQ(device.driver.repaired.size(), 1u);
}

TEST(DriverHealth, ReconnectAndRebootHappenOnlyWhenTheUserAgrees)
{
    {
        MachineWithStrings board;
        OneController device(DriverHealthStatus::RebootRequired);
        MessageBoxes boxes(1);
        SetupControlRecord entry{};
        RepairDriverHealthEntry(entry, 0);
        ASSERT_EQ(MessageBoxes::shown.size(), 1u);
        EXPECT_EQ(MessageBoxes::shown[0],
                  std::pair(std::u16string(u"Driver Health"), std::u16string(u"Proceed with Sytem Reboot")));
        EXPECT_FALSE(board.machine.WasReset());
    }
    {
        MachineWithStrings board;
        OneController device(DriverHealthStatus::RebootRequired);
        MessageBoxes boxes(0);
        SetupControlRecord entry{};
        board.machine.Run([&] { RepairDriverHealthEntry(entry, 0); });
        ASSERT_TRUE(board.machine.WasReset());
        EXPECT_EQ(board.machine.Reset()->type, ResetType::Cold);
    }
    {
        MachineWithStrings board;
        OneController device(DriverHealthStatus::ReconnectRequired);
        MessageBoxes boxes(0);
        SetupControlRecord entry{};
        RepairDriverHealthEntry(entry, 0);
        ASSERT_EQ(MessageBoxes::shown.size(), 1u);
        EXPECT_EQ(MessageBoxes::shown[0].second, u"Proceed with Reconnecting the Controller");
    }
}

TEST(DriverHealth, AControllerThatNeedsConfiguringOpensItsDriversFormUnderTheEntry)
{
    constexpr Guid ControllerForms = "7C1D2E3F-4A5B-4C6D-8E7F-90A1B2C3D4E5"_guid;
    Machine machine;
    machine.EnterAdvancedSetup();
    const u32 entryPage = Application()->currentPage;
    HiiHandle forms = nullptr;
    machine.Run([&] {
        IfrBuilder ifr;
        ifr.FormSet({.guid = ControllerForms, .title = u"Controller Setup", .help = u"Its settings"},
                    [&] { ifr.Form(1, u"Controller Setup", [&] { ifr.Text(u"Port", u"Its port", u"1"); }); });
        const auto list = ifr.PackageList(ControllerForms);
        ASSERT_TRUE(list);
        ASSERT_EQ(Hii().database->NewPackageList(
                      Hii().database, reinterpret_cast<const EfiHiiPackageListHeader*>(list->data()), nullptr, &forms),
                  EFI_SUCCESS);
    });
    machine.Advance(std::chrono::milliseconds(200));
    machine.Settle();
    std::optional<u32> formPage;
    const SetupLists& lists = OwnSetupData().Current();
    for (u32 index = 1; index < lists.pages.size() && !formPage; ++index)
        if (lists.pages[index].package == forms)
            formPage = index;
    ASSERT_TRUE(formPage);

    SetupControlRecord entry{};
    entry.pageId = static_cast<u16>(entryPage);
    std::optional<OneController> device;
    machine.Run([&] {
        device.emplace(DriverHealthStatus::ConfigurationRequired);
        device->driver.form = forms;
        RepairDriverHealthEntry(entry, 0);
    });
    machine.Advance(std::chrono::milliseconds(200));
    machine.Settle();
    EXPECT_EQ(Application()->currentPage, *formPage);
    EXPECT_EQ(entry.refPageIndex, *formPage);
    EXPECT_FALSE(Has(lists.pages[*formPage].flags, PageFlags::Hidden));
    // Esc leads back to the page of the entry.
    machine.Press(hosted::keys::Escape);
    EXPECT_EQ(Application()->currentPage, entryPage);
    machine.Run([&] { Hii().database->RemovePackageList(Hii().database, forms); });
}

// Before a boot, the controller that an option's path leads to is repaired by the driver that manages it.
struct BootDevice {
    HealthDriver driver;
    u32 io = 0;
    DevicePath path = DevicePath().AddNode(PciNode{.function = 0, .device = 5});
    EfiHandle controller = nullptr;
    EfiFormBrowser2Protocol browser{};

    explicit BootDevice(DriverHealthStatus status)
    {
        driver.Install();
        controller = ManagedController(driver.handle, io, path);
        driver.states[{controller, nullptr}] = status;
        EXPECT_EQ(StatusOf(InstallProtocol(browser)), EFI_SUCCESS);
    }
};

TEST(DriverHealth, ABootDeviceIsRepairedThroughItsDriver)
{
    struct Case {
        const char* what;
        DriverHealthStatus before;
        DriverHealthStatus afterRepair;
        usize repairs;
        EFI_STATUS result;
    };
    const Case cases[] = {
        {"healthy", DriverHealthStatus::Healthy, DriverHealthStatus::Healthy, 0, EFI_SUCCESS},
        {"repaired", DriverHealthStatus::RepairRequired, DriverHealthStatus::Healthy, 1, EFI_SUCCESS},
        {"still broken", DriverHealthStatus::RepairRequired, DriverHealthStatus::Failed, 1, EFI_UNSUPPORTED},
        {"needs configuring", DriverHealthStatus::ConfigurationRequired, DriverHealthStatus::Healthy, 0,
         EFI_UNSUPPORTED},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Machine machine;
        machine.Attach();
        BootDevice device(c.before);
        device.driver.afterRepair = c.afterRepair;
        EXPECT_EQ(RepairDriverHealth(device.path), c.result);
        EXPECT_EQ(device.driver.repaired.size(), c.repairs);
    }
}

TEST(DriverHealth, AChildIsRepairedThroughItsParentsDriverEvenWhereOpeningsFormALoop)
{
    Machine machine;
    machine.Attach();
    BootDevice bus(DriverHealthStatus::Healthy);
    const DevicePath diskPath = JoinDevicePaths(bus.path, DevicePath().AddNode(AtapiNode{}));
    u32 diskIo = 0;
    const EfiHandle disk = *InstallInterface(EfiDevicePath::Id, diskPath.Raw());
    ASSERT_EQ(StatusOf(InstallInterface(BusIoId, &diskIo, disk)), EFI_SUCCESS);
    void* interface = nullptr;
    ASSERT_EQ(BootServices().OpenProtocol(bus.controller, &BusIoId, &interface, bus.driver.handle, disk,
                                          OpenAttributes::ByChildController),
              EFI_SUCCESS);
    bus.driver.states[{bus.controller, disk}] = DriverHealthStatus::RepairRequired;

    // A driver without health reports that opens the disk for a child that is the bus itself.
    u32 looseIo = 0;
    const EfiHandle loose = *InstallInterface(BusIoId, &looseIo);
    ASSERT_EQ(BootServices().OpenProtocol(disk, &BusIoId, &interface, loose, bus.controller,
                                          OpenAttributes::ByChildController),
              EFI_SUCCESS);

    EXPECT_EQ(RepairDriverHealth(diskPath), EFI_SUCCESS);
    EXPECT_EQ(bus.driver.repaired, (std::vector<std::pair<EfiHandle, EfiHandle>>{{bus.controller, disk}}));

    // A device that no driver with health reports manages.
    u32 otherIo = 0;
    const DevicePath otherPath = DevicePath().AddNode(PciNode{.function = 0, .device = 9});
    const EfiHandle other = *InstallInterface(EfiDevicePath::Id, otherPath.Raw());
    ASSERT_EQ(StatusOf(InstallInterface(BusIoId, &otherIo, other)), EFI_SUCCESS);
    EXPECT_EQ(RepairDriverHealth(otherPath), EFI_UNSUPPORTED);
}

}  // namespace
