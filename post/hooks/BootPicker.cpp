#include "post/hooks/BootPicker.h"

#include <algorithm>

#include "core/support/Event.h"
#include "core/support/Firmware.h"
#include "core/support/Format.h"
#include "core/support/HiiStrings.h"
#include "core/support/Protocols.h"
#include "post/PostScreen.h"
#include "post/TextShadowScreen.h"
#include "render/GraphicsContext.h"
#include "render/Pointer.h"
#include "render/layout/ThemeImages.h"
#include "render/text/Fonts.h"
#include "render/text/TextRendering.h"
#include "strings/BoardHooks.h"
#include "uefi/SimpleTextOut.h"
#include "uefi/TimerArch.h"
#include "ui/ActionObject.h"
#include "ui/dialogs/ModalLoop.h"

namespace {

constexpr u32 BackgroundColour = 0x1D1D1D;
constexpr u32 TextColour = 0xF5F5F5;
constexpr u16 PickerFont = 18;
constexpr Rect TitleRect{70, 135, 500, 50};
constexpr i32 NamesTop = 486;
constexpr i32 NamesHeight = 50;
// The countdown stands in the lower right corner: at 610, 680 of a 1024 x 768 screen, and as far from the corner on
// a larger one, rather than in its middle.
constexpr i32 CountdownWidth = 1024 - 610;
constexpr i32 CountdownFromBottom = 768 - 680;
constexpr i32 CountdownHeight = 35;
constexpr i32 ArrowBottom = 476;
constexpr u16 LeftClickTicks = 5;
constexpr u16 RightClickTicks = 3;
constexpr u32 LeftPressedAlpha = 127;
constexpr u32 RightPressedAlpha = 178;
constexpr u32 FadeClicks = 10;

// Text of the picker, drawn onto a copy of the background under it.
void DrawLineOnto(Layer& layer, const Layer& background, StringView text, bool centred)
{
    Surface pixels = layer.Pixels();
    GetBufferRect(background.Pixels(), layer.x, layer.y, pixels);
    const auto line = RenderStringImage(text, PickerFont, PickerFont, KeyColour, TextColour);
    if (!line)
        return;
    const i32 x = centred ? (pixels.width - line->Width()) / 2 : 0;
    const i32 y = std::max(0, (pixels.height - line->pixels.Height()) / 2);
    BlendBufferRect(line->pixels.View(), true, pixels, x, y);
}

Result<std::unique_ptr<Layer>> MakeLayer(i32 x, i32 y, PixelImage pixels)
{
    std::unique_ptr<Layer> layer;
    TRY(CreateLayer(layer));
    layer->x = x;
    layer->y = y;
    layer->callback = LayerCallback::ClearDirtyAfterBlit;
    layer->SetPixels(std::move(pixels));
    return layer;
}

// A layer of a theme image, not yet queued; nothing when the image is missing.
std::unique_ptr<Layer> CreateImageLayerByGuid(const Guid& file)
{
    auto image = LoadImageByGuid(file);
    if (!image)
        return nullptr;
    const bool alpha = image->hasAlpha;
    auto layer = MakeLayer(0, 0, std::move(image->pixels));
    if (!layer)
        return nullptr;
    (*layer)->composition.perPixelAlpha = alpha;
    (*layer)->composition.keyEnabled = !alpha;
    return *std::move(layer);
}

// The picker's own screen: the text console at 40 rows of 128 columns when it has them, a graphics context of the
// display's own size, its background and fonts.
struct PickerScreen {
    std::unique_ptr<Layer> background;
    bool open = false;

    PickerScreen()
    {
        SetTextSize(SetupTextSize.rows, SetupTextSize.columns);
        ClearLogoScreen();
        if (EfiSimpleTextOutputProtocol* out = SystemTable().conOut) {
            out->Reset(out, false);
            bool found = false;
            for (i32 mode = 0; out->mode && mode < out->mode->maxMode && !found; ++mode) {
                usize columns = 0;
                usize rows = 0;
                if (Succeeded(out->QueryMode(out, static_cast<usize>(mode), &columns, &rows)) &&
                    columns == SetupTextSize.columns && rows == SetupTextSize.rows)
                    found = Succeeded(out->SetMode(out, static_cast<usize>(mode)));
            }
            if (!found) {
                SetTextSize(StandardTextSize.rows, StandardTextSize.columns);
                out->SetMode(out, 0);
            }
            ClearTextScreen(u8{PlainTextAttribute});
        }
        if (Failed(CreateGraphicsContext(GraphicsContext::Shape::DisplaySize)))
            return;
        if (auto* timer = FindProtocol<EfiTimerArchProtocol>())
            timer->SetTimerPeriod(timer, FastTimerTick);
        GraphicsContext& graphics = *Graphics();
        // Without its pixels the background stays empty, and the picker still works.
        if (auto pixels = PixelImage::Allocate(graphics.width, graphics.height, BackgroundColour)) {
            if (const auto image = LoadImageByGuid(PickerBackground))
                BlendBufferRect(image->pixels.View(), image->hasAlpha, pixels->View(), 0, 0);
            if (auto layer = MakeLayer(0, 0, *std::move(pixels))) {
                background = *std::move(layer);
                background->composition.keyEnabled = false;
                QueueLayer(*background);
                graphics.backgroundLayer = background.get();
            }
        }
        LoadFonts();
        StartPointer();
        LinkMousePosition(graphics.pointerLink);
        open = true;
    }

