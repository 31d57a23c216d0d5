#include "board/services/MousePointer.h"

#include <algorithm>
#include <array>
#include <optional>
#include <vector>

#include "board/DebugLog.h"
#include "core/support/ByteReader.h"
#include "core/support/EarlierLoad.h"
#include "core/support/Event.h"  // Durations.
#include "core/support/Firmware.h"
#include "core/support/Protocols.h"
#include "uefi/AbsolutePointer.h"
#include "uefi/DevicePath.h"
#include "uefi/GraphicsOutput.h"
#include "uefi/SimplePointer.h"
#include "uefi/UsbIo.h"

namespace {

constexpr Duration DrawPeriod = Milliseconds(25);
// Two presses within half a second and a few pixels of each other are a double click.
constexpr u32 DoubleClickTicks = 20;
constexpr u32 DoubleClickDistance = 4;
constexpr u32 KeyColour = 0xFEFEFE;

// The arrow: X black, W white, the rest transparent.
constexpr std::array<const char*, 19> Arrow = {
    "X...........", "XX..........", "XWX.........", "XWWX........", "XWWWX.......", "XWWWWX......", "XWWWWWX.....",
    "XWWWWWWX....", "XWWWWWWWX...", "XWWWWWWWWX..", "XWWWWWWWWWX.", "XWWWWWWXXXXX", "XWWWXWWX....", "XWWXXWWX....",
    "XWX..XWWX...", "XX...XWWX...", "X.....XWWX..", "......XWWX..", ".......XX...",
};
constexpr i32 SpriteWidth = 12;
// The places of the pointer's range in its array: the first column and row, and the last.
constexpr usize MinX = 0;
constexpr usize MinY = 1;
constexpr usize MaxX = 2;
constexpr usize MaxY = 3;
// The events that wait for the setup loop to read them.
constexpr usize QueuedEvents = 8;
constexpr i32 SpriteHeight = i32(Arrow.size());

// A rectangle of pixels, cut by another.
struct Box {
    i32 x = 0;
    i32 y = 0;
    i32 width = 0;
    i32 height = 0;

