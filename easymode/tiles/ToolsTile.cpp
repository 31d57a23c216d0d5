// The tools tile: a "Tools" panel whose icons slide one place to the left every few seconds, so that every tool
// passes through it in turn, and that opens the tools grid: a full-screen translucent popup with one button per tool
// on a small grid, reached by the arrows or the pointer. Choosing a button starts the tool; Esc closes the grid.
#include <algorithm>
#include <span>

#include "ActionCode.h"
#include "ToolProtocols.h"
#include "core/forms/CallbackContext.h"
#include "core/support/HiiStrings.h"
#include "core/support/Protocols.h"
#include "easymode/EasyModePage.h"
#include "easymode/EasyTiles.h"
#include "easymode/TileDrawing.h"
#include "render/GraphicsContext.h"
#include "render/layout/ThemeImages.h"
#include "render/text/TextRendering.h"
#include "strings/EasyTiles.h"
#include "strings/FirmwareUpdate.h"
#include "tools/fans/FanTuning.h"
#include "ui/ActionObject.h"
#include "ui/dialogs/ModalLoop.h"
#include "update/disk/DiskUpdate.h"
#include "update/internet/InternetUpdate.h"

namespace {

// One registered tool: its two icons, its name and what starts it.
struct ToolEntry {
    Guid normalIcon;
    Guid focusedIcon;
    StringId name;
    void (*action)();
    LoadedImage normal;
    LoadedImage focused;
};

void RunDovraFlash()
{
    static_cast<void>(RunDiskUpdate(false));
}

void RunSkelvFlash()
{
    // The update reads and writes the working copy of "Setup" while it runs.
    const DriverCallFlag access(DriverCalls().callbackAllowed);
    static_cast<void>(RunInternetUpdate(OwnStrings(), true));
}

void RunSystemBrowserTool()
{
    if (const SystemBrowserToolProtocol* tool = FindProtocol<SystemBrowserToolProtocol>())
        static_cast<void>(tool->RunSystemBrowser());
}

void RunFanTuningTool()
{
    static_cast<void>(RunFanTuningPage());
}

// The tools in the panel's order, with their icons in the small and the wide layout.
struct ToolRegistration {
    StringId name;
    std::array<Guid, 2> small;
    std::array<Guid, 2> wide;
    void (*action)();
};
constexpr std::array<ToolRegistration, 4> ToolEntryList{{
    {Str::DovraFlash,
     {Theme1024::ToolDovraFlash, Theme1024::ToolDovraFlashFocused},
     {Theme1920::ToolDovraFlash, Theme1920::ToolDovraFlashFocused},
     RunDovraFlash},
    {Str::SkelvFlashTool,
     {Theme1024::ToolSkelvFlash, Theme1024::ToolSkelvFlashFocused},
     {Theme1920::ToolSkelvFlash, Theme1920::ToolSkelvFlashFocused},
     RunSkelvFlash},
    {Str::SystemBrowserTool,
     {Theme1024::ToolSystemBrowser, Theme1024::ToolSystemBrowserFocused},
     {Theme1920::ToolSystemBrowser, Theme1920::ToolSystemBrowserFocused},
     RunSystemBrowserTool},
    {Str::FanTuningTool,
     {Theme1024::ToolFanTuning, Theme1024::ToolFanTuningFocused},
     {Theme1920::ToolFanTuning, Theme1920::ToolFanTuningFocused},
     RunFanTuningTool},
}};

// The grid's shape by the number of tools: columns and rows; the cells fill the rows in order.
struct GridShape {
    u16 columns;
    u16 rows;
};
constexpr std::array<GridShape, 13> ToolsGridShapes{
    {{1, 1}, {1, 1}, {2, 1}, {3, 1}, {2, 2}, {3, 2}, {3, 2}, {3, 3}, {3, 3}, {3, 3}, {4, 3}, {4, 3}, {4, 3}}};

GridShape ShapeFor(usize count)
{
    if (count < ToolsGridShapes.size())
        return ToolsGridShapes[count];
    // More tools than the table knows: four columns, as many rows as they need.
    return {4, static_cast<u16>((count + 3) / 4)};
}

// The grid's panel in one colour each time, normal, highlighted and pressed, with orange text.
constexpr SkinColours PanelLook(u32 colour)
{
    return {.outline = colour,
            .innerOutline = colour,
            .fill = colour,
            .gradientMiddle = colour,
            .gradientEnd = colour,
            .text = 0xFF781E};
}

SkinColourSet PanelColours()
{
    return {PanelLook(0x1D1D1D), PanelLook(0x574008), PanelLook(0x1E1E1E)};
}

constexpr u32 GridColour = 0x1D1D1D;
constexpr u32 NameColour = 0x948975;
constexpr u32 FocusedNameColour = 0xEBE0CE;
// A tool's button is its icon over its name, with half a line between them and this much room below.
constexpr i32 NameRoom = 6;
constexpr i32 FrameCornerRadius = 4;
// PaintPart's percent of an icon drawn whole.
constexpr i32 FullPercent = 100;

// The grid: a translucent full-screen panel with a button per tool, and a frame around the selected one.
class ToolsGridPopup : public SkinnedButton {
public:
    explicit ToolsGridPopup(std::span<ToolEntry> entries) : entries_(entries) {}
    // The grid kept no copy of the screen under it: the page's background is composed again, and the page's own
    // layers over it when the tile refreshes the page right after.
    ~ToolsGridPopup() override
    {
        if (GraphicsContext* context = Graphics(); context && context->backgroundLayer)
            context->backgroundLayer->dirty = true;
    }

