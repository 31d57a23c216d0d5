// The items that need no device service of their own: descriptions, region links and video ports, and the audio
// jacks, the processor, the super-I/O devices and the network ports, which the browser reads directly.
#include <algorithm>

#include "core/support/Firmware.h"
#include "core/support/HiiStrings.h"
#include "core/support/Nvram.h"
#include "core/support/Protocols.h"
#include "post/hooks/DriveSlots.h"
#include "runtime/Hardware.h"
#include "strings/SystemBrowser.h"
#include "tools/browser/BoardDeviceTable.h"
#include "tools/browser/BrowserItems.h"
#include "tools/browser/SystemBrowser.h"
#include "uefi/BootServices.h"
#include "uefi/LegacyBios.h"
#include "ui/ActionObject.h"

namespace {

// The audio jacks and network ports read their hardware once in this many ticks, because a reading
// can stall for milliseconds.
constexpr u8 PollTicks = 8;

// PCI configuration registers: the vendor id (all ones where no device answers), the command register, the
// subclass, and the first two base address registers; a command that turns on memory decoding and bus mastering;
// the display subclass of "other" controllers; the flag bits of a base address.
constexpr u8 PciVendorId = 0x00;
constexpr u8 PciCommand = 0x04;
constexpr u8 PciSubclass = 0x0A;
constexpr u8 PciBar0 = 0x10;
constexpr u8 PciBar1 = 0x14;
constexpr u32 NoPciDevice = 0xFFFFFFFF;
constexpr u16 MemoryAndBusMaster = 0x6;
constexpr u8 OtherDisplaySubclass = 0x80;
constexpr u32 BarFlagBits = 0xFF;
// The audio controller's registers: global control, whose bit 0 takes the controller out of reset, and the
// immediate command interface's command, response and status; writing both status bits clears them. A pin sense
// answer with its top bit set finds a jack plugged in. The codec is given a millisecond for each step.
constexpr u32 GlobalControl = 0x08;
constexpr u32 ControllerRunning = 1;
constexpr u32 ImmediateCommand = 0x60;
constexpr u32 ImmediateResponse = 0x64;
constexpr u32 ImmediateStatus = 0x68;
constexpr u32 ClearImmediateStatus = 3;
constexpr u32 PresenceDetected = 0x80000000;
constexpr u64 CodecStepMicroseconds = 1000;

void Stall(u64 microseconds)
{
    BootServices().Stall(microseconds);
}

u32 ReadRegister(u32 base, u32 offset)
{
    // The base is widened before the offset is added, so the sum cannot wrap at 4 GB.
    return Hardware::ReadMemory<u32>(u64{base} + offset);
}

void WriteRegister(u32 base, u32 offset, u32 value)
{
    Hardware::WriteMemory<u32>(u64{base} + offset, value);
}

// The locator holds the device in bits 8 to 15 and the function in bits 0 to 7: 0x1F03 is device
// 31, function 3. The bus comes from the caller, which looks it up by slot number.
PciLocation LocationOf(u64 locator, u8 bus)
{
    return {bus, static_cast<u8>(locator >> 8), static_cast<u8>(locator)};
}

// The lines of a label, split at CR and LF, each cut to a line's length.
std::array<String, 3> SplitLines(StringView text)
{
    std::array<String, 3> lines;
    // The layout's length includes the terminator, so 193 leaves 192 characters of text.
    const usize limit = CurrentBrowserLayout().lineLength - 1u;
    for (String& line : lines) {
        // Skips a whole run of breaks, so CR LF counts as one and blank lines vanish: "A\r\n\r\nB"
        // gives two lines. Text after the third line is dropped.
        while (!text.empty() && (text.front() == u'\r' || text.front() == u'\n'))
            text.remove_prefix(1);
        if (text.empty())
            break;
        // When no break is left, the search returns npos, and the minimum turns that into the end
        // of the text.
        const usize end = std::min(text.find_first_of(u"\r\n"), text.size());
        line = String(text.substr(0, std::min(end, limit)));
        // Removes the whole source line, the cut part included, so an overlong line does not run
        // on into the next one.
        text.remove_prefix(end);
    }
    return lines;
}

}  // namespace

