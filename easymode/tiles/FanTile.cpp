// The fan tile: the speeds of the CPU fan and of a system fan in RPM, and under them the CPU fan's mode, a button
// with the mode's icon, a four-step gauge and its name, which steps to the next mode when clicked or on Enter. The
// mode is read from the working copy of "Setup" at every draw, so that the tile and the setup pages always agree.
#include "ActionCode.h"
#include "core/support/Format.h"
#include "core/support/Protocols.h"
#include "easymode/BoardSettings.h"
#include "easymode/EasyTiles.h"
#include "easymode/TileDrawing.h"
#include "platform/FanInfo.h"
#include "render/GraphicsContext.h"
#include "render/layout/ThemeImages.h"
#include "render/text/TextMeasure.h"
#include "strings/EasyTiles.h"
#include "ui/ActionObject.h"

namespace {

// The fans listed: the CPU fan, whose mode the button shows, and the fan of header 5.
constexpr std::array<u8, 2> ListedFans{0, 5};
// The settings block of each hardware fan in "Setup": fan 0 first, fan 5 second, then fans 1 to 4.
constexpr std::array<u8, 6> FanBlockOf{0, 2, 3, 4, 5, 1};

constexpr u8 NoMode = 255;
struct FanMode {
    StringId name;
    u8 gaugeSteps;  // Quarters of the gauge.
    u8 icon;        // Of FanMetrics::icons.
};
constexpr std::array<FanMode, 5> FanModes{{
    {Str::FanTileModeCustomize, 2, 1},
    {Str::FanTileModeSilent, 1, 0},
    {Str::FanTileModeStandard, 2, 1},
    {Str::FanTileModePerformance, 3, 2},
    {Str::FanTileModeFullSpeed, 4, 3},
}};

struct FanMetrics {
    Guid panelIcon;
    Guid gaugeFill;
    Guid gaugeBackground;
    std::array<std::array<Guid, 2>, 4> icons;  // Silent, standard, performance, full speed: normal, highlighted.
    u16 nameX;
    FontSize smallFont;  // Names, "RPM" and "N/A".
    FontSize digitFont;
    FontSize titleFont;
    ScreenPoint panelTitle;
    u16 titleBand;
    FontSize buttonSize;
    u16 buttonX;
    u16 buttonBottom;
    ScreenPoint pictureOffset;
    u16 iconWidth;
    u16 pictureHeight;
    FontSize modeFont;
};
constexpr std::array<FanMetrics, 2> Metrics{{
    {.panelIcon = Theme1024::EasyFanIcon,
     .gaugeFill = Theme1024::EasyFanGaugeFill,
     .gaugeBackground = Theme1024::EasyFanGauge,
     .icons = {{{Theme1024::EasyFanSilent, Theme1024::EasyFanSilentFocused},
                {Theme1024::EasyFanStandard, Theme1024::EasyFanStandardFocused},
                {Theme1024::EasyFanPerformance, Theme1024::EasyFanPerformanceFocused},
                {Theme1024::EasyFanFullSpeed, Theme1024::EasyFanFullSpeedFocused}}},
     .nameX = 13,
     .smallFont = {16, 16},
     .digitFont = {24, 24},
     .titleFont = {16, 16},
     .panelTitle = {34, 4},
     .titleBand = 25,
     .buttonSize = {230, 48},
     .buttonX = 2,
     .buttonBottom = 3,
     .pictureOffset = {4, 4},
     .iconWidth = 40,
     .pictureHeight = 40,
     .modeFont = {17, 17}},
    {.panelIcon = Theme1920::EasyFanIcon,
     .gaugeFill = Theme1920::EasyFanGaugeFill,
     .gaugeBackground = Theme1920::EasyFanGauge,
     .icons = {{{Theme1920::EasyFanSilent, Theme1920::EasyFanSilentFocused},
                {Theme1920::EasyFanStandard, Theme1920::EasyFanStandardFocused},
                {Theme1920::EasyFanPerformance, Theme1920::EasyFanPerformanceFocused},
                {Theme1920::EasyFanFullSpeed, Theme1920::EasyFanFullSpeedFocused}}},
     .nameX = 23,
     .smallFont = {24, 24},
     .digitFont = {38, 38},
     .titleFont = {26, 26},
     .panelTitle = {54, 8},
     .titleBand = 40,
     .buttonSize = {438, 80},
     .buttonX = 3,
     .buttonBottom = 5,
     .pictureOffset = {0, 0},
     .iconWidth = 80,
     .pictureHeight = 80,
     .modeFont = {30, 30}},
}};

constexpr u32 TextColour = 0xFAFAFA;
constexpr u32 GreyColour = 0x787878;
constexpr u32 TitleColour = CopperText;
// A mode's name is set no smaller than this to fit its button.
constexpr u16 MinimumModeFont = 11;

// The CPU fan's mode in the working copy; NoMode when "Setup" cannot be read.
u8 ReadCpuFanMode()
{
    const auto settings = ReadSetupSettings();
    const usize at = offsetof(SetupVariable, fans) + FanBlockOf[ListedFans[0]] * sizeof(FanSettings);
    if (!settings || settings->size() <= at)
        return NoMode;
    return (*settings)[at];
}

class EasyFanTile : public EasyPanelTile {
public:
    EFI_STATUS Initialize(const SetupControlRecord* record) override
    {
        TRY(EasyTile::Initialize(record));
        const FanMetrics& metrics = layout->Pick(Metrics);
        TRY(SetupTilePanel(panel, Rectangle(),
                           {.style = SkinStyle::Text,
                            .alignment = SkinTextAlign::AtTextX | SkinTextAlign::AtTextY,
                            .title = Str::FanStatus,
                            .titlePosition = metrics.panelTitle,
                            .titleFont = metrics.titleFont}));
        LoadPanelIcon(metrics.panelIcon);
        panel->paintOver = [this](Surface pixels) { Paint(pixels); };

        rowGap_ = (height - (2 * metrics.digitFont.height + 24) - metrics.titleFont.height - metrics.pictureHeight -
                   metrics.titleBand) /
                  6;
        firstRowY_ = metrics.titleBand + 6;
        titleTop_ = firstRowY_ + rowGap_ + 2 * (rowGap_ + metrics.digitFont.height + 6);

        for (usize mode = 0; mode < icons_.size(); ++mode)
            for (usize look = 0; look < 2; ++look)
                icons_[mode][look] = LoadImageByGuid(metrics.icons[mode][look]).value_or(LoadedImage{});
        gaugeFill_ = LoadImageByGuid(metrics.gaugeFill).value_or(LoadedImage{});
        gauge_ = LoadImageByGuid(metrics.gaugeBackground).value_or(LoadedImage{});

        // A mode button that could not be made whole is left out: Enter still steps the mode.
        if (Failed(BuildModeButton()))
            button_.reset();
        // The speeds are read again about once a second.
        slowHook = [this] { return InvalidateTilePanel(); };
        // The mode's name too: the language may have changed.
        refreshHook = [this] {
            static_cast<void>(InvalidateTilePanel());
            Relabel();
        };
        return EFI_SUCCESS;
    }