    EFI_STATUS Initialize(const SetupControlRecord* record) override
    {
        TRY(SkinnedButton::Initialize(record));
        const EasyPageLayout& layout = GetEasyPageLayout();
        const u16 screenWidth = static_cast<u16>(layout.size == EasyLayoutSize::Wide ? 1920 : 1024);
        const u16 screenHeight = static_cast<u16>(layout.size == EasyLayoutSize::Wide ? 1080 : 768);
        SetDimensions(screenWidth, screenHeight);
        SetPosition(0, 0);
        style = SkinStyle::FlatBoxes | SkinStyle::Translucent;
        const u16 t = layout.toolsGridBackdropTranslucency;
        alpha = static_cast<u16>(t < 100 ? (100 - t) * 255 / 100 : 0);
        SetColors(PanelColours());
        TRY(SetImageMode(1, SkinGradient::Box));
        shape_ = ShapeFor(entries_.size());
        cellWidth_ = static_cast<u16>(screenWidth / (shape_.columns + 1));
        cellHeight_ = static_cast<u16>(screenHeight / (shape_.rows + 1));
        font_ = layout.toolsGridLabelFont;
        return EFI_SUCCESS;
    }

    EFI_STATUS Draw() override
    {
        // Its look never changes: it is painted once over the screen as it was, and only shown again after that.
        if (GetLayer())
            drawn = true;
        TRY(SkinnedButton::Draw());
        if (buttons_.empty())
            BuildButtons();
        for (usize index = 0; index < buttons_.size(); ++index) {
            buttons_[index]->SetState(~ButtonState::Highlighted,
                                      index == selected_ ? ButtonState::Highlighted : ButtonState::None);
            static_cast<void>(buttons_[index]->Draw());
        }
        if (frame_ && selected_ < buttons_.size()) {
            const ButtonControl& chosen = *buttons_[selected_];
            frame_->x = chosen.x - (frame_->Width() - chosen.width) / 2;
            frame_->y = chosen.y - (frame_->Height() - chosen.height) / 2;
            frame_->dirty = true;
            MoveLayerToTop(*frame_);
        }
        return EFI_SUCCESS;
    }

