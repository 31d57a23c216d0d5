// The system information tile, at the top left of the easy page: the board's model name as its title, and the
// processor with the two lines that the platform's dynamic strings give. It has no action of its own, and starts
// highlighted, as the page gives it the focus first.
#include "core/support/Protocols.h"
#include "easymode/BoardSettings.h"
#include "easymode/EasyTiles.h"
#include "easymode/TileDrawing.h"
#include "platform/BoardInfo.h"
#include "platform/CpuInfo.h"
#include "strings/EasyMode.h"

namespace {

struct SystemInfoMetrics {
    ScreenPoint title;
    FontSize titleFont;
    u16 separatorWidth;
    u16 textX;
    u16 lineGap;
    FontSize textFont;
};
constexpr std::array<SystemInfoMetrics, 2> Metrics{{
    {.title = {32, 9}, .titleFont = {22, 22}, .separatorWidth = 478, .textX = 13, .lineGap = 12, .textFont = {16, 16}},
    {.title = {48, 11}, .titleFont = {36, 36}, .separatorWidth = 874, .textX = 23, .lineGap = 17, .textFont = {26, 26}},
}};

constexpr u32 SystemAccent = 0xFF9C00;
constexpr u32 TextColour = 0xFAFAFA;

class EasySystemInfoTile : public EasyPanelTile {
public:
    EFI_STATUS Initialize(const SetupControlRecord* record) override
    {
        TRY(EasyTile::Initialize(record));
        const SystemInfoMetrics& metrics = layout->Pick(Metrics);
        if (const auto* board = FindProtocol<BoardInfoProtocol>())
            SetHiiStringFormatted(OwnStrings(), Str::SystemTitle, {board->modelNameText, board->versionText});
        if (auto* cpu = FindProtocol<CpuInfoProtocol>()) {
            CpuInfoRecord* record = nullptr;
            if (Succeeded(cpu->GetInfo(cpu, 0, &record)) && record)
                SetHiiStringFormatted(OwnStrings(), Str::ProcessorLine, {record->brandString});
        }
        TRY(SetupTilePanel(panel, Rectangle(),
                           {.style = SkinStyle::Text,
                            .alignment = SkinTextAlign::CentreX | SkinTextAlign::AtTextY,
                            .title = Str::SystemTitle,
                            .titlePosition = metrics.title,
                            .titleFont = metrics.titleFont,
                            .accent = SystemAccent}));
        panel->paintOver = [this](Surface pixels) { PaintTexts(pixels); };
        // The page gives this tile the focus first without asking it: it starts lit.
        static_cast<void>(panel->SetState(~SkinState::Highlighted, SkinState::Highlighted));
        refreshHook = [this] { static_cast<void>(InvalidateTilePanel()); };
        return EFI_SUCCESS;
    }

    EFI_STATUS Draw() override { return panel ? panel->Draw() : EFI_SUCCESS; }

    // The texts are part of the panel's pixels: a change of focus lights the panel and leaves them.
    EFI_STATUS SetFocus(bool on) override
    {
        focus = on;
        if (panel) {
            static_cast<void>(panel->SetFocus(on));
            if (!on)
                static_cast<void>(panel->SetState(~SkinState::Highlighted, SkinState::None));
        }
        return EFI_SUCCESS;
    }

private:
    void PaintTexts(Surface pixels) const
    {
        const SystemInfoMetrics& metrics = layout->Pick(Metrics);
        const i32 separatorY = metrics.titleFont.height + metrics.title.y + 5;
        DrawTwoToneLine(pixels, (width - metrics.separatorWidth) / 2, separatorY, metrics.separatorWidth,
                        TitleSeparatorColours);
        i32 lineY = metrics.titleFont.height + metrics.lineGap + metrics.title.y + 5;
        for (const StringId line : {Str::ProcessorLine, Str::SystemLineFirst, Str::SystemLineSecond}) {
            // A line that the platform never filled stays empty rather than showing its placeholder.
            const String text = LoadHiiString(line);
            if (text != u"%s" && text != u"%a")
                DrawTextInto(pixels, metrics.textX, lineY, text, metrics.textFont, TextColour);
            lineY += metrics.textFont.height + metrics.lineGap + 6;
        }
    }
};

}  // namespace

EFI_STATUS ConstructEasySystemInfoTile(std::unique_ptr<EasyTile>& tile, u16 code)
{
    return ConstructTile<EasySystemInfoTile, TileCode::SystemInfo>(tile, code);
}
