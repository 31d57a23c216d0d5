// The items of the board's storage and expansion connectors: PCI Express slots and M.2 sockets, whose card is read in
// PCI configuration space, and SATA ports, whose drive the platform's SATA device service describes.
#include <cstring>

#include "core/support/HiiStrings.h"
#include "core/support/Pool.h"
#include "core/support/Protocols.h"
#include "platform/SataDeviceInfo.h"
#include "post/hooks/DriveSlots.h"
#include "render/layout/ThemeImages.h"
#include "strings/SystemBrowser.h"
#include "tools/browser/BrowserItems.h"

namespace {

constexpr u64 Bit(u32 n)
{
    return u64{1} << n;
}

// Bits 63 and 62 both set: absent.
bool FailsAbsenceFlag(u64 word)
{
    return (word & Bit(63)) && (word & Bit(62));
}

// Bit 47 asks for a strap pad test: the pad of the selector in bits 39-32 must read the level in `levelBit`.
bool FailsPadTest(u64 word, u32 levelBit)
{
    if (!(word & Bit(47)))
        return false;
    const u8 selector = static_cast<u8>(word >> 32);
    return ReadStrapPadLevel(selector) != ((word >> levelBit) & 1);
}

// The highest bit set in the word's low 48 bits.
i32 HighestBit(u64 word)
{
    word &= (Bit(48) - 1);
    return word == 0 ? -1 : 63 - __builtin_clzll(word);
}

// The maximum link width of the root port above the bus, as its PCI Express capability gives it.
u32 RootPortWidth(u8 bus)
{
    u32 width = 1;
    // Capability lists are walked no further than this, so that a loop in one ends.
    constexpr usize MaximumCapabilities = 48;
    for (u8 device = 0; device < 32; ++device) {
        const u8 functions = ReadPciConfig8({0, device, 0}, 0x0E) & 0x80 ? 8 : 1;
        for (u8 function = 0; function < functions; ++function) {
            const PciLocation at{0, device, function};
            if (ReadPciConfig16(at, 0x0A) != 0x0604 || ReadPciConfig8(at, 0x19) != bus ||
                ReadPciConfig8(at, 0x1A) < bus)
                continue;
            u8 pointer = ReadPciConfig8(at, 0x34);
            for (usize step = 0; step < MaximumCapabilities && pointer >= 0x40; ++step) {
                if (ReadPciConfig8(at, pointer) == 0x10) {
                    width = (ReadPciConfig16(at, static_cast<u16>(pointer + 0x0C)) >> 4) & 0x3F;
                    break;
                }
                pointer = ReadPciConfig8(at, static_cast<u16>(pointer + 1));
            }
        }
    }
    return width;
}

const char16_t* KindWord(u32 classDword)
{
    switch (classDword >> 24) {
    case 4:
    case 7:
    case 8:
    case 9:
        return u"Device";
    case 6:
        return u"Bridge";
    default:
        return u"Controller";
    }
}

bool NoDevice(u32 id)
{
    return id == 0xFFFFFFFF || id == 0;
}

}  // namespace