// The caller owns the new item, which still needs its Initialize. End and Removed describe no item
// and give null, so the result must be tested.
std::unique_ptr<BrowserItem> CreateBrowserItem(BrowserItemType type)
{
    switch (type) {
    case BrowserItemType::Text:
        return std::make_unique<BrowserTextItem>();
    case BrowserItemType::Cpu:
        return std::make_unique<BrowserCpuItem>();
    case BrowserItemType::DramSlot:
        return std::make_unique<BrowserDramSlotItem>();
    case BrowserItemType::Picture:
        return std::make_unique<BrowserPictureItem>();
    case BrowserItemType::AudioJack:
        return std::make_unique<BrowserAudioJackItem>();
    case BrowserItemType::SuperIo:
        return std::make_unique<BrowserSuperIoItem>();
    case BrowserItemType::UsbPort:
        return std::make_unique<BrowserUsbPortItem>();
    case BrowserItemType::LanPort:
        return std::make_unique<BrowserLanPortItem>();
    case BrowserItemType::SataPort:
        return std::make_unique<BrowserSataPortItem>();
    case BrowserItemType::PcieSlot:
        return std::make_unique<BrowserPcieSlotItem>();
    case BrowserItemType::VideoPort:
        return std::make_unique<BrowserVideoPortItem>();
    case BrowserItemType::End:
    case BrowserItemType::Removed:
        break;
    }
    return nullptr;
}

// The text is split once and kept for the draws. The line length comes from the current layout, so
// the layout must be chosen first, and a later choice has no effect on lines already split.
EFI_STATUS BrowserTextItem::Initialize(SystemBrowserPage&)
{
    lines_ = SplitLines(LabelText());
    return ControlBase::Initialize(nullptr);
}

EFI_STATUS BrowserTextItem::Draw()
{
    if (focus)
        AddItemLines(lines_);
    DrawHighlight();
    return EFI_SUCCESS;
}

BrowserPictureItem::~BrowserPictureItem() = default;

// Prepares the enlarged picture without showing it; Draw queues the layer once the item is open.
// If the image cannot be loaded there is no layer, and opening the item shows the panel alone.
EFI_STATUS BrowserPictureItem::Initialize(SystemBrowserPage& browser)
{
    owner_ = &browser;
    const Rect board = browser.BoardPicture();
    auto image = LoadImageByGuid(picture);
    if (image) {
        auto layer = std::make_unique<Layer>();
        // The size is taken before the pixels are moved out of the image, after which the image
        // must not be asked for it.
        const i32 imageWidth = image->pixels.Width();
        const i32 imageHeight = image->pixels.Height();
        layer->SetPixels(std::move(image->pixels));
        layer->composition.perPixelAlpha = image->hasAlpha;
        layer->composition.keyEnabled = false;
        layer->callback = LayerCallback::ClearDirtyAfterBlit;
        // Centres the image on the board picture. An image wider than the board gives a negative
        // offset: a board at 100, 800 wide, with an image of 1200 puts the layer at 100 - 200 =
        // -100.
        layer->x = board.x + (board.width - imageWidth) / 2;
        layer->y = board.y + (board.height - imageHeight) / 2;
        // The origin is unsigned, so a negative position is raised to 0 first; cast directly, -100
        // would become 65436.
        browser.SetPageOrigin(Region(), static_cast<u16>(std::max(layer->x, 0)),
                              static_cast<u16>(std::max(layer->y, 0)));
        pictureLayer_ = std::move(layer);
    }
    return ControlBase::Initialize(nullptr);
}

// Takes the layers off the screen but keeps them, so the picture can be opened again without
// loading it. Only queued layers are unlinked, which lets this run when the item was never drawn
// open.
void BrowserPictureItem::Hide()
{
    if (panel_ && panel_->Queued())
        UnlinkLayer(*panel_);
    if (pictureLayer_ && pictureLayer_->Queued())
        UnlinkLayer(*pictureLayer_);
}