    EFI_STATUS Draw() override
    {
        if (!panel)
            return EFI_SUCCESS;
        if (const u8 mode = ReadCpuFanMode(); mode != shown_) {
            shown_ = mode;
            Relabel();
        }
        TRY(panel->Draw());
        return button_ ? button_->Draw() : EFI_SUCCESS;
    }

    EFI_STATUS HandleAction(ActionObject& action) override
    {
        const EFI_STATUS panelStatus = EasyPanelTile::HandleAction(action);
        if (button_ && button_->HandleAction(action) == EFI_SUCCESS) {
            if (button_->pressedMark)
                Step();
            return EFI_SUCCESS;
        }
        if (focus && action.IsKey() && action.Code() == ActionCode::Enter) {
            Step();
            if (button_)
                button_->SetState(ButtonState::All, ButtonState::Highlighted);
            return EFI_SUCCESS;
        }
        return panelStatus;
    }

    EFI_STATUS SetFocus(bool on) override
    {
        TRY(EasyPanelTile::SetFocus(on));
        if (!button_)
            return EFI_SUCCESS;
        if (!on)
            button_->SetState(~ButtonState::Highlighted, ButtonState::None);
        button_->drawn = false;
        return EFI_SUCCESS;
    }

private:
    // The mode button at the foot of the tile: the easy buttons' skin over the background, the mode's icon and gauge
    // at its left and the mode's name beside them.
    EFI_STATUS BuildModeButton()
    {
        const FanMetrics& metrics = layout->Pick(Metrics);
        button_ = TRY(CreateButton([](ButtonControl& button, ActionObject&) { button.pressedMark = true; },
                                   static_cast<u16>(x + metrics.buttonX), static_cast<u16>(y + ButtonTop())));
        TRY(button_->SetImage(ButtonImageMode::TwoStatesSized, metrics.buttonSize.width, metrics.buttonSize.height));
        auto background = TRY(PixelImage::Allocate(metrics.buttonSize.width, metrics.buttonSize.height));
        if (const Layer* layer = Graphics() ? Graphics()->backgroundLayer : nullptr)
            GetBufferRect(layer->Pixels(), button_->x, button_->y, background.View());
        ApplyEasyButtonSkin(*button_, &background, 0);
        for (usize look = 0; look < 2; ++look)
            skin_[look] = PixelImage::CopyOf(button_->StateImage(look).View()).value_or(PixelImage{});
        button_->fontWidth = metrics.modeFont.width;
        button_->fontHeight = metrics.modeFont.height;
        const ButtonStyle atOrigin = ButtonStyle::TextAtOrigin;
        button_->SetTextColors(ButtonStyle::Normal | atOrigin, ButtonStyle::Highlighted | atOrigin,
                               ButtonStyle::Normal | atOrigin);
        button_->SetFillColors(0, 0, 0, 0, 0, 0, 0, 0xF5F5F5, 0xFF9C00);
        const i32 pictureWidth = gauge_.pixels.Width() + metrics.iconWidth + 4;
        button_->textX = static_cast<u16>(metrics.modeFont.width + pictureWidth + metrics.pictureOffset.x);
        button_->textY =
            static_cast<u16>((metrics.buttonSize.height - metrics.modeFont.height) / 2 + metrics.pictureOffset.y);
        PaintPictures();
        return EFI_SUCCESS;
    }