EFI_STATUS BrowserPcieSlotItem::Initialize(SystemBrowserPage&)
{
    const String label = LabelText();
    const u8 slot = static_cast<u8>(locator1 >> 16);
    const u8 device = static_cast<u8>(locator1 >> 8);
    const u8 expectedWidth = static_cast<u8>(locator1 >> 24);
    present = false;
    const auto bus = GetSlotBusNumber(slot);
    EFI_STATUS status = bus ? EFI_SUCCESS : bus.error();
    if (bus) {
        const PciLocation at{*bus, device, 0};
        const u32 id = ReadPciConfig32(at, 0);
        const bool widthFits = expectedWidth == 0 || RootPortWidth(*bus) == expectedWidth;
        present = !FailsAbsenceFlag(locator1) && !FailsPadTest(locator1, 46) && !FailsAbsenceFlag(presence) &&
                  !FailsPadTest(presence, 46) && !NoDevice(id) && widthFits;
        if (present) {
            if (id == 0x12421B21)
                picture = BrowserPcieCardGlow;
            const bool multiFunction = ReadPciConfig8(at, 0x0E) & 0x80;
            String shownLabel = label;
            u32 functionId = id;
            for (u8 function = 0; function < 3; ++function) {
                const PciLocation fn{*bus, device, function};
                const u32 subsystem = ReadPciConfig32(fn, 0x2C);
                const u32 classDword = ReadPciConfig32(fn, 0x08);
                const String text =
                    TextDump().active
                        ? Line(u"%s %s %s, ID=%08X SID=%08X Class=%08X", GetPciVendorName(u16(functionId)),
                               GetPciClassName(classDword), KindWord(classDword), functionId, subsystem, classDword)
                        : Line(u"%s %s %s", GetPciVendorName(u16(functionId)), GetPciClassName(classDword),
                               KindWord(classDword));
                if (!multiFunction) {
                    lines_[0] = Line(u"%s %s", shownLabel, text);
                    break;
                }
                lines_[function] = Line(u"%s Function %d %s", shownLabel, function, text);
                shownLabel = BlankLabel(label);
                if (function == 2)
                    break;
                functionId = ReadPciConfig32({*bus, device, static_cast<u8>(function + 1)}, 0);
                if (NoDevice(functionId))
                    break;
            }
        }
    }
    if (!present) {
        // An empty slot is not found in the text dump either, so that a row of the same place can take it.
        if (!TextDump().active && lines_[0].empty())
            lines_[0] = Line(u"%s %s", label, LoadHiiString(Str::BrowserPcieEmpty));
        if (Succeeded(status))
            status = EFI_NOT_FOUND;
    }
    ControlBase::Initialize(nullptr);
    return status;
}

EFI_STATUS BrowserPcieSlotItem::Draw()
{
    if (present)
        ShowPicture();
    if (focus)
        AddItemLines(lines_);
    DrawHighlight();
    return EFI_SUCCESS;
}

RectAdjustment BrowserAdjustedItem::Adjustment() const
{
    return present ? DecodeRectAdjustment(AdjustmentWord()) : RectAdjustment{};
}

EFI_STATUS BrowserAdjustedItem::SetPosition(u16 newX, u16 newY)
{
    const RectAdjustment adjust = Adjustment();
    return ControlBase::SetPosition(static_cast<u16>(newX + adjust.dx), static_cast<u16>(newY + adjust.dy));
}

EFI_STATUS BrowserAdjustedItem::SetDimensions(u16 newWidth, u16 newHeight)
{
    const RectAdjustment adjust = Adjustment();
    return ControlBase::SetDimensions(static_cast<u16>(newWidth + adjust.dwidth),
                                      static_cast<u16>(newHeight + adjust.dheight));
}

namespace {

// The service's texts of one drive, each freed after use.
class DriveTexts {
public:
    DriveTexts(SataDeviceInfoProtocol& service, void* device) : service_(service), device_(device) {}

    std::string Get(SataDeviceInfoProtocol::TextOperation operation) const
    {
        char* text = nullptr;
        if (!operation || Failed(operation(device_, &text)) || !text)
            return {};
        // A text without its terminator is not read past this length.
        constexpr usize MaximumText = 128;
        const std::string copy(BoundedText(text, MaximumText));
        FreePool(text);
        return copy;
    }
    bool HasSize() const
    {
        u32 noSize = 0;
        std::memcpy(&noSize, static_cast<const u8*>(device_) + SataDeviceNoSizeOffset, sizeof(noSize));
        return noSize == 0;
    }
    SataDeviceInfoProtocol& Service() const { return service_; }

private:
    SataDeviceInfoProtocol& service_;
    void* device_;
};

String MasterSlaveLine(const String& label, const char16_t* role, SataDeviceInfoProtocol* service, void* device)
{
    if (!device || !service)
        return FormatString(CurrentBrowserLayout().lineLength, u"%s %s%s", label, role,
                            LoadHiiString(Str::BrowserSataEmpty));
    const DriveTexts texts(*service, device);
    const std::string model = texts.Get(service->Model);
    const std::string serial = texts.Get(service->SerialNumber);
    const std::string udma = texts.Get(service->UdmaMode);
    if (!texts.HasSize())
        return FormatString(CurrentBrowserLayout().lineLength, u"%s %s%a, SN:%a, UDMA:%a", label, role, model, serial,
                            udma);
    return FormatString(CurrentBrowserLayout().lineLength, u"%s %s%a, SN:%a, Size:%a, UDMA:%a", label, role, model,
                        serial, texts.Get(service->Size), udma);
}

}  // namespace