    bool Empty() const { return width <= 0 || height <= 0; }
    Box Intersect(const Box& other) const
    {
        const i32 left = std::max(x, other.x);
        const i32 top = std::max(y, other.y);
        const i32 right = std::min(x + width, other.x + other.width);
        const i32 bottom = std::min(y + height, other.y + other.height);
        return {left, top, right - left, bottom - top};
    }
};

// The short items of a HID report descriptor that the layout is read from, by their tag and type (the prefix
// without its two size bits).
enum class HidItem : u8 {
    Input = 0x80,
    Collection = 0xA0,
    UsagePage = 0x04,
    LogicalMaximum = 0x24,
    ReportSize = 0x74,
    ReportId = 0x84,
    ReportCount = 0x94,
    Usage = 0x08,
};
constexpr u8 HidItemSizeBits = 0x03;
constexpr u32 HidInputConstant = 0x01;
constexpr u32 HidInputRelative = 0x04;
// Usages, as the usage page in the high half and the usage in the low one.
constexpr u32 ButtonUsagePage = 0x09;
constexpr u32 UsageX = 0x0001'0030;
constexpr u32 UsageY = 0x0001'0031;
constexpr u32 UsageWheel = 0x0001'0038;
// A usage names its page in its upper half, as the ones above do.
constexpr u32 UsagePageShift = 16;
// The buttons' bits in a report.
constexpr i32 LeftButton = 0x01;
constexpr i32 RightButton = 0x02;

// The USB interfaces and endpoints that a pointer reports on, and the requests that set it up.
constexpr u8 HidInterfaceClass = 3;
constexpr u8 KeyboardInterfaceProtocol = 1;
constexpr u8 EndpointDirectionIn = 0x80;
constexpr u8 EndpointTypeBits = 0x03;
constexpr u8 InterruptEndpoint = 0x03;
constexpr u8 StandardToHostFromDevice = 0x80;
constexpr u8 StandardToHostFromInterface = 0x81;
constexpr u8 ClassToInterface = 0x21;
constexpr u8 GetDescriptorRequest = 0x06;
constexpr u8 SetIdleRequest = 0x0A;
constexpr u32 ControlTimeoutMs = 1000;
// The HID descriptor: at least 9 bytes, with the report descriptor's length at offset 7.
constexpr u8 HidDescriptorMinimumLength = 9;
constexpr usize HidReportLengthOffset = 7;
// Every descriptor starts with its length and its type.
constexpr usize DescriptorHeaderSize = 2;

// A GET_DESCRIPTOR request's value: the descriptor's type in its upper byte, the first of the type (index 0).
constexpr u16 DescriptorRequestValue(UsbDescriptorType type)
{
    return u16(u16(type) << 8);
}

// Where a USB pointer's report keeps a field: its bit offset and size, and whether it counts from the last report.
struct ReportField {
    u32 offset = 0;
    u32 size = 0;
    bool relative = false;
    i32 maximum = 0;
    bool Present() const { return size != 0; }
};

struct ReportLayout {
    u8 reportId = 0;  // 0 when the device sends one kind of report, without an id.
    ReportField buttons;
    ReportField x;
    ReportField y;
    ReportField wheel;
};

// Walks the HID report descriptor for the first input report with X and Y: where its buttons, axes and wheel lie.
Result<ReportLayout> ReadReportLayout(Bytes descriptor)
{
    ByteReader in(descriptor);
    ReportLayout layout;
    u32 usagePage = 0;
    u32 reportSize = 0;
    u32 reportCount = 0;
    i32 logicalMaximum = 0;
    u32 offset = 0;
    u8 reportId = 0;
    std::vector<u32> usages;
    while (!in.AtEnd()) {
        const u8 prefix = TRY(in.Read<u8>());
        const u32 size = prefix & HidItemSizeBits ? 1u << ((prefix & HidItemSizeBits) - 1) : 0;
        const Bytes data = TRY(in.Take(size));
        u32 value = 0;
        for (usize i = 0; i < data.size(); ++i)
            value |= u32(data[i]) << (8 * i);
        const i32 signedValue = size == 0 ? 0 : i32(value << (32 - 8 * size)) >> (32 - 8 * size);
        switch (static_cast<HidItem>(prefix & ~HidItemSizeBits)) {
        case HidItem::UsagePage:
            usagePage = value;
            break;
        case HidItem::LogicalMaximum:
            logicalMaximum = signedValue;
            break;
        case HidItem::ReportSize:
            reportSize = value;
            break;
        case HidItem::ReportCount:
            reportCount = value;
            break;
        case HidItem::ReportId:
            if (layout.x.Present())
                return layout;
            reportId = u8(value);
            offset = 0;
            break;
        case HidItem::Usage:
            usages.push_back(usagePage << UsagePageShift | value);
            break;
        case HidItem::Collection:
            usages.clear();
            break;
        case HidItem::Input: {
            const bool constant = value & HidInputConstant;
            const bool relative = value & HidInputRelative;
            for (u32 field = 0; field < reportCount; ++field) {
                const ReportField at{offset + field * reportSize, reportSize, relative, logicalMaximum};
                const u32 usage = usages.empty() ? 0 : usages[std::min<usize>(field, usages.size() - 1)];
                if (constant)
                    continue;
                if (usagePage == ButtonUsagePage && field == 0 && !layout.buttons.Present())
                    layout.buttons = {offset, reportSize * reportCount};
                else if (usage == UsageX)
                    layout.x = at;
                else if (usage == UsageY)
                    layout.y = at;
                else if (usage == UsageWheel)
                    layout.wheel = at;
            }
            offset += reportSize * reportCount;
            usages.clear();
            layout.reportId = reportId;
            break;
        }
        default:
            break;
        }
    }
    if (!layout.x.Present() || !layout.y.Present())
        return Error(EFI_UNSUPPORTED);
    return layout;
}

i32 FieldValue(Bytes report, const ReportField& field)
{
    u32 value = 0;
    for (u32 bit = 0; bit < field.size && bit < 32; ++bit) {
        const u32 at = field.offset + bit;
        if (at / 8 < report.size() && (report[at / 8] >> (at % 8) & 1))
            value |= 1u << bit;
    }
    if (field.relative && field.size > 0 && field.size < 32 && (value >> (field.size - 1) & 1))
        return i32(value | ~0u << field.size);
    return i32(value);
}

struct UsbPointer {
    EfiUsbIoProtocol* io;
    u8 endpoint;
    u16 packetSize;
    u8 interval;
    ReportLayout layout;
};

// What the devices reported since the last tick.
struct DeviceInput {
    bool absolute = false;
    u64 absoluteX = 0;  // Within 0 to absoluteRange.
    u64 absoluteY = 0;
    u64 absoluteRangeX = 0;
    u64 absoluteRangeY = 0;
    i32 dx = 0;
    i32 dy = 0;
    i32 dz = 0;
    bool left = false;
    bool right = false;
    // A press and its release can both come between two ticks: presses are counted, not only the last state.
    u32 leftPresses = 0;
    u32 rightPresses = 0;
    bool any = false;
};

class PointerService {
public:
    MousePointerProtocol protocol;