    EFI_STATUS HandleAction(ActionObject& action) override
    {
        if (action.kind == ActionKind::Ticks)
            return EFI_UNSUPPORTED;
        // Mapped before a tool can open its own screens on the shared action object.
        const ActionCode code = action.Code();
        bool handled = false;
        for (usize index = 0; index < buttons_.size(); ++index) {
            ButtonControl& button = *buttons_[index];
            if (button.HandleAction(action) != EFI_SUCCESS)
                continue;
            handled = true;
            selected_ = static_cast<u16>(index);
            if (button.pressedMark) {
                // The tool runs its own screens and comes back here. Nothing composes the grid's face while the
                // tool covers it, so its screen's worth of pixels is held packed meanwhile.
                const bool packed = PackFace();
                entries_[index].action();
                if (packed && !UnpackFace())
                    return EFI_ABORTED;  // Without its face the grid cannot be shown again: it closes.
                return EFI_SUCCESS;
            }
        }
        if (handled)
            return EFI_SUCCESS;
        if (code == ActionCode::Escape && (action.IsKey() || action.kind == ActionKind::Pointer))
            return EFI_ABORTED;
        if (!action.IsKey())
            return EFI_UNSUPPORTED;
        u16 column = static_cast<u16>(selected_ % shape_.columns);
        u16 row = static_cast<u16>(selected_ / shape_.columns);
        switch (code) {
        case ActionCode::Left:
            column = column == 0 ? 0 : column - 1;
            break;
        case ActionCode::Right:
            column = column + 1 < shape_.columns ? column + 1 : column;
            break;
        case ActionCode::Up:
            row = row == 0 ? 0 : row - 1;
            break;
        case ActionCode::Down:
            row = row + 1 < shape_.rows ? row + 1 : row;
            break;
        default:
            column = 0;
            row = 0;
            break;
        }
        const usize aimed = usize{row} * shape_.columns + column;
        if (aimed >= entries_.size() || aimed == selected_)
            return EFI_UNSUPPORTED;
        selected_ = static_cast<u16>(aimed);
        return EFI_SUCCESS;
    }

    EFI_STATUS SetFocus(bool on) override
    {
        SkinnedButton::SetFocus(on);
        return EFI_SUCCESS;
    }

    u16 Selected() const { return selected_; }

protected:
    // Over the screen as the display shows it when the grid is first drawn; no copy of it is kept, since the
    // page's own layers put it back.
    void PaintUnderneath(Surface pixels) const override
    {
        if (const GraphicsContext* context = Graphics())
            GetBufferRect(context->screenCopy.View(), x, y, pixels);
    }
    bool KeepsScreenUnder() const override { return false; }

    const ButtonControl* Button(usize index) const { return index < buttons_.size() ? buttons_[index].get() : nullptr; }

private:
    // A run of alike pixels of the face.
    struct FaceRun {
        u32 pixel;
        u32 count;
    };

    // The face is the page blended almost away under the grid's one colour: it is mostly long runs of alike
    // pixels. Packed only when that holds it in less than half its room, and only while no flush is to compose it.
    bool PackFace()
    {
        if (!layer_ || layer_->dirty || layer_->OwnPixels().Empty())
            return false;
        const std::span<const u32> pixels = layer_->OwnPixels().Pixels();
        usize runs = 0;
        for (usize i = 0; i < pixels.size(); ++i)
            runs += i == 0 || pixels[i] != pixels[i - 1] ? 1 : 0;
        if (runs * sizeof(FaceRun) >= pixels.size_bytes() / 2)
            return false;
        auto packed = PoolArray<FaceRun>::AllocateUninitialized(runs);
        if (!packed)
            return false;
        usize run = 0;
        for (usize i = 0; i < pixels.size(); ++i) {
            if (i != 0 && pixels[i] == pixels[i - 1]) {
                ++(*packed)[run - 1].count;
                continue;
            }
            (*packed)[run++] = {pixels[i], 1};
        }
        faceWidth_ = layer_->Width();
        faceHeight_ = layer_->Height();
        packedFace_ = *std::move(packed);
        layer_->SetPixels({});
        return true;
    }