    // The mode button's top in the tile.
    i32 ButtonTop() const
    {
        const FanMetrics& metrics = layout->Pick(Metrics);
        return height - metrics.buttonSize.height - metrics.buttonBottom;
    }

    void Step()
    {
        CycleCpuFanMode(ListedFans[0]);
        shown_ = ReadCpuFanMode();
        Relabel();
    }

    void Relabel()
    {
        if (!button_)
            return;
        label_ = shown_ < FanModes.size() ? LoadHiiString(FanModes[shown_].name) : String();
        // A long name (in some languages) is set smaller rather than cut at the button's edge.
        const FanMetrics& metrics = layout->Pick(Metrics);
        const i32 room = button_->width - button_->textX - metrics.modeFont.width / 2;
        u16 size = metrics.modeFont.height;
        while (size > MinimumModeFont && GetStringPixelWidth(label_, size, size) > room)
            --size;
        button_->fontWidth = size;
        button_->fontHeight = size;
        button_->textY = static_cast<u16>((metrics.buttonSize.height - size) / 2 + metrics.pictureOffset.y);
        button_->SetText(label_.c_str());
        PaintPictures();
    }

    // The mode's icon and gauge at the left of the button's two faces.
    void PaintPictures()
    {
        const FanMetrics& metrics = layout->Pick(Metrics);
        for (usize look = 0; look < 2; ++look) {
            PixelImage& face = button_->StateImage(look);
            if (face.Empty() || skin_[look].Empty())
                continue;
            // The skin again under the pictures, so that a mode's smaller gauge leaves nothing of the last one.
            Surface pixels = face.View();
            PutBufferRect(skin_[look].View(), pixels, 0, 0);
            const i32 px = metrics.pictureOffset.x;
            const i32 py = metrics.pictureOffset.y;
            if (shown_ < FanModes.size()) {
                const LoadedImage& icon = icons_[FanModes[shown_].icon][look];
                if (!icon.pixels.Empty())
                    BlendBufferRect(icon.pixels.View(), icon.hasAlpha, pixels, px, py);
            }
            if (gauge_.pixels.Empty())
                continue;
            const i32 gx = px + metrics.iconWidth + 4;
            const i32 gy = py + (metrics.pictureHeight - gauge_.pixels.Height()) / 2;
            BlendBufferRect(gauge_.pixels.View(), gauge_.hasAlpha, pixels, gx, gy);
            const u8 steps = shown_ < FanModes.size() ? FanModes[shown_].gaugeSteps : 0;
            const i32 filled = gaugeFill_.pixels.Width() / 4 * steps;
            if (filled > 0) {
                auto part = PixelImage::Allocate(filled, gaugeFill_.pixels.Height());
                if (part) {
                    GetBufferRect(gaugeFill_.pixels.View(), 0, 0, part->View());
                    BlendBufferRect(part->View(), gaugeFill_.hasAlpha, pixels, gx, gy);
                }
            }
        }
        button_->drawn = false;
    }