// Has two forms: when open, the panel with the picture, and otherwise the label line inviting a
// click.
EFI_STATUS BrowserPictureItem::Draw()
{
    if (Open()) {
        const Rect board = owner_ ? owner_->BoardPicture() : Rect{};
        // Leaves 97 pixels of the board free on the left and 5 above; the reduced size leaves 185
        // - 97 = 88 on the right and 116 - 5 = 111 below.
        CreateTranslucentPanel(board.x + 97, board.y + 5, board.width - 185, board.height - 116, panel_);
        if (pictureLayer_) {
            // The layer's callback is ClearDirtyAfterBlit, so the mark is set afresh at each draw.
            pictureLayer_->dirty = true;
            QueueLayer(*pictureLayer_);
        }
        return EFI_SUCCESS;
    }
    if (focus) {
        const String line = Line(u"%s %s", LabelText(), LoadHiiString(Str::BrowserClickToEnlarge));
        AddItemText(&line);
    }
    DrawHighlight();
    return EFI_SUCCESS;
}

// While open, the item answers only a click or Escape, both of which close it, and no hover test
// is made. While closed, it opens on a click or Enter, and only when it has the focus.
EFI_STATUS BrowserPictureItem::HandleAction(ActionObject& action)
{
    const ActionCode code = action.Code();
    if (Open()) {
        if (code == ActionCode::Click || code == ActionCode::Escape) {
            // Page 0 is the closed state. It is set along with Hide, so that the next Draw does
            // not queue the layers again.
            page = 0;
            Hide();
            return EFI_SUCCESS;
        }
        return EFI_UNSUPPORTED;
    }
    // Runs before the focus is read below, so that a click is judged by the focus as the hover
    // test leaves it.
    const EFI_STATUS hover = HoverTest(action);
    if (focus && ((action.IsPointer() && code == ActionCode::Click) || (action.IsKey() && code == ActionCode::Enter))) {
        page = Region();
        focus = false;
        return EFI_SUCCESS;
    }
    return hover;
}

// Asks the video BIOS which outputs are in use, through the legacy BIOS protocol; on firmware
// without that protocol the port counts as disconnected. The locator holds, from the top byte
// down, the port, bus, device and function.
EFI_STATUS BrowserVideoPortItem::Initialize(SystemBrowserPage&)
{
    present = false;
    u16 result = 0;
    if (auto* bios = FindProtocol<EfiLegacyBiosProtocol>()) {
        const PciLocation at{static_cast<u8>(locator1 >> 16), static_cast<u8>(locator1 >> 8),
                             static_cast<u8>(locator1)};
        // Makes the call only when a device answers at that location and its subclass is not the
        // one for other display controllers.
        if (ReadPciConfig32(at, PciVendorId) != NoPciDevice &&
            ReadPciConfig8(at, PciSubclass) != OtherDisplaySubclass) {
            LegacyRegisterSet registers{};
            registers.eax = 0x5F64;
            registers.ebx = 2 << 8;  // BH.
            result = bios->Int86(bios, 0x10, &registers) ? 1 : 0;
            constexpr std::array<u16, 4> PortBits{0x0100, 0x0400, 0x2000, 0x4000};
            const u8 port = static_cast<u8>(locator1 >> 24);
            // The port number picks a bit of the returned CX: port 2 tests 0x2000. The range test
            // comes first, since a number above 3 would index past the array.
            present = port < PortBits.size() && (registers.ecx & PortBits[port]) != 0;
        }
    }
    ControlBase::Initialize(nullptr);
    return present ? static_cast<EFI_STATUS>(result & 0xFF) : EFI_NOT_FOUND;
}

EFI_STATUS BrowserVideoPortItem::Draw()
{
    const String line = Line(u"%s %s", LabelText(),
                             LoadHiiString(present ? Str::BrowserDeviceConnected : Str::BrowserDeviceDisconnected));
    if (present)
        ShowPicture();
    if (focus)
        AddItemText(&line);
    DrawHighlight();
    return EFI_SUCCESS;
}

// Finds the controller's registers and leaves base alone when the slot has no bus or the address
// is unusable; HandleAction does no polling while base is 0.
EFI_STATUS BrowserAudioJackItem::Initialize(SystemBrowserPage&)
{
    refreshCountdown = PollTicks;
    if (const auto bus = GetSlotBusNumber(static_cast<u8>(locator1 >> 16))) {
        const u32 bar = ReadPciConfig32(LocationOf(locator1, *bus), PciBar0);
        // An absent controller answers all ones, and is left alone.
        if (IsUsableBar(bar)) {
            base = bar & ~BarFlagBits;
            constexpr PciLocation ChipsetAudio{0, 31, 3};
            // The register helpers take a 32-bit base, so the upper half of the chipset
            // controller's 64-bit address is zeroed. This is done before the command register
            // turns memory decoding on.
            WritePciConfig32(ChipsetAudio, PciBar1, 0);
            // The command register is read first and the two bits are added, which keeps its other
            // settings.
            WritePciConfig16(ChipsetAudio, PciCommand, ReadPciConfig16(ChipsetAudio, PciCommand) | MemoryAndBusMaster);
        }
    }
    return ControlBase::Initialize(nullptr);
}