    // Starting: the devices are opened and the timer runs.
    EFI_STATUS Start(u32 minX, u32 minY, u32 maxX, u32 maxY)
    {
        area_ = {minX, minY, std::max(minX, maxX), std::max(minY, maxY)};
        x_ = std::clamp(x_, area_[MinX], area_[MaxX]);
        y_ = std::clamp(y_, area_[MinY], area_[MaxY]);
        if (timer_)
            return EFI_SUCCESS;
        FindDevices();
        TRY(BootServices().CreateEvent(EventType::Timer | EventType::NotifySignal, Tpl::Callback, OnTimer, this,
                                       &timer_));
        return BootServices().SetTimer(timer_, TimerType::Periodic, u64(DrawPeriod));
    }

    void Stop()
    {
        const TplGuard guard;
        EraseSprite();
        ForgetLink();
        if (timer_)
            BootServices().CloseEvent(timer_);
        timer_ = nullptr;
        for (const UsbPointer& usb : usbPointers_)
            usb.io->UsbAsyncInterruptTransfer(usb.io, usb.endpoint, false, 0, 0, nullptr, nullptr);
        usbPointers_.clear();
        events_.clear();
    }

    EFI_STATUS Link(PointerScreenLink* link)
    {
        if (!link)
            return EFI_INVALID_PARAMETER;
        const TplGuard guard;
        EraseSprite();
        ForgetLink();
        link_ = link;
        display_ = FindDisplay();
        link->x = &x_;
        link->y = &y_;
        link->sprite = visible_ ? sprite_.data() : nullptr;
        link->spriteWidth = SpriteWidth;
        link->spriteHeight = SpriteHeight;
        link->timer = timer_;
        DrawSprite();
        return EFI_SUCCESS;
    }

    void SetVisible(bool visible)
    {
        const TplGuard guard;
        if (visible == visible_)
            return;
        if (!visible)
            EraseSprite();
        visible_ = visible;
        if (link_)
            link_->sprite = visible_ ? sprite_.data() : nullptr;
        DrawSprite();
    }

    void Redraw()
    {
        const TplGuard guard;
        EraseSprite();
        DrawSprite();
    }

    void MoveTo(u32 x, u32 y)
    {
        const TplGuard guard;
        MoveSprite(x, y);
    }

    void Position(u32* x, u32* y, u32* z) const
    {
        if (x)
            *x = x_;
        if (y)
            *y = y_;
        if (z)
            *z = wheel_;
    }

    PointerEvent TakeEvent()
    {
        const TplGuard guard;
        if (!events_.empty()) {
            const PointerEvent event = events_.front();
            events_.erase(events_.begin());
            return event;
        }
        if (dragMoved_) {
            dragMoved_ = false;
            return PointerEvent::Dragging;
        }
        return PointerEvent::None;
    }

    void PollNow()
    {
        const TplGuard guard;
        Poll();
    }

    void SetHideUntilMoved(bool hide) { hideUntilMoved_ = hide; }

    static EFI_STATUS EFIAPI OnUsbReport(void* data, usize length, void* context, u32 status);

