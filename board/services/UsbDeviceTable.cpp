#include "board/services/UsbDeviceTable.h"

#include <cstring>

#include "board/DebugLog.h"
#include "core/support/DevicePath.h"
#include "core/support/Firmware.h"
#include "core/support/Protocols.h"
#include "platform/UsbDeviceTable.h"
#include "uefi/UsbIo.h"

namespace {

// The board's USB controller, whatever address the machine gives the one that the firmware drives: the connectors of
// the board's table are wired to it.
constexpr u8 ControllerId = 1;
constexpr u16 BoardControllerAddress = 0x00A0;  // Bus 0, device 20, function 0.

constinit UsbDeviceTable table{};
constinit UsbDeviceTable scratch{};
constinit UsbControllerRecord controller{.id = ControllerId, .reserved = {}, .pciAddress = BoardControllerAddress};
constinit UsbControllerRecord* controllers[] = {&controller};
constinit UsbDeviceTableProtocol service{.revision = 1, .table = &table};
constinit usize listed = 0;

UsbDeviceType TypeOf(const EfiUsbDeviceDescriptor& device, const EfiUsbInterfaceDescriptor& interface)
{
    if (device.deviceClass == 9 || interface.interfaceClass == 9)
        return UsbDeviceType::Hub;
    switch (interface.interfaceClass) {
    case 3:
        if (interface.interfaceSubClass == 1 && interface.interfaceProtocol == 1)
            return UsbDeviceType::Keyboard;
        if (interface.interfaceSubClass == 1 && interface.interfaceProtocol == 2)
            return UsbDeviceType::Mouse;
        return UsbDeviceType::Other;
    case 8:
        return UsbDeviceType::MassStorage;
    case 0x0B:
        return UsbDeviceType::Security;
    default:
        return UsbDeviceType::Other;
    }
}

// The path's USB nodes: the ports from the root down.
std::vector<u8> PortsOf(const DevicePath& path, bool& firstInterface)
{
    std::vector<u8> ports;
    firstInterface = true;
    for (const DevicePathNode& node : path.Nodes())
        if (const auto usb = node.As<UsbNode>()) {
            ports.push_back(usb->parentPort);
            firstInterface = usb->interface == 0;
        }
    return ports;
}

void CopyProductName(EfiUsbIoProtocol& io, const EfiUsbDeviceDescriptor& device, UsbDeviceRecord& record)
{
    char16_t* text = nullptr;
    if (device.strProduct == 0 || Failed(io.UsbGetStringDescriptor(&io, 0x0409, device.strProduct, &text)) || !text)
        return;
    usize i = 0;
    for (; text[i] != 0 && i + 1 < sizeof(record.productName); ++i)
        record.productName[i] = text[i] < 0x80 ? static_cast<char>(text[i]) : '?';
    record.productName[i] = '\0';
    BootServices().FreePool(text);
}

void FillTable()
{
    std::memset(&scratch, 0, sizeof(scratch));
    struct Seen {
        std::vector<u8> ports;
        u8 address;
    };
    std::vector<Seen> seen;
    usize next = 1;
    for (const EfiHandle handle : HandlesWith<EfiUsbIoProtocol>()) {
        auto* io = FindProtocol<EfiUsbIoProtocol>(handle);
        const auto path = DevicePath::OfHandle(handle);
        if (!io || !path || next > UsbDeviceRecordCount)
            continue;
        bool firstInterface = true;
        std::vector<u8> ports = PortsOf(*path, firstInterface);
        EfiUsbDeviceDescriptor device{};
        EfiUsbInterfaceDescriptor interface{};
        if (ports.empty() || !firstInterface || Failed(io->UsbGetDeviceDescriptor(io, &device)) ||
            Failed(io->UsbGetInterfaceDescriptor(io, &interface)))
            continue;
        UsbDeviceRecord& record = scratch.devices[next];
        record.status = UsbDevicePresent;
        record.type = static_cast<u8>(TypeOf(device, interface));
        record.vendorId = device.idVendor;
        record.address = static_cast<u8>(next);
        record.controllerId = ControllerId;
        record.port = static_cast<u8>(ports.back() + 1);  // Hub ports count from 1.
        record.parentAddress = -1;
        // The interface class, in the table's own coding of keyboards and mice.
        record.interfaceClass = record.type;
        CopyProductName(*io, device, record);
        seen.push_back({ports, record.address});
        ++next;
    }
    // A device behind a hub has that hub's path and one more port.
    for (usize k = 1; k < next; ++k) {
        const Seen& self = seen[k - 1];
        for (const Seen& other : seen)
            if (other.ports.size() + 1 == self.ports.size() &&
                std::equal(other.ports.begin(), other.ports.end(), self.ports.begin()))
                scratch.devices[k].parentAddress = static_cast<i8>(other.address);
    }
    scratch.controllers = controllers;
    scratch.controllerCount = 1;
    // The browser reads the table at a lower priority: the copy in place is short.
    std::memcpy(&table, &scratch, sizeof(table));
    if (next - 1 != listed) {
        listed = next - 1;
        BoardLog("usb: %d devices in the table", listed);
        for (usize k = 1; k <= listed; ++k)
            BoardLog("usb: device %d on port %d, type %d", k, table.devices[k].port, table.devices[k].type);
    }
}

void EFIAPI RefillTable(EfiEvent, void*)
{
    FillTable();
}

}  // namespace

EFI_STATUS InstallUsbDeviceTable()
{
    FillTable();
    TRY(InstallProtocolOnce(service));
    // The events live as long as the boot; nothing closes them.
    EfiEvent arrival = nullptr;
    TRY(BootServices().CreateEvent(EventType::NotifySignal, Tpl::Callback, RefillTable, nullptr, &arrival));
    void* registration = nullptr;
    TRY(BootServices().RegisterProtocolNotify(&EfiUsbIoProtocol::Id, arrival, &registration));
    EfiEvent refresh = nullptr;
    TRY(BootServices().CreateEvent(EventType::Timer | EventType::NotifySignal, Tpl::Callback, RefillTable, nullptr,
                                   &refresh));
    constexpr u64 OneSecond = 10'000'000;  // In units of 100 ns.
    return BootServices().SetTimer(refresh, TimerType::Periodic, OneSecond);
}
