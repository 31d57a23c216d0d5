// The storage tile: the board's drive ports with what is attached to each, as the platform's drive-port service
// describes them, in one or two columns of translucent rows, and at the bottom the "RAID Mode" switch, which turns
// the RAID setting of "TorvexPlatformConfig" on and off in the working copy.
#include "ActionCode.h"
#include "core/support/Format.h"
#include "core/support/HiiStrings.h"
#include "core/support/Protocols.h"
#include "easymode/BoardSettings.h"
#include "easymode/EasyTiles.h"
#include "easymode/TileDrawing.h"
#include "platform/DrivePortInfo.h"
#include "render/GraphicsContext.h"
#include "render/layout/ThemeImages.h"
#include "render/text/TextMeasure.h"
#include "strings/EasyMode.h"
#include "strings/EasyTiles.h"
#include "ui/ActionObject.h"

namespace {

struct StorageMetrics {
    Guid icon;
    ScreenPoint title;
    FontSize titleFont;
    u16 titleBand;
    FontSize labelFont;
    u16 labelLimit;  // Characters of a port's line, with its terminator.
    u16 rowMargin;
    FontSize switchSize;
    u16 switchBottom;
    FontSize switchFont;
};
constexpr std::array<StorageMetrics, 2> Metrics{{
    {.icon = Theme1024::EasyStorageIcon,
     .title = {34, 4},
     .titleFont = {16, 16},
     .titleBand = 25,
     .labelFont = {14, 14},
     .labelLimit = 30,
     .rowMargin = 8,
     .switchSize = {300, 32},
     .switchBottom = 3,
     .switchFont = {16, 16}},
    {.icon = Theme1920::EasyStorageIcon,
     .title = {54, 8},
     .titleFont = {26, 26},
     .titleBand = 40,
     .labelFont = {21, 21},
     .labelLimit = 33,
     .rowMargin = 20,
     .switchSize = {460, 50},
     .switchBottom = 10,
     .switchFont = {24, 24}},
}};

constexpr u32 DetectedColour = 0xFAFAFA;
constexpr u32 MissingColour = 0x787878;
constexpr u32 TitleColour = CopperText;
constexpr u32 RowColour = 0x685A51;
constexpr u32 FocusedRowColour = 0x000000;
constexpr u32 SeparatorColour = 0x463D36;
constexpr u32 FocusedSeparatorColour = 0x685B51;

// Columns and rows of the port list by its count: one column up to five ports, two beyond, the second one shorter
// for an odd count; no layout beyond sixteen.
struct PortGrid {
    u16 columns;
    u16 rows;
};
std::optional<PortGrid> GridFor(u16 ports)
{
    if (ports == 0 || ports > 16)
        return std::nullopt;
    if (ports <= 5)
        return PortGrid{1, ports};
    return PortGrid{2, static_cast<u16>((ports + 1) / 2)};
}

// A port's line: its name, then what its description says from the first " : " on; a port that is not detected
// says so; one without a description shows its name alone.
StoragePortLine LineOf(const DrivePortLabel& port, HiiHandle descriptions, usize limit)
{
    const std::string name(FieldText(std::span<const char>(port.label)));
    const u16 descriptionId = port.descriptionId;
    const std::optional<String> description =
        descriptions && descriptionId != 0 ? FindHiiStringIn(descriptions, descriptionId, "en-US") : std::nullopt;
    StoragePortLine line;
    if (!description || description->empty()) {
        line.text = AsciiToUnicode(name);
    } else if (description->find(u"Not Detected") != String::npos) {
        line.text = FormatString(u"%a : N/A", name.c_str());
    } else {
        const usize colon = description->find(u" : ");
        line.text = FormatString(u"%a%s", name.c_str(), colon == String::npos ? u"" : description->c_str() + colon);
        line.detected = true;
    }
    if (limit > 0 && line.text.size() + 1 > limit)
        line.text.resize(limit - 1);
    return line;
}

}  // namespace

std::vector<StoragePortLine> ReadStoragePortLines(usize limit)
{
    std::vector<StoragePortLine> lines;
    const DrivePortInfoProtocol* info = FindProtocol<DrivePortInfoProtocol>();
    if (!info || !info->labels)
        return lines;
    for (u16 port = 0; port < info->recordCount / 2; ++port)
        lines.push_back(LineOf(info->labels[port], info->descriptions, limit));
    return lines;
}

namespace {

class EasyStorageTile : public EasyPanelTile {
public:
    EFI_STATUS Initialize(const SetupControlRecord* record) override
    {
        TRY(EasyTile::Initialize(record));
        const StorageMetrics& metrics = layout->Pick(Metrics);
        TRY(SetupTilePanel(panel, Rectangle(),
                           {.style = SkinStyle::Text,
                            .alignment = SkinTextAlign::AtTextX | SkinTextAlign::AtTextY,
                            .title = Str::StorageConfiguration,
                            .titlePosition = metrics.title,
                            .titleFont = metrics.titleFont}));
        LoadPanelIcon(metrics.icon);
        // A click on the panel does nothing; the switch is the tile's control.
        panel->SetCallback(nullptr);
        panel->paintOver = [this](Surface pixels) { Paint(pixels); };
        if (Failed(GetPlatformConfigByte(raidShown_)))
            raidShown_ = 0;
        // A switch that could not be made whole is left out: the ports take its room, and Enter still toggles.
        if (Failed(CreateRaidSwitch()))
            switch_.reset();
        LoadPorts();
        // The switch's words too: the language may have changed.
        refreshHook = [this] {
            static_cast<void>(InvalidateTilePanel());
            PaintSwitch();
        };
        return EFI_SUCCESS;
    }