    PointerService()
    {
        for (i32 row = 0; row < SpriteHeight; ++row) {
            for (i32 column = 0; column < SpriteWidth; ++column) {
                const char c = Arrow[usize(row)][column];
                sprite_[usize(row * SpriteWidth + column)] = c == 'X' ? 0x000000 : c == 'W' ? 0xFFFFFF : KeyColour;
            }
        }
    }

private:
    // The notify functions of the timer and of the USB transfers never run in the middle of these.
    struct TplGuard {
        TplGuard() : old(BootServices().RaiseTpl(Tpl::Notify)) {}
        ~TplGuard() { BootServices().RestoreTpl(old); }
        Tpl old;
    };

    void FindDevices()
    {
        const auto handles = HandlesWith<EfiUsbIoProtocol>();
        for (const EfiHandle handle : handles) {
            if (auto* io = FindProtocol<EfiUsbIoProtocol>(handle))
                AddUsbPointer(*io);
        }
        BoardLog("pointer: %d USB pointers among %d USB interfaces", usbPointers_.size(), handles.size());
    }

    void AddUsbPointer(EfiUsbIoProtocol& io)
    {
        EfiUsbInterfaceDescriptor interface{};
        if (Failed(io.UsbGetInterfaceDescriptor(&io, &interface)) || interface.interfaceClass != HidInterfaceClass ||
            interface.interfaceProtocol == KeyboardInterfaceProtocol)  // Keyboards have their own driver.
            return;
        std::optional<EfiUsbEndpointDescriptor> in;
        for (u8 index = 0; index < interface.numEndpoints && !in; ++index) {
            EfiUsbEndpointDescriptor endpoint{};
            if (Succeeded(io.UsbGetEndpointDescriptor(&io, index, &endpoint)) &&
                (endpoint.endpointAddress & EndpointDirectionIn) &&
                (endpoint.attributes & EndpointTypeBits) == InterruptEndpoint)
                in = endpoint;
        }
        if (!in)
            return;
        const auto length = ReportDescriptorLength(io, interface.interfaceNumber);
        if (!length) {
            BoardLog("pointer: USB interface %d has no HID descriptor", interface.interfaceNumber);
            return;
        }
        std::array<u8, 1024> descriptor{};
        const usize size = std::min<usize>(*length, descriptor.size());
        EfiUsbDeviceRequest request{.requestType = StandardToHostFromInterface,
                                    .request = GetDescriptorRequest,
                                    .value = DescriptorRequestValue(UsbDescriptorType::Report),
                                    .index = interface.interfaceNumber,
                                    .length = u16(size)};
        u32 status = 0;
        if (const EFI_STATUS read = io.UsbControlTransfer(&io, &request, UsbDataDirection::DataIn, ControlTimeoutMs,
                                                          descriptor.data(), size, &status);
            Failed(read)) {
            BoardLog("pointer: USB interface %d gives no report descriptor: %r", interface.interfaceNumber, read);
            return;
        }
        auto layout = ReadReportLayout(Bytes(descriptor).first(size));
        if (!layout) {
            BoardLog("pointer: USB interface %d reports no pointer", interface.interfaceNumber);
            return;
        }
        // Reports only when something changes.
        EfiUsbDeviceRequest idle{
            .requestType = ClassToInterface, .request = SetIdleRequest, .index = interface.interfaceNumber};
        io.UsbControlTransfer(&io, &idle, UsbDataDirection::NoData, ControlTimeoutMs, nullptr, 0, &status);
        usbPointers_.push_back({&io, in->endpointAddress, in->maxPacketSize, std::max<u8>(in->interval, 1), *layout});
        UsbPointer& usb = usbPointers_.back();
        if (Failed(
                io.UsbAsyncInterruptTransfer(&io, usb.endpoint, true, usb.interval, usb.packetSize, OnUsbReport, &usb)))
            usbPointers_.pop_back();
    }