// Needs a base other than 0, which HandleAction checks. The four stalls make one reading take at
// least 4 ms, during which nothing else in this call proceeds.
bool BrowserAudioJackItem::ReadPinSense() const
{
    // The controller's immediate command interface: the verb goes out, the codec's answer comes back.
    WriteRegister(base, GlobalControl, ReadRegister(base, GlobalControl) | ControllerRunning);
    ReadRegister(base, ImmediateCommand);
    Stall(CodecStepMicroseconds);
    // The verb comes ready-made from the item's table entry, in the low 32 bits of locator2.
    WriteRegister(base, ImmediateCommand, static_cast<u32>(locator2));
    Stall(CodecStepMicroseconds);
    ReadRegister(base, ImmediateCommand);
    WriteRegister(base, ImmediateStatus, ClearImmediateStatus);
    Stall(CodecStepMicroseconds);
    ReadRegister(base, ImmediateCommand);
    const u32 response = ReadRegister(base, ImmediateResponse);
    Stall(CodecStepMicroseconds);
    return response == PresenceDetected;
}

// Ticks drive the polling, and any other action is a hover test. Success on a tick means that the
// jack's state has changed; an unchanged state answers EFI_UNSUPPORTED, as does a tick without a
// reading.
EFI_STATUS BrowserAudioJackItem::HandleAction(ActionObject& action)
{
    if (!action.IsTicks())
        return HoverTest(action);
    if (base == 0)
        return EFI_UNSUPPORTED;
    // Keeps the controller out of reset on each tick, also on those that take no reading.
    WriteRegister(base, 0x08, ReadRegister(base, 0x08) | 1);
    if (!CountTick(action, PollTicks))
        return EFI_UNSUPPORTED;
    const bool now = ReadPinSense();
    const bool changed = now != connected;
    connected = now;
    present = now;
    return changed ? EFI_SUCCESS : EFI_UNSUPPORTED;
}

// An empty jack has no picture, and in a text dump it loses the focus, so no line is added for it.
EFI_STATUS BrowserAudioJackItem::Draw()
{
    if (connected)
        ShowPicture();
    else if (TextDump().active)
        focus = false;
    if (focus) {
        const String line = Line(u"%s %s", LabelText(),
                                 LoadHiiString(connected ? Str::BrowserJackConnected : Str::BrowserJackDisconnected));
        AddItemText(&line);
    }
    DrawHighlight();
    return EFI_SUCCESS;
}

// Keeps a pointer to the service's record, not a copy, and Draw reads through it. A failed call
// sets it back to null, whatever the service left there.
EFI_STATUS BrowserCpuItem::Initialize(SystemBrowserPage&)
{
    if (auto* cpu = FindProtocol<CpuInfoProtocol>())
        if (Failed(cpu->GetInfo(cpu, 0, &record)))
            record = nullptr;
    present = record != nullptr;
    return ControlBase::Initialize(nullptr);
}

EFI_STATUS BrowserCpuItem::Draw()
{
    u32 level3 = 0;
    // A list that another driver left unterminated is not read past this many descriptors.
    constexpr usize MaximumCaches = 16;
    // Adds up the level 3 entries, as a processor may list several: two of 8192 KB give 16384. A
    // type of 0 ends the list.
    if (record && record->caches)
        for (usize i = 0; i < MaximumCaches && record->caches[i].type != 0; ++i)
            if (record->caches[i].level == 3)
                level3 += record->caches[i].sizeKb;
    ShowPicture();
    if (focus) {
        // The service's text need not end where it should: no brand is longer than this.
        constexpr usize MaximumBrand = 64;
        // Without a record the brand is empty and the numbers are 0, but the three lines still
        // appear.
        const String brand = record ? AsciiToUnicode(BoundedText(record->brandString, MaximumBrand)) : String();
        const String type = Line(u"%s %s", LoadHiiString(Str::BrowserProcessorType), brand);
        const String frequency =
            Line(u"%s %d Mhz", LoadHiiString(Str::BrowserFrequency), record ? record->frequencyMhz : 0);
        const String cache = Line(u"%s %d KB", LoadHiiString(Str::BrowserCacheSize), level3);
        AddItemText(&type, &frequency, &cache);
    }
    DrawHighlight();
    return EFI_SUCCESS;
}

