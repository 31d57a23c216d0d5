/*
 * Gives the browser's items their shared behaviour: hover focus, tick counting, highlight, picture
 * and description lines. The flag in TextDump steers the output: while it is set, highlights and
 * pictures are left out and description lines are appended to its text. Layers are built once,
 * then kept by their holder and queued again on later draws.
 */
#include "tools/browser/BrowserItem.h"

#include <algorithm>

#include "core/support/HiiStrings.h"
#include "render/text/LayerHelpers.h"
#include "tools/browser/SystemBrowser.h"
#include "ui/ActionObject.h"

namespace {

// The description's colour: entry 15 of the text colours on no background.
constexpr u8 DescriptionAttribute = 0xFF;

}  // namespace

BrowserTextDump& TextDump()
{
    // Made at the first use: nothing runs constructors of globals in the firmware.
    static BrowserTextDump dump;
    return dump;
}

BrowserItem::~BrowserItem() = default;  // The picture layer leaves the compositor's list with it.

EFI_STATUS BrowserItem::Draw()
{
    DrawHighlight();
    return EFI_SUCCESS;
}

EFI_STATUS BrowserItem::HandleAction(ActionObject& action)
{
    return HoverTest(action);
}

EFI_STATUS BrowserItem::HoverTest(ActionObject& action)
{
    if (!action.IsPointer())
        return EFI_UNSUPPORTED;
    const bool inside = Contains(action.pointer.x, action.pointer.y);
    // Compared before focus is overwritten. Leaving the area thus reports success once, so the
    // caller learns that the highlight must go, while further moves outside report
    // EFI_UNSUPPORTED.
    const bool changed = inside != focus;
    focus = inside;
    return inside || changed ? EFI_SUCCESS : EFI_UNSUPPORTED;
}

bool BrowserItem::CountTick(ActionObject& action, u8 reload)
{
    if (!action.IsTicks())
        return false;
    // Ticks that piled up behind a slow redraw count each, so that a device is looked at as often.
    const u32 passed = std::max<u32>(action.ticks, 1);
    // The comparison keeps the unsigned subtraction from wrapping: 3 left and 5 passed gives 0.
    // Surplus ticks are dropped, and a new item, whose countdown is 0, fires at its first tick.
    refreshCountdown = static_cast<u8>(refreshCountdown > passed ? refreshCountdown - passed : 0);
    if (refreshCountdown > 0)
        return false;
    refreshCountdown = reload;
    return true;
}

void BrowserItem::DrawHighlight()
{
    if (TextDump().active || !focus)
        return;
    CreateBoxLayer(x, y, width, height, {.outline = 0xFA0A0A, .innerOutline = 0x4A47FF}, 0,
                   BoxStyle::Outline | BoxStyle::InnerOutline);
}

EFI_STATUS BrowserItem::ShowPicture(i32 pictureX, i32 pictureY)
{
    if (TextDump().active)
        return EFI_SUCCESS;
    // An existing layer keeps its first position; the coordinates passed now are not used.
    if (pictureLayer_) {
        // Over the board picture, which its window queued again under it.
        pictureLayer_->dirty = true;
        QueueLayer(*pictureLayer_);
        return EFI_SUCCESS;
    }
    // A failed load leaves pictureLayer_ empty, so the next call tries again.
    auto image = TRY(LoadImageByGuid(picture));
    auto layer = std::make_unique<Layer>();
    layer->SetPixels(std::move(image.pixels));
    layer->composition.perPixelAlpha = image.hasAlpha;
    layer->composition.keyEnabled = false;
    layer->x = pictureX;
    layer->y = pictureY;
    layer->callback = LayerCallback::ClearDirtyAfterBlit;
    QueueLayer(*layer);
    // The move hands over ownership only; the layer stays at the address that was queued.
    pictureLayer_ = std::move(layer);
    return EFI_SUCCESS;
}

String BrowserItem::LabelText() const
{
    return label == 0 ? String() : LoadHiiString(label);
}

String BlankLabel(StringView label)
{
    return String(label.size(), u' ');
}

void AddItemText(const String* line1, const String* line2, const String* line3)
{
    const String* lines[] = {line1, line2, line3};
    BrowserTextDump& dump = TextDump();
    if (dump.active) {
        for (const String* line : lines)
            if (line)
                dump.text += *line + u"\n";
        return;
    }
    const BrowserLayout& layout = CurrentBrowserLayout();
    const auto origin = BoardPictureOrigin();
    for (usize i = 0; i < 3; ++i)
        if (lines[i])
            DrawTextWithAttribute(origin.first + layout.textX,
                                  origin.second + layout.textY + static_cast<i32>(i * layout.lineSpacing), *lines[i],
                                  layout.textFontWidth, layout.textFontHeight, DescriptionAttribute);
}

void AddItemLines(const std::array<String, 3>& lines)
{
    // Empty lines are passed as null, so the text dump gets no blank line for them.
    AddItemText(lines[0].empty() ? nullptr : &lines[0], lines[1].empty() ? nullptr : &lines[1],
                lines[2].empty() ? nullptr : &lines[2]);
}

EFI_STATUS CreateTranslucentPanel(i32 panelX, i32 panelY, i32 panelWidth, i32 panelHeight,
                                  std::unique_ptr<Layer>& layer)
{
    // Position and size count only when the panel is first made.
    if (layer) {
        layer->dirty = true;
        QueueLayer(*layer);
        return EFI_SUCCESS;
    }
    auto pixels = TRY(PixelImage::Allocate(panelWidth, panelHeight, 0x050505));
    auto fresh = std::make_unique<Layer>();
    fresh->SetPixels(std::move(pixels));
    fresh->x = panelX;
    fresh->y = panelY;
    fresh->composition.keyEnabled = false;
    fresh->composition.alphaEnabled = true;
    fresh->composition.alpha = 153;
    fresh->callback = LayerCallback::ClearDirtyAfterBlit;
    QueueLayer(*fresh);
    // Stored last, so a failed allocation leaves the caller's pointer null and a later call starts
    // afresh.
    layer = std::move(fresh);
    return EFI_SUCCESS;
}
