/*
 * Checks the handle and protocol services: installing, locating, notification, device paths and
 * the connecting of drivers. Interfaces are mostly plain ints, since the database deals in their
 * addresses and the tests compare just those. The last test adds a small bus driver, whose
 * Supported, Start and Stop functions are reached through the binding protocol when a controller
 * is connected or its protocol is uninstalled. Arrays returned by the services come from the pool
 * and are freed by the tests.
 */
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <vector>

#include "tests/firmware/DevicePaths.h"
#include "tests/firmware/Machine.h"
#include "uefi/DriverBinding.h"

namespace {

constexpr Guid Widget = "6F2A1D3C-8B4E-4F5A-9C7D-0E1F2A3B4C5D"_guid;
constexpr Guid Gadget = "7A3B2E4D-9C5F-4061-8D7E-1F2A3B4C5D6E"_guid;

// Attaches the machine before reading the boot services pointer. The pointer belongs to that
// machine's current boot, so it must not be used after the Fixture is gone.
struct Fixture {
    Machine machine;
    EfiBootServices* bs;
    Fixture()
    {
        machine.Attach();
        bs = machine.SystemTable().bootServices;
    }
};

TEST(ProtocolDatabase, InstallLocateAndUninstall)
{
    Fixture f;
    int widget = 1;
    int gadget = 2;
    EfiHandle handle = nullptr;
    // A null handle asks for a new one to be created. The list of GUID and interface pairs ends at
    // the null GUID.
    ASSERT_EQ(f.bs->InstallMultipleProtocolInterfaces(&handle, &Widget, &widget, &Gadget, &gadget, nullptr),
              EFI_SUCCESS);
    void* found = nullptr;
    EXPECT_EQ(f.bs->LocateProtocol(&Gadget, nullptr, &found), EFI_SUCCESS);
    EXPECT_EQ(found, &gadget);
    EXPECT_EQ(f.bs->HandleProtocol(handle, &Widget, &found), EFI_SUCCESS);
    EXPECT_EQ(found, &widget);
    // The handle already carries Widget, so even a different interface pointer is refused.
    EXPECT_EQ(f.bs->InstallProtocolInterface(&handle, &Widget, InterfaceType::Native, &gadget), EFI_INVALID_PARAMETER)
        << "a handle has one interface of a protocol";

    Guid** protocols = nullptr;
    usize count = 0;
    ASSERT_EQ(f.bs->ProtocolsPerHandle(handle, &protocols, &count), EFI_SUCCESS);
    EXPECT_EQ(count, 2u);
    f.bs->FreePool(protocols);

    // The interface pointer has to match as well as the GUID: Widget is installed with &widget, so
    // passing &gadget removes nothing.
    EXPECT_EQ(f.bs->UninstallProtocolInterface(handle, &Widget, &gadget), EFI_NOT_FOUND);
    EXPECT_EQ(f.bs->UninstallMultipleProtocolInterfaces(handle, &Widget, &widget, &Gadget, &gadget, nullptr),
              EFI_SUCCESS);
    EXPECT_EQ(f.bs->LocateProtocol(&Gadget, nullptr, &found), EFI_NOT_FOUND);
    // Removing the last protocol destroys the handle, so using it afterwards is reported as a test
    // failure and not just answered with a status.
    EXPECT_NONFATAL_FAILURE(f.bs->HandleProtocol(handle, &Widget, &found), "whose last protocol was removed");
}

TEST(ProtocolDatabase, FailedMultipleInstallLeavesNothing)
{
    Fixture f;
    int widget = 1;
    EfiHandle handle = nullptr;
    // The second Widget collides with the first on the same new handle. The first must then be
    // rolled back, which also takes the handle away and leaves the caller's variable null.
    EXPECT_EQ(f.bs->InstallMultipleProtocolInterfaces(&handle, &Widget, &widget, &Widget, &widget, nullptr),
              EFI_INVALID_PARAMETER);
    EXPECT_EQ(handle, nullptr);
    void* found = nullptr;
    EXPECT_EQ(f.bs->LocateProtocol(&Widget, nullptr, &found), EFI_NOT_FOUND);
}

// Event notification that adds one to the int passed as its context, so tests can count signals.
void EFIAPI Count(EfiEvent, void* context)
{
    ++*static_cast<int*>(context);
}

TEST(ProtocolDatabase, RegisteredNotifiesHearOfEachNewHandleOnce)
{
    Fixture f;
    int notified = 0;
    EfiEvent event;
    f.bs->CreateEvent(EventType::NotifySignal, Tpl::Callback, Count, &notified, &event);
    void* registration = nullptr;
    ASSERT_EQ(f.bs->RegisterProtocolNotify(&Widget, event, &registration), EFI_SUCCESS);

    int first = 1;
    int second = 2;
    EfiHandle a = nullptr;
    EfiHandle b = nullptr;
    f.bs->InstallProtocolInterface(&a, &Widget, InterfaceType::Native, &first);
    f.bs->InstallProtocolInterface(&b, &Widget, InterfaceType::Native, &second);
    EXPECT_EQ(notified, 2);

    void* found = nullptr;
    // A registration remembers which new handles its owner has already been given. This call
    // consumes the first one, the next LocateHandle returns b, and a third search finds nothing
    // left.
    EXPECT_EQ(f.bs->LocateProtocol(&Widget, registration, &found), EFI_SUCCESS);
    EXPECT_EQ(found, &first);
    EfiHandle next = nullptr;
    usize size = sizeof(next);
    EXPECT_EQ(f.bs->LocateHandle(SearchType::ByRegisterNotify, nullptr, registration, &size, &next), EFI_SUCCESS);
    EXPECT_EQ(next, b);
    EXPECT_EQ(f.bs->LocateHandle(SearchType::ByRegisterNotify, nullptr, registration, &size, &next), EFI_NOT_FOUND);
    f.bs->CloseEvent(event);
}

TEST(ProtocolDatabase, ReinstallSwapsTheInterfaceAndTellsWhoeverWaitsForIt)
{
    Fixture f;
    int notified = 0;
    EfiEvent event;
    f.bs->CreateEvent(EventType::NotifySignal, Tpl::Callback, Count, &notified, &event);
    void* registration = nullptr;
    f.bs->RegisterProtocolNotify(&Widget, event, &registration);
    int first = 1;
    int second = 2;
    EfiHandle handle = nullptr;
    f.bs->InstallProtocolInterface(&handle, &Widget, InterfaceType::Native, &first);
    // The old interface is given as &second while &first is installed, so nothing is swapped and
    // no notification is sent.
    EXPECT_EQ(f.bs->ReinstallProtocolInterface(handle, &Widget, &second, &first), EFI_NOT_FOUND);
    ASSERT_EQ(f.bs->ReinstallProtocolInterface(handle, &Widget, &first, &second), EFI_SUCCESS);
    // One signal for the install and one for the successful reinstall.
    EXPECT_EQ(notified, 2);
    void* found = nullptr;
    f.bs->HandleProtocol(handle, &Widget, &found);
    EXPECT_EQ(found, &second);
    f.bs->CloseEvent(event);
}

TEST(ProtocolDatabase, LocateDevicePathFindsTheLongestMatchAndLeavesTheRest)
{
    Fixture f;
    const auto controller = hosted::PathBuilder().Add(PciNode{.function = 0, .device = 2}).Build();
    // The controller's path with a file node appended, so the controller's handle matches as a
    // prefix and the file node is what remains.
    const auto file = hosted::PathBuilder(hosted::AsPath(controller)).FilePath(u"\\boot.efi").Build();
    int widget = 1;
    EfiHandle handle = nullptr;
    f.bs->InstallMultipleProtocolInterfaces(&handle, &EfiDevicePath::Id, controller.data(), &Widget, &widget, nullptr);
    // Passed by address, because the call moves it past the nodes that matched. It starts at the
    // PCI node and ends at the file node.
    const EfiDevicePath* rest = hosted::AsPath(file);
    EfiHandle device = nullptr;
    ASSERT_EQ(f.bs->LocateDevicePath(&Widget, &rest, &device), EFI_SUCCESS);
    EXPECT_EQ(device, handle);
    EXPECT_EQ(rest->kind, NodeKind::FilePath);

    EfiHandle again = nullptr;
    // The path is already on the first handle, so a second handle with an equal path is refused.
    EXPECT_EQ(f.bs->InstallMultipleProtocolInterfaces(&again, &EfiDevicePath::Id, controller.data(), nullptr),
              EFI_ALREADY_STARTED)
        << "one device path names one device";
}

// A driver that takes the widget of a controller and makes one child with a gadget on it.
struct BusDriver {
    // Must stay the first member: DriverOf turns a pointer to the binding straight into a pointer
    // to the BusDriver.
    EfiDriverBindingProtocol binding;
    EfiBootServices* bs;
    EfiHandle child = nullptr;
    int gadget = 7;
    int starts = 0;
    // Counts only the calls of BusStop that release the controller itself, not those that remove
    // children.
    int stops = 0;
    // Makes BusStop report success without closing the controller's widget.
    bool keepsTheController = false;
};

// Works because binding lies at the start of the standard-layout BusDriver, so both have the same
// address.
BusDriver* DriverOf(EfiDriverBindingProtocol* binding)
{
    return reinterpret_cast<BusDriver*>(binding);
}

// Tests for a usable widget by opening it exactly as BusStart will and closing it again. While the
// driver already holds the widget the open fails, which is what keeps it from being started twice.
EFI_STATUS EFIAPI BusSupported(EfiDriverBindingProtocol* self, EfiHandle controller, const EfiDevicePath*)
{
    BusDriver& driver = *DriverOf(self);
    void* widget = nullptr;
    const EFI_STATUS status = driver.bs->OpenProtocol(controller, &Widget, &widget, self->driverBindingHandle,
                                                      controller, OpenAttributes::ByDriver);
    if (Failed(status))
        return status;
    driver.bs->CloseProtocol(controller, &Widget, self->driverBindingHandle, controller);
    return EFI_SUCCESS;
}

EFI_STATUS EFIAPI BusStart(EfiDriverBindingProtocol* self, EfiHandle controller, const EfiDevicePath*)
{
    BusDriver& driver = *DriverOf(self);
    void* widget = nullptr;
    // This open stays in place while the driver runs and is what claims the controller. If it
    // fails, the status is returned before a child exists.
    TRY(driver.bs->OpenProtocol(controller, &Widget, &widget, self->driverBindingHandle, controller,
                                OpenAttributes::ByDriver));
    // driver.child is null here, so the install creates the child's handle.
    driver.bs->InstallProtocolInterface(&driver.child, &Gadget, InterfaceType::Native, &driver.gadget);
    // Opening the parent's widget on behalf of the child records their relation, so the child can
    // be found and passed to BusStop.
    driver.bs->OpenProtocol(controller, &Widget, &widget, self->driverBindingHandle, driver.child,
                            OpenAttributes::ByChildController);
    ++driver.starts;
    return EFI_SUCCESS;
}

// Stopping takes two kinds of call: one that lists children and removes just those, and one with a
// count of 0 that releases the controller.
EFI_STATUS EFIAPI BusStop(EfiDriverBindingProtocol* self, EfiHandle controller, usize childCount, EfiHandle* children)
{
    BusDriver& driver = *DriverOf(self);
    if (childCount > 0) {
        for (usize i = 0; i < childCount; ++i) {
            // The child's hold on the parent goes first, since uninstalling the child's only
            // protocol ends its handle.
            driver.bs->CloseProtocol(controller, &Widget, self->driverBindingHandle, children[i]);
            driver.bs->UninstallProtocolInterface(children[i], &Gadget, &driver.gadget);
        }
        // A later BusStart would otherwise try to install the gadget on a handle that no longer
        // exists.
        driver.child = nullptr;
        return EFI_SUCCESS;
    }
    ++driver.stops;
    // A driver that says it stopped and holds on anyway.
    if (!driver.keepsTheController)
        driver.bs->CloseProtocol(controller, &Widget, self->driverBindingHandle, controller);
    return EFI_SUCCESS;
}

TEST(ProtocolDatabase, ConnectStartsDriversAndUninstallStopsThem)
{
    Fixture f;
    BusDriver driver{{BusSupported, BusStart, BusStop, 0x10, nullptr, nullptr}, f.bs};
    EfiHandle driverHandle = nullptr;
    f.bs->InstallProtocolInterface(&driverHandle, &EfiDriverBindingProtocol::Id, InterfaceType::Native,
                                   &driver.binding);
    // The handle is known only after the install above, and it must be set before
    // ConnectController, since the driver's functions use it as the agent for opening and closing.
    driver.binding.imageHandle = driver.binding.driverBindingHandle = driverHandle;

    int widget = 1;
    EfiHandle controller = nullptr;
    f.bs->InstallProtocolInterface(&controller, &Widget, InterfaceType::Native, &widget);
    ASSERT_EQ(f.bs->ConnectController(controller, nullptr, nullptr, true), EFI_SUCCESS);
    EXPECT_EQ(driver.starts, 1);
    ASSERT_NE(driver.child, nullptr);
    EXPECT_EQ(f.bs->ConnectController(controller, nullptr, nullptr, true), EFI_NOT_FOUND)
        << "the widget is taken: the driver is not started twice";

    void* taken = nullptr;
    EXPECT_EQ(f.bs->OpenProtocol(controller, &Widget, &taken, driverHandle, controller, OpenAttributes::ByDriver),
              EFI_ALREADY_STARTED);

    EfiOpenProtocolInformation* entries = nullptr;
    usize count = 0;
    ASSERT_EQ(f.bs->OpenProtocolInformation(controller, &Widget, &entries, &count), EFI_SUCCESS);
    // One entry is the driver's own ByDriver open and the other the ByChildController open for the
    // child. The refused open just above adds none.
    EXPECT_EQ(count, 2u);
    f.bs->FreePool(entries);

    // Uninstalling first asks the driver to stop. BusStop counts the call but leaves the widget
    // open, so the interface may not be removed.
    driver.keepsTheController = true;
    EXPECT_EQ(f.bs->UninstallProtocolInterface(controller, &Widget, &widget), EFI_ACCESS_DENIED)
        << "a driver that holds on keeps the interface";
    EXPECT_EQ(driver.stops, 1);
    // BusStop now closes its open, so the same uninstall goes through.
    driver.keepsTheController = false;
    f.bs->ConnectController(controller, nullptr, nullptr, true);
    EXPECT_EQ(f.bs->UninstallProtocolInterface(controller, &Widget, &widget), EFI_SUCCESS);
    EXPECT_EQ(driver.child, nullptr);
}

}  // namespace