    // The length of the interface's report descriptor, from the HID descriptor behind the interface in the
    // configuration: a device stalls a request for more than it has.
    static std::optional<usize> ReportDescriptorLength(EfiUsbIoProtocol& io, u8 interfaceNumber)
    {
        EfiUsbConfigDescriptor config{};
        if (Failed(io.UsbGetConfigDescriptor(&io, &config)))
            return std::nullopt;
        std::array<u8, 512> bytes{};
        const usize size = std::min<usize>(config.totalLength, bytes.size());
        EfiUsbDeviceRequest request{.requestType = StandardToHostFromDevice,
                                    .request = GetDescriptorRequest,
                                    .value = DescriptorRequestValue(UsbDescriptorType::Configuration),
                                    .length = u16(size)};
        u32 status = 0;
        if (Failed(io.UsbControlTransfer(&io, &request, UsbDataDirection::DataIn, ControlTimeoutMs, bytes.data(), size,
                                         &status)))
            return std::nullopt;
        ByteReader in(Bytes(bytes).first(size));
        bool ours = false;
        while (in.Remaining() >= DescriptorHeaderSize) {
            const usize start = in.Position();
            const u8 length = in.Read<u8>().value_or(0);
            const u8 type = in.Read<u8>().value_or(0);
            if (length < DescriptorHeaderSize)
                return std::nullopt;
            if (type == u8(UsbDescriptorType::Interface))
                ours = in.Read<u8>().value_or(0xFF) == interfaceNumber;
            else if (type == u8(UsbDescriptorType::Hid) && ours && length >= HidDescriptorMinimumLength &&
                     Succeeded(in.Seek(start + HidReportLengthOffset)))
                return in.Read<u16>().value_or(0);
            if (Failed(in.Seek(start + length)))
                return std::nullopt;
        }
        return std::nullopt;
    }

    EfiGraphicsOutputProtocol* FindDisplay() const
    {
        for (const EfiHandle handle : HandlesWith<EfiGraphicsOutputProtocol>()) {
            if (FindProtocol<EfiDevicePath>(handle))
                return FindProtocol<EfiGraphicsOutputProtocol>(handle);
        }
        return nullptr;
    }

    void ForgetLink()
    {
        if (!link_)
            return;
        link_->x = nullptr;
        link_->y = nullptr;
        link_->sprite = nullptr;
        link_->spriteWidth = 0;
        link_->spriteHeight = 0;
        link_->timer = nullptr;
        link_ = nullptr;
        drawn_.reset();
    }

    static void EFIAPI OnTimer(EfiEvent, void* context) { static_cast<PointerService*>(context)->Tick(); }

    void Tick()
    {
        const TplGuard guard;
        Poll();
        if (link_ && link_->paused != 1)
            DrawSprite();
    }

    // Reads every device and moves the pointer: only here, and from the main flow's own calls, does the position
    // change, so that the compositor always draws the sprite where the service last drew it.
    void Poll()
    {
        DeviceInput input = pendingUsb_;
        pendingUsb_ = {.left = pendingUsb_.left, .right = pendingUsb_.right};
        for (const EfiHandle handle : HandlesWith<EfiSimplePointerProtocol>()) {
            auto* mouse = FindProtocol<EfiSimplePointerProtocol>(handle);
            EfiSimplePointerState state{};
            if (mouse && Succeeded(mouse->GetState(mouse, &state))) {
                input.dx += state.relativeMovementX;
                input.dy += state.relativeMovementY;
                input.dz += state.relativeMovementZ;
                input.leftPresses += state.leftButton && !leftDown_;
                input.rightPresses += state.rightButton && !rightDown_;
                input.left = state.leftButton;
                input.right = state.rightButton;
                input.any = true;
            }
        }
        for (const EfiHandle handle : HandlesWith<EfiAbsolutePointerProtocol>()) {
            auto* tablet = FindProtocol<EfiAbsolutePointerProtocol>(handle);
            EfiAbsolutePointerState state{};
            if (tablet && tablet->mode && Succeeded(tablet->GetState(tablet, &state))) {
                const EfiAbsolutePointerMode& mode = *tablet->mode;
                input.absolute = true;
                input.absoluteX = state.currentX - std::min(state.currentX, mode.absoluteMinX);
                input.absoluteY = state.currentY - std::min(state.currentY, mode.absoluteMinY);
                input.absoluteRangeX = mode.absoluteMaxX - mode.absoluteMinX;
                input.absoluteRangeY = mode.absoluteMaxY - mode.absoluteMinY;
                input.left = Has(state.activeButtons, AbsolutePointerButtons::TouchActive);
                input.right = Has(state.activeButtons, AbsolutePointerButtons::AltActive);
                input.leftPresses += input.left && !leftDown_;
                input.rightPresses += input.right && !rightDown_;
                input.any = true;
            }
        }
        ++ticks_;
        if (!input.any)
            return;
        u32 x = x_;
        u32 y = y_;
        const auto scale = [](u64 value, u64 range, u32 low, u32 high) {
            return range == 0 ? low : u32(low + (std::min<u64>(value, range) * (high - low) + range / 2) / range);
        };
        if (input.absolute) {
            x = scale(input.absoluteX, input.absoluteRangeX, area_[MinX], area_[MaxX]);
            y = scale(input.absoluteY, input.absoluteRangeY, area_[MinY], area_[MaxY]);
        }
        x = u32(std::clamp<i64>(i64{x} + input.dx, area_[MinX], area_[MaxX]));
        y = u32(std::clamp<i64>(i64{y} + input.dy, area_[MinY], area_[MaxY]));
        const bool moved = x != x_ || y != y_;
        if (moved && hideUntilMoved_) {
            hideUntilMoved_ = false;
            SetVisible(true);
        }
        if (moved)
            MoveSprite(x, y);
        Buttons(input, moved);
        if (input.dz != 0) {
            wheel_ += u32(input.dz);
            Queue(input.dz > 0 ? PointerEvent::WheelUp : PointerEvent::WheelDown);
        }
    }