namespace {

constexpr Guid SuperIoStatusGuid = "5820DE98-FC8E-4B0B-A4B9-0A940D162A7E"_guid;
// The top bit of the 64-bit locator. An item with it shows a keyboard or a mouse only when the
// other is absent, leaving a pair to the item of type 7.
constexpr u64 ExclusiveDevices = u64{1} << 63;

// The texts of one device type; those with a kind text name the device between the label and its
// state.
struct SuperIoKind {
    StringId presentText;
    StringId absentText;
    StringId kindText;  // 0 for none.
};

// By device type: whether the status word says it is there, and its texts.
bool SuperIoPresent(u8 type, u16 status, bool exclusive)
{
    const bool keyboard = status & 0x0400;
    const bool mouse = status & 0x4000;
    switch (type) {
    case 0:
        return status & 0x0008;
    case 1:
        return status & 0x0001;
    case 2:
        return status & 0x0002;
    case 3:
        // With both status bits set, 0x4400, an exclusive item of type 3 or 4 is absent and type 7
        // is present. With 0x0400 alone, type 3 is present and type 7 is not.
        return keyboard && !(exclusive && mouse);
    case 4:
        return mouse && !(exclusive && keyboard);
    case 5:
        return status & 0x0004;
    case 7:
        return keyboard && mouse;
    default:
        return false;
    }
}

// An unknown type gives nullopt, for which Draw shows the label with an empty state.
std::optional<SuperIoKind> SuperIoTexts(u8 type)
{
    constexpr SuperIoKind Connection{Str::BrowserDeviceConnected, Str::BrowserDeviceDisconnected, 0};
    constexpr SuperIoKind Enabling{Str::BrowserDeviceEnabled, Str::BrowserDeviceDisabled, 0};
    switch (type) {
    case 0:
    case 6:
        return Connection;
    case 1:
    case 2:
    case 5:
        return Enabling;
    case 3:
        return SuperIoKind{Connection.presentText, Connection.absentText, Str::BrowserKeyboard};
    case 4:
        return SuperIoKind{Connection.presentText, Connection.absentText, Str::BrowserMouse};
    case 7:
        return SuperIoKind{Connection.presentText, Connection.absentText, Str::BrowserKeyboardAndMouse};
    default:
        return std::nullopt;
    }
}

}  // namespace

EFI_STATUS BrowserSuperIoItem::Initialize(SystemBrowserPage&)
{
    u16 status = 0;
    if (!ReadVariableInto({u"SIO_DEV_STATUS_VAR", SuperIoStatusGuid}, MutableBytesOf(status)))
        status = 0;
    // The low byte of the locator is the device type. The masked top bit converts straight to
    // bool; a cast to a narrower integer would lose it.
    present = SuperIoPresent(static_cast<u8>(locator1), status, locator1 & ExclusiveDevices);
    ControlBase::Initialize(nullptr);
    return present ? EFI_SUCCESS : EFI_NOT_FOUND;
}

EFI_STATUS BrowserSuperIoItem::Draw()
{
    if (present)
        ShowPicture();
    if (focus) {
        const auto texts = SuperIoTexts(static_cast<u8>(locator1));
        const String state = texts ? LoadHiiString(present ? texts->presentText : texts->absentText) : String();
        const String line = texts && texts->kindText != 0
                                ? Line(u"%s %s %s", LabelText(), LoadHiiString(texts->kindText), state)
                                : Line(u"%s %s", LabelText(), state);
        AddItemText(&line);
    }
    DrawHighlight();
    return EFI_SUCCESS;
}