    // A fan's name left of its speed, which it keeps clear of by half a character: a name too long for one line is
    // wrapped at a blank onto two, which stand around the row's middle; what fits neither is cut.
    void DrawFanName(Surface pixels, const String& name, i32 y, i32 speedX, u32 colour) const
    {
        const FanMetrics& metrics = layout->Pick(Metrics);
        const FontSize font = metrics.smallFont;
        const u64 room = static_cast<u64>(std::max(0, speedX - metrics.nameX - font.width / 2));
        if (name.empty() || room == 0)
            return;
        if (GetStringPixelWidth(name, font.width, font.height) <= static_cast<i32>(room)) {
            DrawTextInto(pixels, metrics.nameX, y, name, font, colour);
            return;
        }
        const LineList lines = WrapTextByPixels(name, font.width, font.height, room);
        const i32 lineHeight = font.height + 2;
        const i32 shown = std::min<i32>(lines.count, 2);
        const i32 top = y + font.height / 2 - (shown * lineHeight - 2) / 2;
        usize at = 0;
        for (i32 line = 0; line < shown; ++line) {
            const StringView text = LineAt(lines.text, at);
            at += text.size() + 1;
            String fitted(text);
            fitted.resize(FitCharsInPixelWidth(fitted, font.width, font.height, room));
            DrawTextInto(pixels, metrics.nameX, top + line * lineHeight, fitted, font, colour);
        }
    }

    void Paint(Surface pixels) const
    {
        const FanMetrics& metrics = layout->Pick(Metrics);
        DrawPanelIcon(pixels, PanelIconX, PanelIconY);
        DrawTwoToneLine(pixels, TitleLineInset, metrics.titleBand, width - 2 * TitleLineInset, TitleSeparatorColours);
        DrawTwoToneLine(pixels, TitleLineInset, titleTop_ - 2, width - 2 * TitleLineInset, TitleSeparatorColours);

        const FanInfoProtocol* info = FindProtocol<FanInfoProtocol>();
        const String rpm = u"RPM";
        const i32 rpmWidth = GetStringPixelWidth(rpm, metrics.smallFont.width, metrics.smallFont.height);
        const i32 rpmX = width - 1 - metrics.smallFont.width / 2 - rpmWidth;
        for (usize k = 0; k < ListedFans.size(); ++k) {
            const u16 speed = ReadFanSpeed(ListedFans[k]);
            const i32 rowY = firstRowY_ + rowGap_ + i32(k) * (rowGap_ + metrics.digitFont.height + 6);
            const i32 smallY = rowY + (metrics.digitFont.height - metrics.smallFont.height) / 2;
            String name;
            if (info && info->fans && FanBlockOf[ListedFans[k]] < info->fanCount) {
                const FanDescriptor descriptor = info->fans[FanBlockOf[ListedFans[k]]];
                const u16 id = descriptor.useCommonName != 0 ? info->commonNameId : descriptor.nameId;
                if (id != NoFanName)
                    name = LoadHiiString(info->names, id);
            }
            const bool running = speed >= 11;
            const u32 colour = running ? TextColour : GreyColour;
            if (!running) {
                const String none = u"N/A";
                const i32 noneX = rpmX - metrics.digitFont.width -
                                  GetStringPixelWidth(none, metrics.smallFont.width, metrics.smallFont.height);
                DrawFanName(pixels, name, smallY, noneX, colour);
                DrawTextInto(pixels, noneX, smallY, none, metrics.smallFont, GreyColour);
                continue;
            }
            // Right-aligned digits: a blank for each place that the number lacks up to five.
            const String digits = FormatString(speed < 100     ? u"   %d"
                                               : speed < 1000  ? u"  %d"
                                               : speed < 10000 ? u" %d"
                                                               : u"%d",
                                               u32{speed});
            const i32 digitsWidth = GetStringPixelWidth(digits, metrics.digitFont.width, metrics.digitFont.height);
            const i32 digitsX = rpmX - metrics.digitFont.width - digitsWidth;
            DrawFanName(pixels, name, smallY, digitsX, colour);
            DrawTextInto(pixels, digitsX, rowY, digits, metrics.digitFont, TextColour);
            DrawTextInto(pixels, rpmX, smallY, rpm, metrics.smallFont, TextColour);
        }

        const String title = LoadHiiString(Str::CpuFanSetting);
        const i32 titleWidth = GetStringPixelWidth(title, metrics.titleFont.width, metrics.titleFont.height);
        const i32 buttonTop = ButtonTop();
        DrawTextInto(pixels, (width - titleWidth) / 2,
                     titleTop_ + (buttonTop - titleTop_ - metrics.titleFont.height) / 2, title, metrics.titleFont,
                     TitleColour);
    }

    i32 rowGap_ = 0;
    i32 firstRowY_ = 0;
    i32 titleTop_ = 0;
    u8 shown_ = NoMode;
    String label_;
    std::unique_ptr<ButtonControl> button_;
    std::array<PixelImage, 2> skin_;
    std::array<std::array<LoadedImage, 2>, 4> icons_;
    LoadedImage gaugeFill_;
    LoadedImage gauge_;
};

}  // namespace

EFI_STATUS ConstructEasyFanTile(std::unique_ptr<EasyTile>& tile, u16 code)
{
    return ConstructTile<EasyFanTile, TileCode::Fan>(tile, code);
}