    ~PickerScreen()
    {
        if (open) {
            StopPointer();
            background.reset();
            FreeGraphicsContext();
            FreeFonts();
        }
        ClearLogoScreen();
    }
};

constinit PickerScreen* pickerScreen = nullptr;
constinit const BootPickerWindow* activePicker = nullptr;

const Layer* PickerBackgroundLayer()
{
    return pickerScreen ? pickerScreen->background.get() : nullptr;
}

void Mark(Layer* layer)
{
    if (!layer)
        return;
    layer->dirty = true;
    QueueLayer(*layer);
}

}  // namespace

const BootPickerWindow* ActiveBootPicker()
{
    return activePicker;
}

BootPickerWindow::BootPickerWindow(std::span<const PickerDevice> devices, u8 seconds, u8 defaultIndex)
    : chosen(defaultIndex), focus(defaultIndex), secondsLeft_(seconds), secondsShown_(seconds)
{
    for (const PickerDevice& device : devices)
        places_.push_back({device.kind, device.name, nullptr});
    countdown_ = seconds != 0;
}

BootPickerWindow::~BootPickerWindow() = default;

i32 BootPickerWindow::LeftMargin() const
{
    const GraphicsContext* graphics = Graphics();
    const i32 width = graphics ? graphics->width : 0;
    return (width - ColumnWidth * Visible()) / 2;
}

EFI_STATUS BootPickerWindow::Initialize()
{
    for (usize kind = 0; kind < icons_.size(); ++kind)
        if (auto image = LoadImageByGuid(PickerIcons[kind]))
            icons_[kind] = {std::move(image->pixels), image->hasAlpha};
    focus = chosen;
    if (chosen >= VisiblePlaces) {
        lastVisible = chosen;
        firstVisible = static_cast<u16>(chosen - (VisiblePlaces - 1));
    } else {
        firstVisible = 0;
        lastVisible = VisiblePlaces - 1;
    }
    arrows_ = Count() > VisiblePlaces;
    return EFI_SUCCESS;
}

void BootPickerWindow::ScrollToFocus()
{
    if (focus > lastVisible) {
        lastVisible = focus;
        firstVisible = static_cast<u16>(focus - (VisiblePlaces - 1));
    } else if (focus < firstVisible) {
        firstVisible = focus;
        lastVisible = static_cast<u16>(focus + (VisiblePlaces - 1));
    }
}

void BootPickerWindow::CountdownSecond()
{
    const u8 left = secondsLeft_.load();
    if (left > 0)
        secondsLeft_.store(static_cast<u8>(left - 1));
}

void BootPickerWindow::StartCountdown()
{
    if (!countdown_)
        return;
    auto timer = StartTimerEvent(TimerType::Periodic, Seconds(1), [this] { CountdownSecond(); }, Tpl::Notify);
    if (timer)
        countdownTimer_ = *std::move(timer);
    else
        countdown_ = false;  // A countdown that cannot count would never end.
}

void BootPickerWindow::StopCountdown()
{
    countdown_ = false;
    countdownTimer_.Close();
}

EFI_STATUS BootPickerWindow::Draw()
{
    Mark(pickerScreen ? pickerScreen->background.get() : nullptr);
    const i32 margin = LeftMargin();
    if (!focusFrame_)
        focusFrame_ = CreateImageLayerByGuid(PickerFocusFrame);
    if (focusFrame_) {
        focusFrame_->x = margin + ColumnWidth * (focus - firstVisible);
        focusFrame_->y = IconTop;
        Mark(focusFrame_.get());
    }
    for (u16 i = 0; i < Count(); ++i) {
        Place& place = places_[i];
        if (!place.icon) {
            // A failed copy leaves the place without an icon.
            const Icon& icon = icons_[place.kind < icons_.size() ? place.kind : 0];
            if (auto pixels = PixelImage::CopyOf(icon.pixels.View()); pixels && !icon.pixels.Empty()) {
                if (auto layer = MakeLayer(0, IconTop, *std::move(pixels))) {
                    place.icon = *std::move(layer);
                    place.icon->composition.perPixelAlpha = icon.hasAlpha;
                    place.icon->composition.keyEnabled = !icon.hasAlpha;
                }
            }
        }
        if (place.icon && i >= firstVisible && i <= lastVisible) {
            place.icon->x = margin + ColumnWidth * (i - firstVisible);
            place.icon->y = IconTop;
            Mark(place.icon.get());
        }
    }
    DrawNames();
    DrawTitle();
    if (arrows_)
        ShowArrows();
    if (countdown_ || countdownLine_)
        DrawCountdown();
    return EFI_SUCCESS;
}

