// The CPU EZ OC tile: a panel with an on/off switch picture. A click turns the board's one-step overclocking on or
// off in the working copy of "Setup" and then has the platform apply its optimised CPU settings. Only boards that
// offer the feature show it; elsewhere the tile stays empty, takes no focus and handles nothing.
#include "easymode/BoardSettings.h"
#include "easymode/EasyModePage.h"
#include "easymode/EasyTiles.h"
#include "easymode/TileDrawing.h"
#include "render/layout/ThemeImages.h"
#include "strings/EasyTiles.h"

namespace {

struct CpuOcMetrics {
    Guid icon;
    std::array<Guid, 4> pictures;  // On, on highlighted, off, off highlighted.
    u16 pictureY;
    ScreenPoint title;
    FontSize titleFont;
    u16 titleBand;
};
constexpr std::array<CpuOcMetrics, 2> Metrics{{
    {.icon = Theme1024::EasyCpuOcIcon,
     .pictures = {Theme1024::EasyCpuOcOn, Theme1024::EasyCpuOcOnFocused, Theme1024::EasyCpuOcOff,
                  Theme1024::EasyCpuOcOffFocused},
     .pictureY = 45,
     .title = {34, 4},
     .titleFont = {16, 16},
     .titleBand = 25},
    {.icon = Theme1920::EasyCpuOcIcon,
     .pictures = {Theme1920::EasyCpuOcOn, Theme1920::EasyCpuOcOnFocused, Theme1920::EasyCpuOcOff,
                  Theme1920::EasyCpuOcOffFocused},
     .pictureY = 43,
     .title = {54, 8},
     .titleFont = {26, 26},
     .titleBand = 40},
}};

class EasyCpuOcTile : public EasyPanelTile {
public:
    EasyCpuOcTile() : offered_(ReadEzConfigFlag()) {}

    EFI_STATUS Initialize(const SetupControlRecord* record) override
    {
        TRY(EasyTile::Initialize(record));
        if (!offered_)
            return EFI_SUCCESS;
        const CpuOcMetrics& metrics = layout->Pick(Metrics);
        shown_ = GetCpuEzOcSetting();
        TRY(SetupTilePanel(panel, Rectangle(),
                           {.style = SkinStyle::Text,
                            .alignment = SkinTextAlign::AtTextX | SkinTextAlign::AtTextY,
                            .title = Str::CpuEzOc,
                            .titlePosition = metrics.title,
                            .titleFont = metrics.titleFont}));
        LoadPanelIcon(metrics.icon);
        panel->paintOver = [this](Surface pixels) { Paint(pixels); };
        for (usize picture = 0; picture < pictures_.size(); ++picture)
            pictures_[picture] = LoadImageByGuid(metrics.pictures[picture]).value_or(LoadedImage{});
        refreshHook = [this] { static_cast<void>(InvalidateTilePanel()); };
        return EFI_SUCCESS;
    }

    EFI_STATUS Draw() override
    {
        if (!offered_ || !panel)
            return EFI_SUCCESS;
        if (const u8 state = GetCpuEzOcSetting(); state != shown_) {
            shown_ = state;
            static_cast<void>(InvalidateTilePanel());
        }
        return panel->Draw();
    }

    EFI_STATUS HandleAction(ActionObject& action) override
    {
        if (!offered_ || !panel)
            return EFI_UNSUPPORTED;
        TRY(EasyPanelTile::HandleAction(action));
        return panel->clicked ? Toggle() : EFI_SUCCESS;
    }

    EFI_STATUS SetFocus(bool on) override
    {
        // An empty place is no stop of the focus.
        if (!offered_)
            return on ? EFI_UNSUPPORTED : EFI_SUCCESS;
        return EasyPanelTile::SetFocus(on);
    }

private:
    void Paint(Surface pixels) const
    {
        const CpuOcMetrics& metrics = layout->Pick(Metrics);
        DrawPanelIcon(pixels, PanelIconX, PanelIconY);
        DrawTwoToneLine(pixels, TitleLineInset, metrics.titleBand, width - 2 * TitleLineInset, TitleSeparatorColours);
        const bool lit = panel->Has(SkinState::Highlighted) || focus;
        const LoadedImage& picture = pictures_[(shown_ != 0 ? 0 : 2) + (lit ? 1 : 0)];
        if (picture.pixels.Empty())
            return;
        BlendBufferRect(picture.pixels.View(), picture.hasAlpha, pixels, (width - picture.pixels.Width()) / 2,
                        metrics.pictureY);
    }

    // The switch flips in the working copy; the platform's optimised settings follow only a write that was made.
    EFI_STATUS Toggle()
    {
        // The switch flips what this read gave: a second read that failed would answer off, and a switch that is on
        // would be written on again.
        const auto settings = ReadSetupSettings();
        if (!settings)
            return settings.error();
        constexpr usize At = offsetof(SetupVariable, cpuEzOverclock);
        if (settings->size() <= At)
            return EFI_COMPROMISED_DATA;
        TRY(WriteSetupByte(At, (*settings)[At] != 0 ? 0 : 1));
        LoadOptimizedCpuOcSetting();
        // The fan tile's mode may have changed with the settings.
        if (EasyModePage* page = EasyPage())
            if (EasyTile* fan = page->Tile(TileCode::Fan))
                static_cast<void>(fan->InvalidateTilePanel());
        static_cast<void>(InvalidateTilePanel());
        return EFI_SUCCESS;
    }

    bool offered_;
    u8 shown_ = 0;
    std::array<LoadedImage, 4> pictures_;
};

}  // namespace

EFI_STATUS ConstructEasyCpuOcTile(std::unique_ptr<EasyTile>& tile, u16 code)
{
    return ConstructTile<EasyCpuOcTile, TileCode::CpuOc>(tile, code);
}
