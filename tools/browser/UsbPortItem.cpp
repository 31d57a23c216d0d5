// A USB connector: the device plugged into it, as the platform's USB driver lists it, looked for again every eight
// ticks so that plugging and unplugging show while the browser is open.
#include <cstring>

#include "core/support/HiiStrings.h"
#include "core/support/Protocols.h"
#include "platform/UsbDeviceTable.h"
#include "post/hooks/DriveSlots.h"
#include "strings/SystemBrowser.h"
#include "tools/browser/BrowserItems.h"
#include "ui/ActionObject.h"

namespace {

constexpr u8 PollTicks = 8;

// Located once for every USB item.
constinit const UsbDeviceTable* deviceTable = nullptr;

const UsbDeviceTable* DeviceTable()
{
    if (!deviceTable)
        if (auto* service = FindProtocol<UsbDeviceTableProtocol>())
            deviceTable = service->table;
    return deviceTable;
}

const UsbDeviceRecord* RecordOfAddress(const UsbDeviceTable& table, i32 address)
{
    for (usize k = 1; k <= UsbDeviceRecordCount; ++k)
        if ((table.devices[k].status & UsbDevicePresent) && table.devices[k].address == address)
            return &table.devices[k];
    return nullptr;
}

// The hubs between the device and its root port; a chain longer than the table is a loop.
u32 HubDepth(const UsbDeviceTable& table, const UsbDeviceRecord& record)
{
    u32 depth = 0;
    const UsbDeviceRecord* at = &record;
    while (at->parentAddress >= 0 && depth <= UsbDeviceRecordCount) {
        at = RecordOfAddress(table, at->parentAddress);
        if (!at)
            return depth;  // The parent is not listed: counted as a root port's device.
        ++depth;
    }
    return depth;
}

// The device on the root hub that the record sits behind, one level below the root.
const UsbDeviceRecord* RootPortDevice(const UsbDeviceTable& table, const UsbDeviceRecord& record)
{
    const UsbDeviceRecord* at = &record;
    for (usize step = 0; step < UsbDeviceRecordCount && at->parentAddress >= 0; ++step) {
        const UsbDeviceRecord* parent = RecordOfAddress(table, at->parentAddress);
        if (!parent)
            break;
        at = parent;
    }
    return at;
}

const UsbControllerRecord* ControllerOf(const UsbDeviceTable& table, u8 id)
{
    if (!table.controllers)
        return nullptr;
    for (usize i = 0; i < table.controllerCount; ++i)
        if (table.controllers[i] && table.controllers[i]->id == id)
            return table.controllers[i];
    return nullptr;
}

const char16_t* ClassName(u8 deviceClass)
{
    switch (deviceClass) {
    case 1:
        return u"Keyboard";
    case 2:
        return u"Mouse";
    case 3:
        return u"HUB";
    case 4:
        return u"Mass Storage";
    case 5:
        return u"Security";
    case 6:
        return u"USB Device";
    default:
        return u"";
    }
}

}  // namespace

void ForgetUsbDeviceTable()
{
    deviceTable = nullptr;
}

bool BrowserUsbPortItem::FindDevice(u64 locator)
{
    const auto bus = GetSlotBusNumber(static_cast<u8>(locator >> 24));
    const UsbDeviceTable* table = DeviceTable();
    if (!bus || !table)
        return false;
    const u16 controller = static_cast<u16>(*bus * 256 + ((locator >> 16) & 0xFF));
    const u8 firstPort = locator & 0x1F;
    const u8 secondPort = (locator >> 5) & 0x1F;
    const u32 depth = (locator >> 10) & 0xF;
    const bool behindHubs = (locator >> 32) != 0;
    const u8 firstRootPort = (locator >> 32) & 0x1F;
    const u8 secondRootPort = (locator >> 37) & 0x1F;
    bool found = false;
    u8 kept = 0xFF;
    for (usize k = 1; k <= UsbDeviceRecordCount; ++k) {
        const UsbDeviceRecord& record = table->devices[k];
        if (!(record.status & UsbDevicePresent))
            continue;
        const UsbControllerRecord* owner = ControllerOf(*table, record.controllerId);
        if (!owner || owner->pciAddress != controller)
            continue;
        if (record.port != firstPort && record.port != secondPort)
            continue;
        if (HubDepth(*table, record) != depth)
            continue;
        if (behindHubs) {
            const UsbDeviceRecord* root = RootPortDevice(*table, record);
            if (root->port != firstRootPort && root->port != secondRootPort)
                continue;
        }
        found = true;
        if (record.type < kept) {
            vendorId = record.vendorId;
            deviceClass = record.type == 1 || record.type == 2 ? record.interfaceClass : record.type;
            kept = deviceClass;
            productName = record.productName;
        }
    }
    return found;
}

EFI_STATUS BrowserUsbPortItem::Initialize(SystemBrowserPage&)
{
    refreshCountdown = PollTicks;
    controllerAddress = 0;
    const auto bus = GetSlotBusNumber(static_cast<u8>(locator1 >> 24));
    if (!bus) {
        ControlBase::Initialize(nullptr);
        return bus.error();
    }
    controllerAddress = static_cast<u16>(((locator1 >> 16) & 0xFF) + *bus * 256);
    const bool found = FindDevice(locator1) || FindDevice(locator2);
    ControlBase::Initialize(nullptr);
    return found ? EFI_SUCCESS : EFI_UNSUPPORTED;
}

EFI_STATUS BrowserUsbPortItem::HandleAction(ActionObject& action)
{
    if (!action.IsTicks())
        return HoverTest(action);
    if (!CountTick(action, PollTicks))
        return EFI_UNSUPPORTED;
    const bool now = FindDevice(locator1) || FindDevice(locator2);
    if (now == present)
        return EFI_UNSUPPORTED;
    present = now;
    return EFI_SUCCESS;
}

EFI_STATUS BrowserUsbPortItem::Draw()
{
    const String label = LabelText();
    std::array<String, 3> lines;
    if (present) {
        ShowPicture();
        lines[0] = Line(u"%s %s %s", label, GetUsbVendorName(vendorId), ClassName(deviceClass));
        // The product name lies in the service's table, which need not terminate it.
        const std::string product(BoundedText(productName, sizeof(UsbDeviceRecord::productName)));
        lines[1] = Line(u"  %a", product);
    } else {
        lines[0] = Line(u"%s %s", label, LoadHiiString(Str::BrowserUsbEmpty));
    }
    if (focus)
        AddItemLines(lines);
    DrawHighlight();
    return EFI_SUCCESS;
}