EFI_STATUS BrowserSataPortItem::Initialize(SystemBrowserPage&)
{
    auto service = LocateProtocol<SataDeviceInfoProtocol>();
    if (!service)
        return service.error();
    present = false;
    firstDevice = secondDevice = nullptr;
    const auto bus = GetSlotBusNumber(static_cast<u8>(locator1 >> 16));
    EFI_STATUS status = bus ? EFI_SUCCESS : bus.error();
    u8 type = static_cast<u8>(locator2);
    masterSlave = (type & 0x3) == 3;
    if (masterSlave)
        type &= 0xF0;
    bool absent = !bus;
    if (HighestBit(locator2) == 47 && (locator2 & Bit(46)))
        absent = true;
    if (HighestBit(locator2) == 31 && ReadStrapPadLevel(static_cast<u8>(locator2 >> 16)) != ((locator2 >> 30) & 1))
        absent = true;
    if (FailsAbsenceFlag(presence) || (HighestBit(presence) == 47 && FailsPadTest(presence, 42)))
        absent = true;
    if (!absent) {
        SataDeviceInfoProtocol& s = **service;
        const u8 device = static_cast<u8>(locator1 >> 8);
        const u8 function = static_cast<u8>(locator1);
        const u8 port = static_cast<u8>(locator2 >> 8);
        const u32 first = static_cast<u32>(s.revision);
        const u64 second = reinterpret_cast<u64>(s.devices);
        status = s.Find ? s.Find(first, second, *bus, device, function, port, type, &firstDevice) : EFI_UNSUPPORTED;
        if (Succeeded(status)) {
            present = true;
            if (masterSlave)
                s.Find(first, second, *bus, device, function, port, static_cast<u8>(type + 1), &secondDevice);
        } else {
            firstDevice = nullptr;
        }
    }
    ControlBase::Initialize(nullptr);
    return status;
}

EFI_STATUS BrowserSataPortItem::Draw()
{
    auto* service = FindProtocol<SataDeviceInfoProtocol>();
    const String label = LabelText();
    std::array<String, 3> lines;
    if (masterSlave) {
        if (firstDevice || secondDevice)
            ShowPicture();
        lines[0] = MasterSlaveLine(label, u"Master:", service, firstDevice);
        lines[1] = MasterSlaveLine(BlankLabel(label), u"Slave: ", service, secondDevice);
    } else if (firstDevice && service) {
        ShowPicture();
        const DriveTexts texts(*service, firstDevice);
        const usize limit = CurrentBrowserLayout().lineLength;
        const String blank = BlankLabel(label);
        lines[0] =
            FormatString(limit, u"%s %a, SN:%a", label, texts.Get(service->Model), texts.Get(service->SerialNumber));
        const std::string udma = texts.Get(service->UdmaMode);
        const std::string speed = texts.Get(service->MaximumLinkSpeed);
        lines[1] = texts.HasSize() ? FormatString(limit, u"%s Size:%a, Max. UDMA:%a, Max. Speed:%a", blank,
                                                  texts.Get(service->Size), udma, speed)
                                   : FormatString(limit, u"%s Max. UDMA:%a, Max. Speed:%a", blank, udma, speed);
        lines[2] = FormatString(limit, u"%s S.M.A.R.T:%a", blank, texts.Get(service->SmartStatus));
    } else if (TextDump().active) {
        focus = false;
    } else {
        lines[0] = Line(u"%s %s", label, LoadHiiString(Str::BrowserSataEmpty));
    }
    if (focus)
        AddItemLines(lines);
    DrawHighlight();
    return EFI_SUCCESS;
}
