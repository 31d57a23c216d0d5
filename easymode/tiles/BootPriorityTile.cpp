// The boot priority tile: a "Boot Priority" panel that frames the easy boot priority list, gives it its place under
// the title and the panel's pixels to paint its items over, and hands it the actions while the tile has the focus.
#include "easymode/EasyTiles.h"
#include "easymode/TileDrawing.h"
#include "easymode/boot/EasyBootOrderList.h"
#include "render/layout/ThemeImages.h"
#include "strings/EasyTiles.h"

namespace {

struct BootPriorityMetrics {
    Guid icon;
    ScreenPoint title;
    FontSize titleFont;
    u16 titleBand;  // The panel's title band: the list starts below it.
    FontSize font;
};
constexpr std::array<BootPriorityMetrics, 2> Metrics{{
    {.icon = Theme1024::BootPriorityIcon, .title = {34, 4}, .titleFont = {16, 16}, .titleBand = 25, .font = {14, 14}},
    {.icon = Theme1920::BootPriorityIcon, .title = {54, 8}, .titleFont = {26, 26}, .titleBand = 40, .font = {22, 22}},
}};

class EasyBootPriorityTile : public EasyPanelTile {
public:
    EFI_STATUS Initialize(const SetupControlRecord* record) override
    {
        TRY(EasyTile::Initialize(record));
        const BootPriorityMetrics& metrics = layout->Pick(Metrics);
        TRY(SetupTilePanel(panel, Rectangle(),
                           {.style = SkinStyle::Text,
                            .alignment = SkinTextAlign::AtTextX | SkinTextAlign::AtTextY,
                            .title = Str::BootPriority,
                            .titlePosition = metrics.title,
                            .titleFont = metrics.titleFont}));
        LoadPanelIcon(metrics.icon);
        panel->paintOver = [this](Surface pixels) { Paint(pixels); };
        refreshHook = [this] { static_cast<void>(InvalidateTilePanel()); };

        // Without a list the tile shows its empty panel.
        auto made = EasyBootOrderList::Create();
        if (!made)
            return EFI_SUCCESS;
        const u16 top = static_cast<u16>(metrics.titleBand + 6);
        const BootListGeometry geometry{.width = width,
                                        .height = static_cast<u16>(height - top),
                                        .x = x,
                                        .y = static_cast<u16>(y + top),
                                        .fontWidth = metrics.font.width,
                                        .fontHeight = metrics.font.height};
        if (Failed((*made)->Initialize(geometry)))
            return EFI_SUCCESS;
        list_ = *std::move(made);
        list_->SetDrawArea({x, y, width, height});
        list_->redrawHook = [this](EasyBootOrderList&) { return RedrawNow(); };
        return EFI_SUCCESS;
    }

    EFI_STATUS Draw() override
    {
        if (!panel)
            return EFI_SUCCESS;
        TRY(panel->Draw());
        if (!list_)
            return EFI_SUCCESS;
        if (Layer* layer = panel->GetLayer())
            list_->SetDrawTarget(layer->Pixels());
        return list_->Draw();
    }

    EFI_STATUS HandleAction(ActionObject& action) override
    {
        const EFI_STATUS status = EasyPanelTile::HandleAction(action);
        // Without the focus the list takes nothing: keys do not reorder the boot options.
        if (list_ && focus && list_->HandleAction(action) == EFI_SUCCESS)
            return EFI_SUCCESS;
        return status;
    }

    EFI_STATUS SetFocus(bool on) override
    {
        TRY(EasyPanelTile::SetFocus(on));
        if (list_)
            list_->SetFocus(on);
        return EFI_SUCCESS;
    }

private:
    void Paint(Surface pixels) const
    {
        const BootPriorityMetrics& metrics = layout->Pick(Metrics);
        DrawPanelIcon(pixels, PanelIconX, PanelIconY);
        DrawTwoToneLine(pixels, TitleLineInset, metrics.titleBand, width - 2 * TitleLineInset, TitleSeparatorColours);
    }

    // While an item is dragged: the tile at once, and only its rectangle on the screen.
    EFI_STATUS RedrawNow()
    {
        TRY(Draw());
        FlushLayersInRect({x, y, width, height});
        return EFI_SUCCESS;
    }

    std::unique_ptr<EasyBootOrderList> list_;
};

}  // namespace

EFI_STATUS ConstructEasyBootPriorityTile(std::unique_ptr<EasyTile>& tile, u16 code)
{
    return ConstructTile<EasyBootPriorityTile, TileCode::BootPriority>(tile, code);
}