    // The face as it was packed; false when its pixels cannot be had again.
    bool UnpackFace()
    {
        PoolArray<FaceRun> packed = std::move(packedFace_);
        if (!layer_)
            return false;
        auto face = PixelImage::Allocate(faceWidth_, faceHeight_, 0);
        if (!face)
            return false;
        u32* to = face->Pixels().data();
        for (const FaceRun& run : packed)
            to = std::fill_n(to, run.count, run.pixel);
        layer_->SetPixels(*std::move(face));
        return true;
    }

    // Each tool's button: its icon over its name, in a normal and a highlighted look; a button whose images cannot be
    // had ends the building there.
    void BuildButtons()
    {
        i32 widestName = 0;
        for (usize index = 0; index < entries_.size(); ++index) {
            ToolEntry& entry = entries_[index];
            const String name = entry.name != NoString ? LoadHiiString(entry.name) : String();
            const i32 textWidth = GetStringPixelWidth(name, font_.width, font_.height);
            widestName = std::max(widestName, textWidth);
            const i32 iconWidth = entry.normal.pixels.Width();
            const i32 iconHeight = entry.normal.pixels.Height();
            const i32 bw = std::max(iconWidth, textWidth);
            const i32 bh = iconHeight + font_.height / 2 + font_.height + NameRoom;
            auto button = CreateButton([](ButtonControl& pressed, ActionObject&) { pressed.pressedMark = true; }, 0, 0);
            if (!button || Failed((*button)->SetImage(ButtonImageMode::TwoStatesSized, static_cast<u16>(bw),
                                                      static_cast<u16>(bh))))
                return;
            // On the grid's own colour, which its translucent backdrop all but shows: the icon's soft edges need
            // something to blend onto.
            for (usize look = 0; look < 2; ++look) {
                PixelImage& image = (*button)->StateImage(look);
                image.Fill(GridColour);
                Surface face = image.View();
                const LoadedImage& icon = look == 0 ? entry.normal : entry.focused;
                if (!icon.pixels.Empty())
                    BlendBufferRect(icon.pixels.View(), icon.hasAlpha, face, (bw - icon.pixels.Width()) / 2, 0);
                if (auto text = RenderStringImage(name, font_.width, font_.height, GridColour,
                                                  look == 0 ? NameColour : FocusedNameColour))
                    PutBufferRect(text->pixels.View(), face, (bw - text->Width()) / 2, iconHeight + font_.height / 2);
            }
            const u16 column = static_cast<u16>(index % shape_.columns);
            const u16 row = static_cast<u16>(index / shape_.columns);
            (*button)->SetPosition(static_cast<u16>((column + 1) * cellWidth_ - bw / 2),
                                   static_cast<u16>((row + 1) * cellHeight_ - bh / 2));
            buttons_.push_back(*std::move(button));
        }
        if (buttons_.empty())
            return;
        // The frame around the selected button, a little larger than the widest name and the first button.
        const i32 frameWidth = widestName + widestName / 6;
        const i32 frameHeight = buttons_[0]->height + buttons_[0]->height / 10;
        if (Failed(CreateOverlayLayer(frame_, LayerCallback::ClearDirtyAfterBlit, 0, 0, static_cast<u16>(frameWidth),
                                      static_cast<u16>(frameHeight))))
            return;
        DrawStyledBox({.outline = FocusedNameColour}, FrameCornerRadius, BoxStyle::RoundedOutline, frame_->Pixels());
    }