    EFI_STATUS Draw() override
    {
        if (!panel)
            return EFI_SUCCESS;
        u8 mode = 0;
        if (Failed(GetPlatformConfigByte(mode)))
            mode = 0;
        if (mode != raidShown_) {
            raidShown_ = mode;
            PaintSwitch();
        }
        TRY(panel->Draw());
        return switch_ ? switch_->Draw() : EFI_SUCCESS;
    }

    EFI_STATUS HandleAction(ActionObject& action) override
    {
        const EFI_STATUS panelStatus = EasyPanelTile::HandleAction(action);
        bool toggled = false;
        if (switch_ && switch_->HandleAction(action) == EFI_SUCCESS) {
            if (!switch_->pressedMark)
                return EFI_SUCCESS;
            toggled = Succeeded(ToggleRaidMode());
        }
        if (!toggled && focus && action.IsKey() && action.Code() == ActionCode::Enter && Succeeded(ToggleRaidMode())) {
            if (switch_)
                switch_->SetState(ButtonState::All, ButtonState::Highlighted);
            toggled = true;
        }
        return toggled ? EFI_SUCCESS : panelStatus;
    }

    EFI_STATUS SetFocus(bool on) override
    {
        TRY(EasyPanelTile::SetFocus(on));
        if (!on && switch_)
            switch_->SetState(~ButtonState::Highlighted, ButtonState::None);
        static_cast<void>(InvalidateTilePanel());
        return EFI_SUCCESS;
    }

    // 0 and 1 swap; any other value is written back as it is.
    EFI_STATUS ToggleRaidMode()
    {
        u8 mode = 0;
        TRY(GetPlatformConfigByte(mode));
        const u8 next = mode == 0 ? 1 : mode == 1 ? 0 : mode;
        TRY(SetPlatformConfigByte(next));
        raidShown_ = next;
        PaintSwitch();
        return EFI_SUCCESS;
    }

private:
    EFI_STATUS CreateRaidSwitch()
    {
        const StorageMetrics& metrics = layout->Pick(Metrics);
        const u16 w = metrics.switchSize.width;
        const u16 h = metrics.switchSize.height;
        switch_ = TRY(CreateButton([](ButtonControl& button, ActionObject&) { button.pressedMark = true; },
                                   static_cast<u16>(x + (width - w) / 2),
                                   static_cast<u16>(y + height - h - metrics.switchBottom)));
        TRY(switch_->SetImage(ButtonImageMode::TwoStatesSized, w, h));
        auto background = TRY(PixelImage::Allocate(w, h));
        if (const Layer* layer = Graphics() ? Graphics()->backgroundLayer : nullptr)
            GetBufferRect(layer->Pixels(), switch_->x, switch_->y, background.View());
        ApplyEasyButtonSkin(*switch_, &background, 0);
        DrawButtonColourBars(*switch_, w / 2, 2, w / 2 - 2, h - 4, 0, {0x726358, 0x453C35}, {0xB59D8D, 0x453C35});
        for (usize look = 0; look < 2; ++look)
            skin_[look] = PixelImage::CopyOf(switch_->StateImage(look).View()).value_or(PixelImage{});
        switch_->fontWidth = metrics.switchFont.width;
        switch_->fontHeight = metrics.switchFont.height;
        const ButtonStyle atOrigin = ButtonStyle::TextAtOrigin;
        switch_->SetTextColors(ButtonStyle::Normal | atOrigin, ButtonStyle::Highlighted | atOrigin,
                               ButtonStyle::Normal | atOrigin);
        switch_->SetFillColors(0, 0, 0, 0, 0, 0, 0, 0xDCDCDC, 0xFAFAFA);
        PaintSwitch();
        return EFI_SUCCESS;
    }

