#include "easymode/EasyTile.h"

#include <algorithm>
#include <span>

#include "easymode/EasyModePage.h"
#include "render/GraphicsContext.h"
#include "render/Shapes.h"
#include "render/text/TextMeasure.h"

namespace {

// The tip is laid over the page at 229 / 255.
constexpr u32 TipOpacity = 229;
constexpr u32 TipTextColour = 0xF5F5F5;
constexpr i32 TipCornerRadius = 4;
constexpr u16 PanelSkinAlpha = 178;

// Clears the alpha of the corners outside a rounded rectangle, softening the edge pixel by how much of it lies
// inside.
void RoundCorners(Surface area, i32 radius)
{
    for (i32 y = 0; y < radius; ++y) {
        for (i32 x = 0; x < radius; ++x) {
            const i32 dx = radius - x;
            const i32 dy = radius - y;
            const i32 inside = radius * radius - (dx * dx + dy * dy) + radius;  // > 0 inside, with a soft rim.
            u32 keep = inside <= 0 ? 0 : inside >= 2 * radius ? 255 : static_cast<u32>(inside * 255 / (2 * radius));
            for (const auto& [px, py] :
                 {std::pair{x, y}, std::pair{area.width - 1 - x, y}, std::pair{x, area.height - 1 - y},
                  std::pair{area.width - 1 - x, area.height - 1 - y}}) {
                u32& pixel = area.At(px, py);
                const u32 alpha = AlphaOf(pixel) * keep / 255;
                pixel = (pixel & ColourMask) | (alpha << 24);
            }
        }
    }
}

std::vector<StringView> SplitLines(StringView text)
{
    std::vector<StringView> lines;
    while (!text.empty()) {
        const usize end = text.find(u'\n');
        lines.push_back(text.substr(0, end));
        if (end == StringView::npos)
            break;
        text.remove_prefix(end + 1);
    }
    return lines;
}

}  // namespace

EFI_STATUS TilePanel::Draw()
{
    const bool repaint = !drawn;
    if (repaint && title != NoString)
        SetText(LoadHiiString(title));
    TRY(SkinnedButton::Draw());
    if (repaint && paintOver && GetLayer())
        paintOver(GetLayer()->Pixels());
    return EFI_SUCCESS;
}

void TilePanel::PaintUnderneath(Surface pixels) const
{
    // What lies under the panel is the page's background, whatever the display showed before: read where it lies,
    // so that no panel keeps a copy of it.
    const GraphicsContext* graphics = Graphics();
    const Layer* background = graphics ? graphics->backgroundLayer : nullptr;
    if (background && background->Pixels().Bounds().Contains({x, y, pixels.width, pixels.height})) {
        GetBufferRect(background->Pixels(), x, y, pixels);
        return;
    }
    // Outside the background, transparent.
    for (i32 row = 0; row < pixels.height; ++row)
        std::ranges::fill(std::span(pixels.Row(row), usize(pixels.width)), KeyColour);
    if (background)
        GetBufferRect(background->Pixels(), x, y, pixels);
}

EasyTile::~EasyTile() = default;

EFI_STATUS EasyTile::Initialize(const SetupControlRecord* record)
{
    TRY(ControlBase::Initialize(record));
    tipText.clear();
    return EFI_SUCCESS;
}

EFI_STATUS EasyTile::InvalidateTilePanel()
{
    if (!panel)
        return EFI_UNSUPPORTED;
    panel->drawn = false;
    return EFI_SUCCESS;
}

void EasyTile::LoadPanelIcon(const Guid& file)
{
    panelIcon = LoadImageByGuid(file).value_or(LoadedImage{});
}

void EasyTile::DrawPanelIcon(Surface pixels, i32 atX, i32 atY) const
{
    if (!panelIcon.pixels.Empty())
        BlendBufferRect(panelIcon.pixels.View(), panelIcon.hasAlpha, pixels, atX, atY);
}

