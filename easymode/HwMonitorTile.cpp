// The hardware monitor tile, at the top right of the easy page: the CPU's and the board's temperature and the CPU's
// voltage, each with its icon, read from the monitor chip whenever the tile is painted, about once a second.
#include "easymode/BoardSettings.h"
#include "easymode/EasyTiles.h"
#include "easymode/TileDrawing.h"
#include "render/layout/ThemeImages.h"
#include "strings/EasyMode.h"

namespace {

struct HwMonitorMetrics {
    std::array<Guid, 3> icons;
    u16 labelX;
    u16 iconX;
    u16 valueX;
    FontSize labelFont;  // Its height is also a row's.
    FontSize valueFont;
};
constexpr std::array<HwMonitorMetrics, 2> Metrics{{
    {.icons = {Theme1024::EasyCpuTemperatureIcon, Theme1024::EasyBoardTemperatureIcon, Theme1024::EasyVoltageIcon},
     .labelX = 16,
     .iconX = 155,
     .valueX = 195,
     .labelFont = {16, 16},
     .valueFont = {16, 16}},
    {.icons = {Theme1920::EasyCpuTemperatureIcon, Theme1920::EasyBoardTemperatureIcon, Theme1920::EasyVoltageIcon},
     .labelX = 26,
     .iconX = 320,
     .valueX = 382,
     .labelFont = {26, 26},
     .valueFont = {30, 30}},
}};

constexpr std::array<StringId, 3> HwMonitorLabelIds{Str::CpuTemperature, Str::BoardTemperature, Str::CpuVoltage};
constexpr u32 LabelColour = CopperText;
constexpr u32 ValueColour = 0xFAFAFA;

// The CPU's temperature: nine bits in half degrees, the high eight in register 0x50 of bank 1 and the lowest in bit
// 7 of register 0x51; in tenths of a degree.
i64 ReadCpuTemperature()
{
    SelectHwMonitorBank(0xF1, 0x01);
    const u32 high = ReadHwMonitorRegister(0x50);
    SelectHwMonitorBank(0xF1, 0x01);
    const u32 low = ReadHwMonitorRegister(0x51);
    const u32 raw = (high << 1) | (low >> 7);
    const i64 halfDegrees = (raw & 0x100) != 0 ? -i64((~raw + 1) & 0xFF) : i64(raw);
    return halfDegrees * 5;
}

// The board's: a signed byte of whole degrees in register 0x27 of bank 0.
i64 ReadBoardTemperature()
{
    SelectHwMonitorBank(0xF0, 0x00);
    const u32 raw = ReadHwMonitorRegister(0x27);
    const i64 degrees = (raw & 0x80) != 0 ? -i64((~raw + 1) & 0x7F) : i64(raw);
    return degrees * 10;
}

// The CPU's voltage: 16 mV a step in register 0x80 of bank 4; in millivolts.
i64 ReadCpuVoltage()
{
    SelectHwMonitorBank(0xF4, 0x04);
    return i64(ReadHwMonitorRegister(0x80)) * 16;
}

}  // namespace

std::array<String, 3> ReadHwMonitorTexts()
{
    const String degrees = LoadHiiString(Str::DegreesCelsius);
    const std::array<std::optional<String>, 3> values{
        FormatReading(ReadCpuTemperature(), ReadingUnit::Degrees, 1),
        FormatReading(ReadBoardTemperature(), ReadingUnit::Degrees, 1),
        FormatReading(ReadCpuVoltage(), ReadingUnit::Plain, 3),
    };
    // A reading that cannot be shown (below zero) leaves its unit alone.
    return {FormatString(u"%s %s", values[0].value_or(String()), degrees),
            FormatString(u"%s %s", values[1].value_or(String()), degrees),
            FormatString(u"%s %a", values[2].value_or(String()), "V")};
}

namespace {

class EasyHwMonitorTile : public EasyPanelTile {
public:
    EFI_STATUS Initialize(const SetupControlRecord* record) override
    {
        TRY(EasyTile::Initialize(record));
        TRY(SetupTilePanel(panel, Rectangle(), {}));
        panel->paintOver = [this](Surface pixels) { Paint(pixels); };
        const HwMonitorMetrics& metrics = layout->Pick(Metrics);
        for (usize row = 0; row < icons_.size(); ++row)
            icons_[row] = LoadImageByGuid(metrics.icons[row]).value_or(LoadedImage{});
        rowSpacing_ = (height - (3 * metrics.labelFont.height + 18)) / 4;
        // About once a second the panel is painted again, with fresh readings.
        slowHook = [this] { return InvalidateTilePanel(); };
        refreshHook = [this] { static_cast<void>(InvalidateTilePanel()); };
        return EFI_SUCCESS;
    }

    EFI_STATUS Draw() override { return panel ? panel->Draw() : EFI_SUCCESS; }

private:
    void Paint(Surface pixels) const
    {
        const HwMonitorMetrics& metrics = layout->Pick(Metrics);
        const std::array<String, 3> texts = ReadHwMonitorTexts();
        for (usize row = 0; row < texts.size(); ++row) {
            const i32 labelY = (metrics.labelFont.height + 6 + rowSpacing_) * i32(row) + rowSpacing_;
            DrawTextInto(pixels, metrics.labelX, labelY, LoadHiiString(HwMonitorLabelIds[row]), metrics.labelFont,
                         LabelColour);
            const LoadedImage& icon = icons_[row];
            BlendBufferRect(icon.pixels.View(), icon.hasAlpha, pixels, metrics.iconX,
                            labelY + metrics.labelFont.height / 2 - icon.pixels.Height() / 2);
            DrawTextInto(pixels, metrics.valueX, labelY + metrics.labelFont.height / 2 - metrics.valueFont.height / 2,
                         texts[row], metrics.valueFont, ValueColour);
        }
    }

    std::array<LoadedImage, 3> icons_;
    i32 rowSpacing_ = 0;
};

}  // namespace

EFI_STATUS ConstructEasyHwMonitorTile(std::unique_ptr<EasyTile>& tile, u16 code)
{
    return ConstructTile<EasyHwMonitorTile, TileCode::HwMonitor>(tile, code);
}