    void Buttons(const DeviceInput& input, bool moved)
    {
        for (u32 press = 0; press < input.leftPresses; ++press) {
            const bool near = std::max(x_, clickX_) - std::min(x_, clickX_) <= DoubleClickDistance &&
                              std::max(y_, clickY_) - std::min(y_, clickY_) <= DoubleClickDistance;
            if (clicked_ && ticks_ - clickTick_ <= DoubleClickTicks && near) {
                Queue(PointerEvent::DoubleClick);
                clicked_ = false;
            } else {
                Queue(PointerEvent::Click);
                clicked_ = true;
                clickTick_ = ticks_;
                clickX_ = x_;
                clickY_ = y_;
            }
            dragged_ = false;
        }
        if (input.leftPresses == 0 && input.left && moved) {
            dragged_ = true;
            dragMoved_ = true;
        } else if (!input.left && (leftDown_ || input.leftPresses > 0) && dragged_) {
            Queue(PointerEvent::Released);
            dragged_ = false;
        }
        for (u32 press = 0; press < input.rightPresses; ++press)
            Queue(PointerEvent::RightClick);
        leftDown_ = input.left;
        rightDown_ = input.right;
    }

    void Queue(PointerEvent event)
    {
        // A loop that does not read for a while loses the oldest events, never the newest.
        if (events_.size() >= QueuedEvents)
            events_.erase(events_.begin());
        events_.push_back(event);
    }

    void MoveSprite(u32 x, u32 y)
    {
        const u32 newX = std::clamp(x, area_[MinX], area_[MaxX]);
        const u32 newY = std::clamp(y, area_[MinY], area_[MaxY]);
        if (newX == x_ && newY == y_)
            return;
        const bool drawing = link_ && link_->paused != 1;
        if (drawing)
            EraseSprite();
        x_ = newX;
        y_ = newY;
        if (drawing)
            DrawSprite();
    }

    struct Placement {
        Box screen;  // On the virtual screen...
        Box view;    // ... and where that lies on the display.
        u32 panX;
        u32 panY;
    };

    // The sprite's rectangle at the current position, cut to the virtual screen and to the part that the display
    // shows.
    std::optional<Placement> Place() const
    {
        if (!link_ || !link_->screenCopy || !display_ || !display_->mode || !display_->mode->info)
            return std::nullopt;
        const u32 panX = link_->panX ? *link_->panX : 0;
        const u32 panY = link_->panY ? *link_->panY : 0;
        const Box virtualScreen{0, 0, i32(area_[MaxX] + 1), i32(area_[MaxY] + 1)};
        const Box shown{i32(panX), i32(panY), i32(display_->mode->info->horizontalResolution),
                        i32(display_->mode->info->verticalResolution)};
        const Box screen = Box{i32(x_), i32(y_), SpriteWidth, SpriteHeight}.Intersect(virtualScreen).Intersect(shown);
        if (screen.Empty())
            return std::nullopt;
        return Placement{screen, {screen.x - i32(panX), screen.y - i32(panY), screen.width, screen.height}, panX, panY};
    }