// The locator's bits from 24 up give the controller kind, which decides both the base address
// register to read and how many low bits to clear. A slot without a bus or a usable address leaves
// base as it was, and a base of 0 is never polled.
EFI_STATUS BrowserLanPortItem::Initialize(SystemBrowserPage&)
{
    refreshCountdown = PollTicks;
    if (const auto bus = GetSlotBusNumber(static_cast<u8>(locator1 >> 16))) {
        const bool kind0 = (locator1 >> 24) == 0;
        // Kind 0 takes the register at 0x18 and clears 8 low bits; the others take the one at 0x10
        // and clear 16.
        const u32 bar = ReadPciConfig32(LocationOf(locator1, *bus), kind0 ? 0x18 : 0x10);
        if (IsUsableBar(bar))
            base = bar & (kind0 ? ~0xFFu : ~0xFFFFu);
    }
    return ControlBase::Initialize(nullptr);
}

// Brings the controllers' differing status registers to one form: 0 for no link, otherwise bit 0
// with bit 1, 2 or 3 for 10, 100 or 1000 Mbps. Hence the results 3, 5 and 9, which HandleAction
// and Draw take apart again.
u8 BrowserLanPortItem::ReadLinkState() const
{
    const auto bySpeedBits = [](u32 bits, u8 raw) -> u8 {
        switch (bits & 3) {
        case 0:
            return 3;
        case 1:
            return 5;
        case 2:
            return 9;
        default:
            return raw;
        }
    };
    switch (locator1 >> 24) {
    case 0: {
        const u32 r = ReadRegister(base, 0x6C);
        if (!(r & 0x2))
            return 0;
        // This kind has one bit per speed: 0x12 has the link bit and 0x10, and gives 9.
        return r & 0x4 ? 3 : r & 0x8 ? 5 : r & 0x10 ? 9 : static_cast<u8>(r);
    }
    case 1:
        // Here the link is up when both bits are clear, and it is reported as 1000 Mbps.
        return (ReadRegister(base, 0x362C) & 0x180000) == 0 ? 9 : 0;
    case 2: {
        // The setup with its two stalls is skipped once the register reads 1, which saves 3 ms on
        // later readings.
        if (ReadRegister(base, 0x140C) != 1) {
            WriteRegister(base, 0x140C, 0x5000);
            Stall(1500);
            WriteRegister(base, 0x140C, 1);
            Stall(1500);
        }
        // The write requests the status, and the stall gives the controller time before the same
        // register is read back. The answer lies in bits 8 to 15.
        WriteRegister(base, 0x1414, 0xF10000);
        Stall(1500);
        const u32 v = (ReadRegister(base, 0x1414) >> 8) & 0xFF;
        return v & 0x8 ? bySpeedBits(v >> 6, static_cast<u8>(v)) : 0;
    }
    default: {
        const u32 r = ReadRegister(base, 0x08);
        // Bit 1 is the link and bits 6 and 7 are the speed code: 0x82 has the link and code 2,
        // which gives 9.
        return r & 0x2 ? bySpeedBits(r >> 6, static_cast<u8>(r)) : 0;
    }
    }
}

// Works as the audio jack's handler does: a tick succeeds only when the link state has changed, a
// change of speed included.
EFI_STATUS BrowserLanPortItem::HandleAction(ActionObject& action)
{
    if (!action.IsTicks())
        return HoverTest(action);
    // The countdown comes first, so it runs on even for a port without registers.
    if (!CountTick(action, PollTicks) || base == 0)
        return EFI_UNSUPPORTED;
    const u8 now = ReadLinkState();
    const bool changed = now != linkState;
    linkState = now;
    present = now & 1;
    return changed ? EFI_SUCCESS : EFI_UNSUPPORTED;
}

EFI_STATUS BrowserLanPortItem::Draw()
{
    if (linkState & 1)
        ShowPicture();
    if (focus) {
        const String label = LabelText();
        String line;
        if (linkState & 1) {
            const String speed = LoadHiiString(Str::BrowserLinkSpeed);
            // Tests the fastest bit first: 9 shows 1000Mbps and 5 shows 100Mbps, while 3 has
            // neither bit and shows 10Mbps.
            line = linkState & 0x8   ? Line(u"%s %s 1000Mbps", label, speed)
                   : linkState & 0x4 ? Line(u"%s %s 100Mbps", label, speed)
                                     : Line(u"%s %s 10Mbps", label, speed);
        } else {
            line = Line(u"%s %s", label, LoadHiiString(Str::BrowserLanDisconnected));
        }
        AddItemText(&line);
    }
    DrawHighlight();
    return EFI_SUCCESS;
}