EFI_STATUS BootPickerWindow::DrawNames()
{
    const Layer* background = PickerBackgroundLayer();
    const GraphicsContext* graphics = Graphics();
    if (!background || !graphics)
        return EFI_NOT_READY;
    if (!names_)
        names_ = TRY(MakeLayer(0, NamesTop, TRY(PixelImage::Allocate(graphics->width, NamesHeight))));
    Surface strip = names_->Pixels();
    GetBufferRect(background->Pixels(), names_->x, names_->y, strip);
    const i32 margin = LeftMargin();
    for (u16 i = firstVisible; i <= lastVisible && i < Count(); ++i) {
        const auto line = RenderStringImage(places_[i].name, PickerFont, PickerFont, KeyColour, TextColour);
        if (!line)
            continue;
        const i32 column = i - firstVisible;
        BlendBufferRect(line->pixels.View(), true, strip,
                        margin + ColumnWidth * column + (ColumnWidth - line->Width()) / 2, 0);
    }
    Mark(names_.get());
    return EFI_SUCCESS;
}

EFI_STATUS BootPickerWindow::DrawTitle()
{
    const Layer* background = PickerBackgroundLayer();
    if (!background)
        return EFI_NOT_READY;
    if (!title_) {
        title_ = TRY(MakeLayer(TitleRect.x, TitleRect.y, TRY(PixelImage::Allocate(TitleRect.width, TitleRect.height))));
        DrawLineOnto(*title_, *background, LoadHiiString(Str::PickerTitle), false);
    }
    Mark(title_.get());
    return EFI_SUCCESS;
}

EFI_STATUS BootPickerWindow::DrawCountdown()
{
    const Layer* background = PickerBackgroundLayer();
    const GraphicsContext* graphics = Graphics();
    if (!background || !graphics || graphics->width < CountdownWidth || graphics->height < CountdownFromBottom)
        return EFI_NOT_READY;
    if (!countdownLine_)
        countdownLine_ = TRY(MakeLayer(graphics->width - CountdownWidth, graphics->height - CountdownFromBottom,
                                       TRY(PixelImage::Allocate(CountdownWidth, CountdownHeight))));
    // A stopped countdown promises no boot: its line is cleared.
    String text;
    if (countdown_)
        text = secondsShown_ > 0 ? FormatString(LoadHiiString(Str::PickerCountdown), secondsShown_)
                                 : LoadHiiString(Str::PickerBootingNow);
    DrawLineOnto(*countdownLine_, *background, text, false);
    Mark(countdownLine_.get());
    return EFI_SUCCESS;
}

void BootPickerWindow::ShowArrows()
{
    if (!leftArrow_) {
        leftArrow_ = CreateImageLayerByGuid(PickerLeftArrow);
        leftArrowPressed_ = CreateImageLayerByGuid(PickerLeftArrowPressed);
        rightArrow_ = CreateImageLayerByGuid(PickerRightArrow);
        rightArrowPressed_ = CreateImageLayerByGuid(PickerRightArrowPressed);
    }
    const i32 margin = LeftMargin();
    const i32 top = ArrowBottom - (leftArrow_ ? leftArrow_->Height() : 0);
    for (Layer* arrow : {leftArrow_.get(), leftArrowPressed_.get()}) {
        if (arrow) {
            arrow->x = (margin - arrow->Width()) / 2;
            arrow->y = top;
        }
    }
    for (Layer* arrow : {rightArrow_.get(), rightArrowPressed_.get()}) {
        if (arrow) {
            arrow->x = (margin - arrow->Width()) / 2 + margin + ColumnWidth * Visible();
            arrow->y = top;
        }
    }
    if (firstVisible > 0)
        Mark(leftHover_ && leftArrowPressed_ ? leftArrowPressed_.get() : leftArrow_.get());
    if (lastVisible < Count() - 1)
        Mark(rightHover_ && rightArrowPressed_ ? rightArrowPressed_.get() : rightArrow_.get());
}