    u32 ScreenWidth() const { return area_[MaxX] + 1; }

    void DrawSprite()
    {
        if (!visible_ || hideUntilMoved_)
            return;
        const auto at = Place();
        if (!at)
            return;
        std::array<u32, SpriteWidth * SpriteHeight> pixels{};
        for (i32 row = 0; row < at->screen.height; ++row) {
            for (i32 column = 0; column < at->screen.width; ++column) {
                const i32 sx = at->screen.x + column;
                const i32 sy = at->screen.y + row;
                const u32 sprite = sprite_[usize((sy - i32(y_)) * SpriteWidth + (sx - i32(x_)))];
                pixels[usize(row * SpriteWidth + column)] =
                    sprite == KeyColour ? link_->screenCopy[usize(sy) * ScreenWidth() + usize(sx)] : sprite;
            }
        }
        display_->Blt(display_, reinterpret_cast<EfiGraphicsOutputBltPixel*>(pixels.data()),
                      BltOperation::BufferToVideo, 0, 0, usize(at->view.x), usize(at->view.y), usize(at->view.width),
                      usize(at->view.height), SpriteWidth * sizeof(u32));
        drawn_ = at;
    }

    // Puts back what the screen copy says lies under the sprite where it was drawn last. After the view panned the
    // compositor has sent the whole view, sprite and all, so there is nothing to put back.
    void EraseSprite()
    {
        if (!drawn_ || !link_ || !link_->screenCopy || !display_)
            return;
        const Placement was = *drawn_;
        drawn_.reset();
        if ((link_->panX && *link_->panX != was.panX) || (link_->panY && *link_->panY != was.panY))
            return;
        display_->Blt(display_, reinterpret_cast<EfiGraphicsOutputBltPixel*>(link_->screenCopy),
                      BltOperation::BufferToVideo, usize(was.screen.x), usize(was.screen.y), usize(was.view.x),
                      usize(was.view.y), usize(was.view.width), usize(was.view.height), ScreenWidth() * sizeof(u32));
    }