    // "RAID Mode" in the switch's left half, and the mode in its right half.
    void PaintSwitch()
    {
        if (!switch_)
            return;
        const StorageMetrics& metrics = layout->Pick(Metrics);
        const i32 w = switch_->width;
        const i32 h = switch_->height;
        const String title = LoadHiiString(Str::RaidMode);
        const TextExtent extent = GetStringPixelExtent(title, metrics.switchFont.width, metrics.switchFont.height);
        for (usize look = 0; look < 2; ++look) {
            if (skin_[look].Empty())
                continue;
            Surface face = switch_->StateImage(look).View();
            PutBufferRect(skin_[look].View(), face, 0, 0);
            DrawTextInto(face, (w / 2 - extent.width) / 2, (h - metrics.switchFont.height) / 2, title,
                         metrics.switchFont, TitleColour);
        }
        label_ = raidShown_ == 1   ? LoadHiiString(Str::ToggleEnabled)
                 : raidShown_ == 0 ? LoadHiiString(Str::ToggleDisabled)
                                   : String();
        const TextExtent text = GetStringPixelExtent(label_, metrics.switchFont.width, metrics.switchFont.height);
        switch_->textX = static_cast<u16>(w / 2 + std::max(0, (w / 2 - text.width) / 2));
        switch_->textY = static_cast<u16>(std::max(0, (h - metrics.switchFont.height) / 2));
        switch_->SetText(label_.c_str());
        switch_->drawn = false;
    }

    void LoadPorts()
    {
        const StorageMetrics& metrics = layout->Pick(Metrics);
        ports_ = ReadStoragePortLines(metrics.labelLimit);
        const usize count = ports_.size();
        font_ = metrics.labelFont;
        // Few ports take a larger font.
        const u16 grow = count == 0 ? 0 : count <= 2 ? 5 : count == 3 ? 6 : count == 4 ? 7 : 0;
        if (grow != 0) {
            font_.width = static_cast<u16>(font_.width + font_.width / grow);
            font_.height = static_cast<u16>(font_.height + font_.height / grow);
        }
        rowHeight_ = font_.height + 6;
        grid_ = GridFor(static_cast<u16>(std::min<usize>(count, 0xFFFF)));
        if (!grid_)
            return;
        const i32 bottom = switch_ ? switch_->y - y : height;
        const i32 space = bottom - metrics.titleBand - 6;
        gap_ = std::max(0, (space - grid_->rows * rowHeight_) / (grid_->rows + 1));
    }

    void Paint(Surface pixels) const
    {
        const StorageMetrics& metrics = layout->Pick(Metrics);
        DrawPanelIcon(pixels, PanelIconX, PanelIconY);
        DrawTwoToneLine(pixels, TitleLineInset, metrics.titleBand, width - 2 * TitleLineInset, TitleSeparatorColours);
        if (!grid_ || ports_.empty())
            return;
        const i32 margin = metrics.rowMargin;
        const i32 rowWidth = grid_->columns == 1 ? width - 2 * margin : (width / 2 - margin / 2) - margin;
        const i32 imageHeight = gap_ / 2 + rowHeight_;
        i32 widest = 0;
        for (const StoragePortLine& port : ports_)
            widest = std::max(widest, GetStringPixelWidth(port.text, font_.width, font_.height));
        const i32 y0 = metrics.titleBand + gap_ + 5;
        for (usize index = 0; index < ports_.size(); ++index) {
            const i32 column = static_cast<i32>(index) / grid_->rows;
            const i32 row = static_cast<i32>(index) % grid_->rows;
            const i32 rowX = column == 0 ? margin : (margin + width) / 2;
            const i32 rowY = y0 + row * (rowHeight_ + gap_) - (imageHeight - rowHeight_) / 2;
            // Even rows are lighter, odd rows darker with a dotted line under them.
            const u32 percent = row % 2 == 0 ? 80 : 60;
            const u32 alpha = (100 - percent) * 255 / 100;
            const u32 colour = focus ? FocusedRowColour : RowColour;
            const Surface area = pixels.Sub({rowX, rowY, rowWidth, imageHeight});
            for (i32 line = 0; line < area.height; ++line)
                for (u32& pixel : std::span(area.Row(line), usize(area.width)))
                    pixel = (AlphaBlendPixel(colour, pixel, alpha) & 0xFFFFFF) | (pixel & 0xFF000000);
            if (row % 2 == 1 && area.height > 0) {
                const u32 dots = focus ? FocusedSeparatorColour : SeparatorColour;
                u32* last = area.Row(area.height - 1);
                for (i32 column2 = 0; column2 < area.width; ++column2)
                    last[column2] =
                        (AlphaBlendPixel(dots, last[column2], (column2 / 4) % 2 == 0 ? 220 : 128) & 0xFFFFFF) |
                        (last[column2] & 0xFF000000);
            }
            const i32 textX = rowX + std::max(0, (rowWidth - widest) / 2);
            const i32 textY = y0 + row * (rowHeight_ + gap_) + (rowHeight_ - font_.height) / 2;
            DrawTextInto(pixels, textX, textY, ports_[index].text, font_,
                         ports_[index].detected ? DetectedColour : MissingColour);
        }
    }

    std::unique_ptr<ButtonControl> switch_;
    std::array<PixelImage, 2> skin_;
    u8 raidShown_ = 0;
    String label_;
    std::vector<StoragePortLine> ports_;
    FontSize font_;
    i32 rowHeight_ = 0;
    i32 gap_ = 0;
    std::optional<PortGrid> grid_;
};

}  // namespace

EFI_STATUS ConstructEasyStorageTile(std::unique_ptr<EasyTile>& tile, u16 code)
{
    return ConstructTile<EasyStorageTile, TileCode::Storage>(tile, code);
}