    std::span<ToolEntry> entries_;
    GridShape shape_{1, 1};
    u16 cellWidth_ = 0;
    u16 cellHeight_ = 0;
    FontSize font_;
    u16 selected_ = 0;
    std::vector<std::unique_ptr<ButtonControl>> buttons_;
    std::unique_ptr<Layer> frame_;
    PoolArray<FaceRun> packedFace_;
    i32 faceWidth_ = 0;
    i32 faceHeight_ = 0;
};

struct ToolsMetrics {
    Guid icon;
    ScreenPoint title;
    FontSize titleFont;
    u16 titleBand;
};
constexpr std::array<ToolsMetrics, 2> Metrics{{
    {.icon = Theme1024::EasyToolsIcon, .title = {34, 4}, .titleFont = {16, 16}, .titleBand = 25},
    {.icon = Theme1920::EasyToolsIcon, .title = {54, 8}, .titleFont = {26, 26}, .titleBand = 40},
}};

constexpr u16 SlideSteps = 9;
constexpr u16 SlidePause = 200;  // Ticks between two slides.

class EasyToolsTile : public EasyPanelTile {
public:
    EFI_STATUS Initialize(const SetupControlRecord* record) override
    {
        TRY(EasyTile::Initialize(record));
        const ToolsMetrics& metrics = layout->Pick(Metrics);
        TRY(SetupTilePanel(panel, Rectangle(),
                           {.style = SkinStyle::Text,
                            .alignment = SkinTextAlign::AtTextX | SkinTextAlign::AtTextY,
                            .title = Str::ToolsTitle,
                            .titlePosition = metrics.title,
                            .titleFont = metrics.titleFont}));
        LoadPanelIcon(metrics.icon);
        panel->paintOver = [this](Surface pixels) { Paint(pixels); };
        entries_.clear();
        for (const ToolRegistration& tool : ToolEntryList) {
            const std::array<Guid, 2>& icons = layout->size == EasyLayoutSize::Wide ? tool.wide : tool.small;
            // A missing icon leaves the tool its name in the grid.
            entries_.push_back({.normalIcon = icons[0],
                                .focusedIcon = icons[1],
                                .name = tool.name,
                                .action = tool.action,
                                .normal = LoadImageByGuid(icons[0]).value_or(LoadedImage{}),
                                .focused = LoadImageByGuid(icons[1]).value_or(LoadedImage{})});
        }
        if (entries_.empty())
            return EFI_OUT_OF_RESOURCES;
        ComputeSlots();
        countdown_ = SlidePause;
        tickHook = [this] { return Tick(); };
        refreshHook = [this] { static_cast<void>(InvalidateTilePanel()); };
        return EFI_SUCCESS;
    }

    EFI_STATUS Draw() override { return panel ? panel->Draw() : EFI_SUCCESS; }

    EFI_STATUS HandleAction(ActionObject& action) override
    {
        TRY(EasyPanelTile::HandleAction(action));
        if (panel->clicked && !entries_.empty()) {
            classFlag = ControlExpanded;
            RunToolsGrid();
            classFlag = 0;
            RefreshEasyPage();
        }
        return EFI_SUCCESS;
    }

    // Runs the grid's modal loop; EFI_ABORTED once it was closed.
    EFI_STATUS RunToolsGrid()
    {
        auto popup = TryMake<ToolsGridPopup>(std::span<ToolEntry>(entries_));
        if (!popup || Failed((*popup)->Initialize(nullptr)))
            return EFI_OUT_OF_RESOURCES;
        TRY(RunModalLoop({.window = **popup, .done = [] { return false; }}));
        return EFI_ABORTED;
    }

private:
    void ComputeSlots()
    {
        const i32 w = entries_[0].normal.pixels.Width();
        visible_ = 0;
        if (w <= 0 || w > width)
            return;
        const u16 most = std::max<u16>(layout->toolsMaxVisibleIcons, 1);
        visible_ = 1;
        while (visible_ < most && (visible_ + 1) * w <= width)
            ++visible_;
        gap_ = static_cast<u16>((width - visible_ * w) / (visible_ + 1));
    }

    // While another tile's popup is open the slide waits where it is.
    bool PopupOpen() const
    {
        const EasyModePage* page = EasyPage();
        if (!page)
            return false;
        for (const auto& tile : page->Tiles())
            if (tile && tile->classFlag == ControlExpanded)
                return true;
        return false;
    }

    EFI_STATUS Tick()
    {
        if (!sliding_) {
            if (--countdown_ == 0) {
                countdown_ = SlidePause;
                sliding_ = true;
            }
            return EFI_UNSUPPORTED;
        }
        if (PopupOpen())
            return EFI_UNSUPPORTED;
        // Two frames of the slide each tick.
        for (int frame = 0; frame < 2 && step_ < SlideSteps; ++frame, ++step_) {
            static_cast<void>(InvalidateTilePanel());
            static_cast<void>(panel->Draw());
            if (Layer* layer = panel->GetLayer())
                FlushSingleLayer(*layer);
        }
        if (step_ < SlideSteps)
            return EFI_UNSUPPORTED;
        first_ = static_cast<u16>((first_ + 1) % entries_.size());
        sliding_ = false;
        step_ = 0;
        static_cast<void>(InvalidateTilePanel());
        return EFI_SUCCESS;
    }