    // The pointer's range, its last pixels included: the smaller screen's until the setup starts the service.
    std::array<u32, 4> area_{0, 0, 1023, 767};
    u32 x_ = 0;
    u32 y_ = 0;
    u32 wheel_ = 0;
    bool visible_ = true;
    bool hideUntilMoved_ = false;
    EfiEvent timer_ = nullptr;
    PointerScreenLink* link_ = nullptr;
    EfiGraphicsOutputProtocol* display_ = nullptr;
    std::optional<Placement> drawn_;
    std::array<u32, SpriteWidth * SpriteHeight> sprite_{};
    std::vector<UsbPointer> usbPointers_;
    DeviceInput pendingUsb_;
    std::vector<PointerEvent> events_;
    u32 ticks_ = 0;
    bool leftDown_ = false;
    bool rightDown_ = false;
    bool dragged_ = false;
    bool dragMoved_ = false;
    bool clicked_ = false;
    u32 clickTick_ = 0;
    u32 clickX_ = 0;
    u32 clickY_ = 0;
};

constinit PointerService* service = nullptr;

EFI_STATUS EFIAPI PointerService::OnUsbReport(void* data, usize length, void* context, u32 status)
{
    const auto* usb = static_cast<const UsbPointer*>(context);
    if (status != 0 || !data || !usb)
        return EFI_SUCCESS;
    Bytes report(static_cast<const u8*>(data), length);
    if (usb->layout.reportId != 0) {
        if (report.empty() || report[0] != usb->layout.reportId)
            return EFI_SUCCESS;
        report = report.subspan(1);
    }
    const ReportLayout& layout = usb->layout;
    DeviceInput& input = service->pendingUsb_;
    const i32 buttons = FieldValue(report, layout.buttons);
    input.leftPresses += (buttons & LeftButton) && !input.left;
    input.rightPresses += (buttons & RightButton) && !input.right;
    input.left = buttons & LeftButton;
    input.right = buttons & RightButton;
    input.any = true;
    if (layout.x.relative) {
        input.dx += FieldValue(report, layout.x);
        input.dy += FieldValue(report, layout.y);
    } else {
        input.absolute = true;
        input.absoluteX = u64(FieldValue(report, layout.x));
        input.absoluteY = u64(FieldValue(report, layout.y));
        input.absoluteRangeX = u64(std::max(layout.x.maximum, 1));
        input.absoluteRangeY = u64(std::max(layout.y.maximum, 1));
    }
    if (layout.wheel.Present())
        input.dz += FieldValue(report, {layout.wheel.offset, layout.wheel.size, true});
    return EFI_SUCCESS;
}

EFI_STATUS EFIAPI Unused(MousePointerProtocol*)
{
    return EFI_UNSUPPORTED;
}

EFI_STATUS EFIAPI Poll(MousePointerProtocol*, usize, usize)
{
    service->PollNow();
    return EFI_SUCCESS;
}

EFI_STATUS EFIAPI SetArea(MousePointerProtocol*, u32 minX, u32 minY, u32 maxX, u32 maxY)
{
    return service->Start(minX, minY, maxX, maxY);
}

EFI_STATUS EFIAPI Redraw(MousePointerProtocol*)
{
    service->Redraw();
    return EFI_SUCCESS;
}

EFI_STATUS EFIAPI Hide(MousePointerProtocol*)
{
    service->SetVisible(false);
    return EFI_SUCCESS;
}

EFI_STATUS EFIAPI Show(MousePointerProtocol*)
{
    service->SetVisible(true);
    return EFI_SUCCESS;
}

EFI_STATUS EFIAPI GetPosition(MousePointerProtocol*, u32* x, u32* y, u32* z)
{
    service->Position(x, y, z);
    return EFI_SUCCESS;
}

EFI_STATUS EFIAPI MoveTo(MousePointerProtocol*, u32 x, u32 y)
{
    service->MoveTo(x, y);
    return EFI_SUCCESS;
}

EFI_STATUS EFIAPI GetEvent(MousePointerProtocol*, PointerEvent* event)
{
    if (!event)
        return EFI_INVALID_PARAMETER;
    *event = service->TakeEvent();
    return EFI_SUCCESS;
}

EFI_STATUS EFIAPI Stop(MousePointerProtocol*)
{
    service->Stop();
    return EFI_SUCCESS;
}

EFI_STATUS EFIAPI SetHideUntilMoved(MousePointerProtocol*, bool hide)
{
    service->SetHideUntilMoved(hide);
    return EFI_SUCCESS;
}

EFI_STATUS EFIAPI LinkScreen(MousePointerProtocol*, PointerScreenLink* link)
{
    return service->Link(link);
}

}  // namespace

EFI_STATUS InstallMousePointer()
{
    // Lives as long as the machine runs: the driver keeps the interface. One installed by an earlier boot of the
    // same process is gone with that boot's firmware.
    ForgetLeftByEarlierLoad(service);
    service = new (std::nothrow) PointerService();
    if (!service)
        return EFI_OUT_OF_RESOURCES;
    service->protocol = {
        .reserved0 = Unused,
        .Poll = Poll,
        .SetArea = SetArea,
        .Redraw = Redraw,
        .Hide = Hide,
        .Show = Show,
        .GetPosition = GetPosition,
        .MoveTo = MoveTo,
        .reserved8 = Unused,
        .GetEvent = GetEvent,
        .reserved10 = Unused,
        .reserved11 = Unused,
        .Stop = Stop,
        .reserved13 = Unused,
        .reserved14 = Unused,
        .reserved15 = Unused,
        .SetHideUntilMoved = SetHideUntilMoved,
        .reserved17 = Unused,
        .reserved18 = Unused,
        .LinkScreen = LinkScreen,
    };
    return StatusOf(InstallProtocol(service->protocol));
}