EFI_STATUS BootPickerWindow::HandleAction(ActionObject& action)
{
    if (action.IsTicks()) {
        if (countdown_) {
            const u8 left = secondsLeft_.load();
            if (left == 0 && bootingNowShown_) {
                StopCountdown();
                return EFI_ABORTED;  // The chosen index is still the default, which boots.
            }
            if (left != secondsShown_) {
                secondsShown_ = left;
                bootingNowShown_ = left == 0;
                return EFI_SUCCESS;
            }
        }
        const auto fade = [](u16& clicks, Layer* pressed) {
            if (pressed) {
                // Out over ten clicks, a tenth of 255 each.
                pressed->composition.alpha = clicks >= FadeClicks ? 0 : (FadeClicks - clicks) * 2550 / 100;
                pressed->dirty = true;
            }
            --clicks;
        };
        if (leftClicks_ != 0) {
            fade(leftClicks_, leftArrowPressed_.get());
            return EFI_SUCCESS;
        }
        if (rightClicks_ != 0) {
            fade(rightClicks_, rightArrowPressed_.get());
            return EFI_SUCCESS;
        }
        return EFI_UNSUPPORTED;
    }
    if (action.IsKey()) {
        switch (MapKeyToAction(action.key)) {
        case ActionCode::Escape:
            StopCountdown();
            return EFI_ABORTED;
        case ActionCode::Enter:
            chosen = focus;
            StopCountdown();
            return EFI_ABORTED;
        case ActionCode::Left:
            if (focus > 0)
                --focus;
            break;
        case ActionCode::Right:
            if (focus + 1 < Count())
                ++focus;
            break;
        case ActionCode::Home:
            focus = 0;
            break;
        case ActionCode::End:
            focus = static_cast<u16>(Count() - 1);
            break;
        default:
            break;
        }
        // Any key stops the countdown for good.
        ScrollToFocus();
        StopCountdown();
        return EFI_SUCCESS;
    }
    if (action.IsPointer())
        return HandlePointer(action);
    return EFI_UNSUPPORTED;
}

EFI_STATUS BootPickerWindow::HandlePointer(ActionObject& action)
{
    const ActionCode code = MapPointerToAction(action.pointer);
    if (code == ActionCode::Escape) {
        StopCountdown();
        return EFI_ABORTED;
    }
    const i64 px = action.pointer.x;
    const i64 py = action.pointer.y;
    const bool click = code == ActionCode::Click;
    if (arrows_) {
        for (Layer* pressed : {leftArrowPressed_.get(), rightArrowPressed_.get()})
            if (pressed)
                pressed->composition.alphaEnabled = false;
        if (rightArrow_ && rightArrow_->Bounds().Contains(px, py)) {
            rightHover_ = true;
            if (click) {
                if (rightArrowPressed_) {
                    rightArrowPressed_->composition.alphaEnabled = true;
                    rightArrowPressed_->composition.alpha = RightPressedAlpha;
                }
                rightClicks_ = RightClickTicks;
                if (focus + 1 < Count()) {
                    ++focus;
                    ScrollToFocus();
                }
            }
            StopCountdown();
            return EFI_SUCCESS;
        }
        if (leftArrow_ && leftArrow_->Bounds().Contains(px, py)) {
            leftHover_ = true;
            if (click) {
                if (leftArrowPressed_) {
                    leftArrowPressed_->composition.alphaEnabled = true;
                    leftArrowPressed_->composition.alpha = LeftPressedAlpha;
                }
                leftClicks_ = LeftClickTicks;
                if (focus > 0) {
                    --focus;
                    ScrollToFocus();
                }
            }
            StopCountdown();
            return EFI_SUCCESS;
        }
        if (leftHover_ || rightHover_) {
            leftHover_ = rightHover_ = false;
            StopCountdown();
            return EFI_SUCCESS;
        }
    }
    for (u16 i = firstVisible; i <= lastVisible && i < Count(); ++i) {
        const Layer* icon = places_[i].icon.get();
        if (!icon || !icon->Bounds().Contains(px, py))
            continue;
        focus = i;
        StopCountdown();
        if (click) {
            chosen = i;
            return EFI_ABORTED;
        }
        return EFI_SUCCESS;
    }
    return EFI_UNSUPPORTED;
}

u16 RunBootPicker(std::span<const PickerDevice> devices, u8 seconds, u8 defaultIndex)
{
    const u16 none = static_cast<u16>(devices.size());
    if (devices.empty())
        return none;
    PickerScreen screen;
    if (!screen.open)
        return none;
    pickerScreen = &screen;
    u16 result = none;
    {
        auto window =
            TryMake<BootPickerWindow>(devices, seconds, std::min<u8>(defaultIndex, static_cast<u8>(none - 1)));
        if (window && Succeeded((*window)->Initialize())) {
            BootPickerWindow& picker = **window;
            picker.StartCountdown();
            activePicker = &picker;
            RunModalLoop({.window = picker, .done = [] { return false; }});
            activePicker = nullptr;
            picker.StopCountdown();
            result = picker.chosen;
        }
    }
    pickerScreen = nullptr;
    return result;
}
