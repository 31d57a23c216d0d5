// The date and clock tile: the time in large digits over a dark inset, the weekday and date under it, refreshed
// about once a second. Enter or a click opens the date and time dialog over the page; while it is open the tile
// holds the page's popup mark, so that only it is drawn and fed, and Ok sets the firmware's clock.
#include "core/support/Firmware.h"
#include "core/support/Format.h"
#include "easymode/EasyTiles.h"
#include "easymode/TileDrawing.h"
#include "render/text/TextRendering.h"
#include "strings/Clock.h"
#include "strings/Dialogs.h"
#include "ui/controls/Clock.h"

namespace {

struct ClockMetrics {
    FontSize inset;
    u16 separatorWidth;
    u16 separatorY;
    FontSize timeFont;
    FontSize dateFont;
    ScreenPoint time;
    ScreenPoint date;
};
constexpr std::array<ClockMetrics, 2> Metrics{{
    {.inset = {200, 120},
     .separatorWidth = 160,
     .separatorY = 97,
     .timeFont = {53, 53},
     .dateFont = {18, 18},
     .time = {50, 23},
     .date = {50, 105}},
    {.inset = {360, 170},
     .separatorWidth = 288,
     .separatorY = 140,
     .timeFont = {90, 90},
     .dateFont = {26, 26},
     .time = {118, 35},
     .date = {115, 153}},
}};

constexpr u32 DigitColour = 0xFF781E;
constexpr u32 InsetOpacity = 178;

// The engine's date and time dialog without a collapsed look of its own: the tile shows the time.
class TileDateTimeDialog : public DateTimeDialog {
public:
    EFI_STATUS DrawClock(u16, u16, u16, u16) override { return EFI_SUCCESS; }
};

class EasyClockTile : public EasyPanelTile {
public:
    EFI_STATUS Initialize(const SetupControlRecord* record) override
    {
        TRY(EasyTile::Initialize(record));
        TRY(SetupTilePanel(panel, Rectangle(), {}));
        panel->paintOver = [this](Surface pixels) { Paint(pixels); };
        TRY(dialog_.Initialize(nullptr));
        dialog_.title = LoadHiiString(Str::ClockPrompt);
        dialog_.SetDimensions(width, height);
        dialog_.SetPosition(x, y);
        // Ok sets the clock at once; Cancel changes nothing.
        dialog_.SetTimeCallback([](DateTimeDialog&, const EfiTime* chosen) {
            return chosen ? RuntimeServices().SetTime(chosen) : EFI_SUCCESS;
        });
        dialog_.tickCountdown = 10;
        // About once a second the panel is painted again, with the new time.
        slowHook = [this] { return InvalidateTilePanel(); };
        refreshHook = [this] { static_cast<void>(InvalidateTilePanel()); };
        return EFI_SUCCESS;
    }

    EFI_STATUS Draw() override
    {
        if (panel)
            static_cast<void>(panel->Draw());
        if (dialog_.expanded)
            static_cast<void>(dialog_.Draw());
        return EFI_SUCCESS;
    }

    EFI_STATUS HandleAction(ActionObject& action) override
    {
        if (dialog_.expanded) {
            const EFI_STATUS status = dialog_.HandleAction(action);
            // However the dialog closed (its buttons, Esc, a click beside it), the page is the user's again.
            if (!dialog_.expanded) {
                classFlag = 0;
                static_cast<void>(InvalidateTilePanel());
                return EFI_SUCCESS;
            }
            return status;
        }
        const EFI_STATUS status = EasyPanelTile::HandleAction(action);
        if (status != EFI_SUCCESS || !panel || !panel->clicked)
            return status;
        dialog_.title = LoadHiiString(Str::ClockPrompt);
        if (Failed(dialog_.OpenDialog()))
            return EFI_SUCCESS;
        classFlag = ControlExpanded;
        return EFI_SUCCESS;
    }

private:
    void Paint(Surface pixels) const
    {
        const ClockMetrics& metrics = layout->Pick(Metrics);
        // The dark inset, rounded and translucent over the panel.
        if (Result<PixelImage> inset =
                DrawStyledBox({.outline = 0, .innerOutline = 0, .fill = 0}, 3,
                              BoxStyle::RoundedOutline | BoxStyle::Fill, metrics.inset.width, metrics.inset.height)) {
            const i32 left = (width - metrics.inset.width) / 2;
            const i32 top = (height - metrics.inset.height) / 2;
            const ConstSurface box = inset->View();
            for (i32 row = 0; row < box.height; ++row)
                for (i32 column = 0; column < box.width; ++column)
                    if (ColorsDiffer(box.At(column, row), KeyColour) &&
                        pixels.Bounds().Contains(left + column, top + row)) {
                        u32& pixel = pixels.At(left + column, top + row);
                        PaintPixel(pixel, AlphaBlendPixel(box.At(column, row), pixel, InsetOpacity));
                    }
        }
        DrawTwoToneLine(pixels, (width - metrics.separatorWidth) / 2, metrics.separatorY, metrics.separatorWidth,
                        TitleSeparatorColours);

        EfiTime now{};
        if (Failed(RuntimeServices().GetTime(&now, nullptr)))
            now = {};
        const String weekday = LoadHiiString(static_cast<StringId>(Str::Sunday + GetDayOfWeek(now)));
        const String time = FormatString(32, u"%02d:%02d", now.hour, now.minute);
        const String date = FormatString(32, u"%s %02d/%02d/%d", weekday, now.month, now.day, now.year);
        DrawTextInto(pixels, metrics.time.x, metrics.time.y, time, metrics.timeFont, DigitColour);
        DrawTextInto(pixels, metrics.date.x, metrics.date.y, date, metrics.dateFont, DigitColour);
    }

    TileDateTimeDialog dialog_;
};

}  // namespace

EFI_STATUS ConstructEasyClockTile(std::unique_ptr<EasyTile>& tile, u16 code)
{
    return ConstructTile<EasyClockTile, TileCode::Clock>(tile, code);
}