    const LoadedImage& ImageOf(usize index) const
    {
        const ToolEntry& entry = entries_[index % entries_.size()];
        const bool lit = panel->Has(SkinState::Highlighted) || focus;
        return lit ? entry.focused : entry.normal;
    }

    // A part of an icon, columns [from, from + count), blended at (x, y) with its alpha scaled to percent.
    static void PaintPart(Surface pixels, const LoadedImage& icon, i32 from, i32 count, i32 x, i32 y, u32 percent)
    {
        if (icon.pixels.Empty() || count <= 0)
            return;
        auto part = PixelImage::Allocate(count, icon.pixels.Height());
        if (!part)
            return;
        GetBufferRect(icon.pixels.View(), from, 0, part->View());
        if (icon.hasAlpha && percent < FullPercent)
            for (u32& pixel : part->Pixels())
                pixel = (pixel & ColourMask) | ((AlphaOf(pixel) * percent / FullPercent) << 24);
        BlendBufferRect(part->View(), icon.hasAlpha, pixels, x, y);
    }

    void Paint(Surface pixels) const
    {
        const ToolsMetrics& metrics = layout->Pick(Metrics);
        DrawPanelIcon(pixels, PanelIconX, PanelIconY);
        DrawTwoToneLine(pixels, TitleLineInset, metrics.titleBand, width - 2 * TitleLineInset, TitleSeparatorColours);
        if (visible_ == 0)
            return;
        const i32 iconY = layout->toolsIconRowOffset;
        const i32 w = entries_[first_].normal.pixels.Width();
        if (!sliding_ || step_ == 0) {
            for (u16 k = 0; k < visible_; ++k) {
                const LoadedImage& icon = ImageOf(first_ + k);
                PaintPart(pixels, icon, 0, icon.pixels.Width(), gap_ + k * (w + gap_), iconY, FullPercent);
            }
            return;
        }
        // One frame of the slide: the leftmost icon leaves and fades, the others move left, the next comes in.
        const i32 s = step_;
        const i32 p = (w + gap_) / (SlideSteps + 1);
        const i32 fade = FullPercent / SlideSteps;
        for (u16 k = 0; k <= visible_; ++k) {
            const LoadedImage& icon = ImageOf(first_ + k);
            const i32 iw = icon.pixels.Width();
            if (k == 0) {
                const i32 d = (SlideSteps - s) * p;
                const u32 percent = static_cast<u32>(std::max(0, FullPercent - fade * s));
                if (iw >= d)
                    PaintPart(pixels, icon, iw - d, d, 0, iconY, percent);
                else
                    PaintPart(pixels, icon, 0, iw, d - iw, iconY, percent);
            } else if (k < visible_) {
                PaintPart(pixels, icon, 0, iw, k * gap_ + (k - 1) * w + (SlideSteps - s) * p, iconY, FullPercent);
            } else {
                const i32 count = std::min(iw, (s + 1) * p);
                PaintPart(pixels, icon, 0, count, width + (SlideSteps - s) * p - w - gap_ - 1, iconY,
                          static_cast<u32>(std::min(i32{FullPercent}, fade * s)));
            }
        }
    }

    std::vector<ToolEntry> entries_;
    u16 visible_ = 0;
    u16 first_ = 0;
    u16 gap_ = 0;
    u16 countdown_ = SlidePause;
    u16 step_ = 0;
    bool sliding_ = false;
};

}  // namespace

EFI_STATUS ConstructEasyToolsTile(std::unique_ptr<EasyTile>& tile, u16 code)
{
    return ConstructTile<EasyToolsTile, TileCode::Tools>(tile, code);
}