void EasyTile::BuildTileTip(StringId text)
{
    tipId_ = text;
    tipText.clear();
    tipBubble = {};
    tipTextImage = {};
    if (text == NoString || !layout)
        return;
    tipText = LoadHiiString(text);
    if (tipText.empty())
        return;
    const FontSize font = layout->tipFont;
    const LoadedImage empty;
    const EasyModePage* page = EasyPage();
    const LoadedImage& pointer = page ? page->TipPointer() : empty;
    const i32 pointerWidth = pointer.pixels.Width();
    const i32 pointerHeight = pointer.pixels.Height();

    // One line under its pointer, or the lines that the widest allowed text wraps into.
    const i32 textWidth = GetStringPixelWidth(tipText, font.width, font.height);
    i32 width = 2 * font.width + textWidth;
    i32 height = 2 * font.height;
    if (textWidth > layout->tipMaxTextWidth) {
        LineList wrapped = WrapTextByPixels(tipText, font.width, font.height, layout->tipMaxTextWidth);
        tipText = std::move(wrapped.text);
        width = 2 * font.width + layout->tipMaxTextWidth;
        height = font.height * (wrapped.count + 1);
    }

    Result<PixelImage> bubble = PixelImage::Allocate(width, pointerHeight + height, 0);
    Result<PixelImage> label = PixelImage::Allocate(width, pointerHeight + height, 0);
    if (!bubble || !label)
        return;
    // The box in the bubble's colour and alpha; the strip above it stays transparent but for the pointer.
    Surface box = bubble->View().Sub({0, pointerHeight, width, height});
    for (i32 row = 0; row < box.height; ++row)
        std::ranges::fill(std::span(box.Row(row), usize(box.width)), layout->tipColour);
    RoundCorners(box, TipCornerRadius);
    PutBufferRect(pointer.pixels.View(), bubble->View(), (width - pointerWidth) / 2, 0);

    // The text's coverage over transparent black, every line of it.
    i32 lineY = pointerHeight + font.height / 2;
    for (const StringView line : SplitLines(tipText)) {
        if (Result<TextImage> rendered = RenderString(line, font.width, font.height, TipTextColour))
            PutBufferRect(rendered->pixels.View(), label->View(), font.width, lineY);
        lineY += font.height;
    }
    tipBubble = *std::move(bubble);
    tipTextImage = *std::move(label);

    // Under the tile, kept inside the screen: moved left at the right edge, above the tile at the bottom.
    const GraphicsContext* graphics = Graphics();
    const Layer* background = graphics ? graphics->backgroundLayer : nullptr;
    const i32 screenWidth = background ? background->Width() : (graphics ? graphics->width : 0);
    const i32 screenHeight = background ? background->Height() : (graphics ? graphics->height : 0);
    const i32 tipWidth = tipBubble.Width();
    if (this->width > tipWidth) {
        tipX = (this->width - tipWidth) / 2 + x;
        if (tipX + tipWidth > screenWidth)
            tipX = screenWidth - tipWidth - 1;
    } else {
        const i32 overhang = (tipWidth - this->width) / 2;
        tipX = x > overhang ? x - overhang : (background ? background->x : 0);
        if (tipX + tipWidth > screenWidth)
            tipX = screenWidth - tipWidth - 1;
    }
    tipY = y + this->height;
    if (tipY + tipBubble.Height() > screenHeight)
        tipY = y - tipBubble.Height();
}

void EasyTile::DrawTileTip(Surface pixels) const
{
    // The label over the bubble, and both at the tip's opacity over whatever the page shows there: each pixel gets
    // the colour and alpha of the two laid over each other.
    const i32 rows = std::min({pixels.height, tipBubble.Height(), tipTextImage.Height()});
    const i32 columns = std::min({pixels.width, tipBubble.Width(), tipTextImage.Width()});
    const ConstSurface bubble = tipBubble.View();
    const ConstSurface label = tipTextImage.View();
    for (i32 row = 0; row < rows; ++row) {
        for (i32 column = 0; column < columns; ++column) {
            const u32 under = bubble.At(column, row);
            const u32 over = label.At(column, row);
            const u32 underAlpha = AlphaOf(under) * TipOpacity / 255;
            const u32 overAlpha = AlphaOf(over);
            const u32 alpha = overAlpha + underAlpha * (255 - overAlpha) / 255;
            u32 colour = 0;
            if (alpha != 0) {
                for (u32 shift : {0u, 8u, 16u}) {
                    const u32 top = (over >> shift) & 0xFF;
                    const u32 bottom = (under >> shift) & 0xFF;
                    const u32 mixed = (top * overAlpha + bottom * underAlpha * (255 - overAlpha) / 255) / alpha;
                    colour |= std::min<u32>(mixed, 255) << shift;
                }
            }
            pixels.At(column, row) = colour | (alpha << 24);
        }
    }
}

SkinColourSet TilePanelColours(u32 accent)
{
    const auto state = [accent](u32 shade) {
        return SkinColours{.outline = shade,
                           .innerOutline = shade,
                           .fill = shade,
                           .gradientMiddle = shade,
                           .gradientEnd = shade,
                           .text = accent & ColourMask};
    };
    return {state(0x1D1D1D), state(0x574008), state(0x1E1E1E)};
}

EFI_STATUS SetupTilePanel(std::unique_ptr<TilePanel>& panel, const TileRect& rect, const TilePanelLook& look)
{
    if (!panel)
        panel = TRY(TryMake<TilePanel>());
    TRY(panel->Initialize(nullptr));
    panel->textAlign = panel->textAlign | look.alignment;
    panel->SetCallback([](SkinnedButton& button, ActionObject&) { button.clicked = true; });
    panel->SetDimensions(rect.width, rect.height);
    panel->SetPosition(rect.x, rect.y);
    panel->SetColors(TilePanelColours(look.accent));
    // Blended over the page at 178 / 255 from the screen under it, which it keeps and follows.
    panel->alpha = PanelSkinAlpha;
    panel->style = panel->style | look.style | SkinStyle::Translucent;
    panel->title = look.title;
    if (look.title != NoString)
        panel->SetText(LoadHiiString(look.title));
    panel->SetFontSize(look.titleFont.width, look.titleFont.height);
    panel->SetTextPosition(look.titlePosition.x, look.titlePosition.y);
    static_cast<void>(panel->SetImageMode(2, SkinGradient::Box));
    return EFI_SUCCESS;
}

EFI_STATUS EasyPanelTile::HandleAction(ActionObject& action)
{
    return panel ? panel->HandleAction(action) : EFI_UNSUPPORTED;
}

EFI_STATUS EasyPanelTile::SetFocus(bool on)
{
    static_cast<void>(ControlBase::SetFocus(on));
    if (panel) {
        static_cast<void>(panel->SetFocus(on));
        if (!on)
            static_cast<void>(panel->SetState(~SkinState::Highlighted, SkinState::None));
    }
    return EFI_SUCCESS;
}
