#include "tools/dram/DramTweaker.h"

#include <algorithm>

#include "core/support/HiiStrings.h"
#include "core/support/Protocols.h"
#include "render/EasyModeLink.h"
#include "render/GraphicsContext.h"
#include "render/GraphicsScreen.h"
#include "render/Shapes.h"
#include "render/layout/ThemeImages.h"
#include "render/text/TextMeasure.h"
#include "render/text/TextRendering.h"
#include "strings/DramTweaker.h"
#include "tools/ToolLoop.h"
#include "ui/ActionObject.h"
#include "ui/dialogs/MessageBox.h"
#include "ui/dialogs/UpdateDialog.h"
#include "ui/widgets/DropDownList.h"

namespace {

constexpr u32 MarkColour = 0x72FF00;
constexpr u32 CursorColour = 0x00C6C4;
// How much of the pane covers the setup screen under it, of 255: the page's texts under a lighter pane stood out
// as ghosts between the module's lines.
constexpr u16 PaneAlpha = 250;
constexpr u32 TitleTabColour = 0x0F3A4A;
constexpr u32 TitleColour = 0xFAFAFA;
// The page's own gradient, from its top to its bottom, and the name of a set that the module does not offer.
constexpr u32 PageTop = 0x10222E;
constexpr u32 PageBottom = 0x0A141C;
constexpr u32 UnavailableSetColour = 0x707070;
// A drawn cursor: its outline and corners.
constexpr u32 CursorOutline = 0xFAFAFA;
constexpr i32 CursorCornerRadius = 4;
// The highlighted set's name is framed with these corners.
constexpr i32 HighlightCornerRadius = 3;
// The grid's cells start this far inside it, and it is this much wider and higher than they are.
constexpr i32 GridFrame = 2;
constexpr i32 GridSlack = 3;
// A line of text is this much taller than its font; the note keeps this much room more, and stops as far before Ok.
constexpr i32 TextLeading = 8;
constexpr i32 NoteRoom = 10;
// An information line's icon stands this much lower than its header's middle; the separator under the line is
// this many pixel rows, one for each of its colours.
constexpr i32 IconDrop = 3;
constexpr i32 SeparatorRows = 3;
static_assert(std::tuple_size_v<decltype(DramPageColours::separatorColours)> == SeparatorRows);
// A cell's text has this much room beyond its width.
constexpr i32 CellTextRoom = 2;
// Without a graphics context the page takes the smaller screen.
constexpr u32 NoScreenWidth = 1024;
constexpr u32 NoScreenHeight = 768;

void BlendText(Surface into, i32 x, i32 y, i32 width, i32 height, StringView text, u16 font, u32 colour,
               TextFlags flags = TextFlags::Left)
{
    if (text.empty() || width <= 0 || height <= 0)
        return;
    auto image = RenderTextBuffer(text, font, font, flags | TextFlags::SingleLine, KeyColour, colour, width, height);
    if (image)
        BlendBufferRect(image->View(), true, into, x, y);
}

// A light band at the middle line of the strip, darker towards its ends.
void FillMirroredGradient(Surface pixels, u32 from, u32 to)
{
    const i32 half = std::max(pixels.height / 2, 1);
    for (i32 y = 0; y < pixels.height; ++y) {
        const i32 distance = std::min(y, pixels.height - 1 - y);
        const u32 alpha = static_cast<u32>(255 * std::min(distance, half) / half);
        const u32 colour = AlphaBlendPixel(to, from, alpha);
        for (i32 x = 0; x < pixels.width; ++x)
            PaintPixel(pixels.At(x, y), colour);
    }
}

void FillVerticalGradient(Surface pixels, u32 from, u32 to)
{
    for (i32 y = 0; y < pixels.height; ++y) {
        const u32 colour = AlphaBlendPixel(to, from, static_cast<u32>(255 * y / std::max(pixels.height - 1, 1)));
        for (i32 x = 0; x < pixels.width; ++x)
            PaintPixel(pixels.At(x, y), colour);
    }
}

// The pictures of the page when the firmware volumes do not hold them.
LoadedImage DrawnMark(i32 size)
{
    LoadedImage image{.pixels = PixelImage::Allocate(size, size).value_or(PixelImage())};
    const Surface pixels = image.pixels.View();
    for (i32 thick = 0; thick < 3; ++thick) {
        DrawAALine(pixels, 2, size / 2 + thick - 1, size * 2 / 5, size - 3 + thick - 1, MarkColour);
        DrawAALine(pixels, size * 2 / 5, size - 3 + thick - 1, size - 2, 2 + thick - 1, MarkColour);
    }
    return image;
}

LoadedImage DrawnCursor(i32 width, i32 height)
{
    LoadedImage image{.pixels = PixelImage::Allocate(width, height, CursorColour).value_or(PixelImage())};
    DrawRoundedRect(image.pixels.View(), {0, 0, width, height}, CursorCornerRadius, CursorOutline);
    return image;
}

// The slot list hangs under the slot button, its rows a little lower than the button.
constexpr u16 SlotListMargin = 6;
constexpr u16 SlotListRowInset = 6;
constexpr u16 SlotListAlpha = 230;

// The slot and Ok buttons; the slot list shows its rows in their text colours.
struct ButtonFills {
    u32 outline, innerOutline, glyph, disabledFill, highlightFill, selectedFill, normalFill, text, highlightText;
};
constexpr ButtonFills PageButtonFills{.outline = 0x00AACF,
                                      .innerOutline = 0xB2EFFF,
                                      .glyph = 0x00AACF,
                                      .disabledFill = 0x202830,
                                      .highlightFill = 0x0E5F73,
                                      .selectedFill = 0x0B3346,
                                      .normalFill = 0x0A2A3A,
                                      .text = 0xD8D8D8,
                                      .highlightText = 0x00FFFB};
constexpr SkinColours SlotRowColours{.outline = 0x00C6C4,
                                     .innerOutline = 0x00C6C4,
                                     .fill = 0x00C6C4,
                                     .gradientMiddle = 0x007370,
                                     .gradientEnd = 0x00C6C4,
                                     .text = 0xFAFAFA};

void SetPageButtonColours(ButtonControl& button)
{
    const ButtonFills& f = PageButtonFills;
    button.SetFillColors(f.outline, f.innerOutline, f.glyph, f.disabledFill, f.highlightFill, f.selectedFill,
                         f.normalFill, f.text, f.highlightText);
}

LoadedImage LoadOr(const Guid& file, LoadedImage fallback)
{
    if (auto loaded = LoadImageByGuid(file); loaded && !loaded->pixels.Empty())
        return std::move(*loaded);
    return fallback;
}

}  // namespace

DramTweakerPage::~DramTweakerPage()
{
    slotList_.reset();
    slotButton_.reset();
    okButton_.reset();
}

EFI_STATUS DramTweakerPage::Initialize(u16 pageId)
{
    TRY(SkinnedButton::Initialize(nullptr));
    const GraphicsContext* screen = Graphics();
    layout = &ChooseDramPageLayout(screen ? u32(screen->width) : NoScreenWidth,
                                   screen ? u32(screen->height) : NoScreenHeight);
    // Over the easy page the pane covers the page's own header as well.
    geometry = IsEasyModeActive() ? layout->easyMode : layout->normal;
    // Blended over what the screen showed under it when it was first drawn; the page paints its own title.
    style = SkinStyle::Translucent;
    alpha = PaneAlpha;
    imageCount = 1;
    SetPosition(geometry->x, geometry->y);
    SetDimensions(geometry->width, geometry->height);

    table.Load(pageId);  // Without the service the table stays empty, which the runner tells the user.
    currentTab = 0;
    for (u16 tab = 0; tab < table.tabs.size(); ++tab)
        if (table.tabs[tab].groupIndex == pageId) {
            currentTab = tab;
            break;
        }
    icon_ = LoadOr(
        layout->icon,
        LoadOr(layout == &DramPageLayout1920 ? Theme1920::HelpIcons[1] : Theme1024::HelpIcons[1], LoadedImage()));
    cursor_ = LoadOr(layout->cursor, DrawnCursor(geometry->cellWidth - 4, geometry->cellHeight - 2));
    mark_ = LoadOr(layout->mark, DrawnMark(geometry->cellHeight / 2));
    highlightRow = highlightColumn = cursorRow = cursorColumn = headerRow = 0;
    focusArea = DramFocus::SlotSelector;
    PlaceTable();
    return EFI_SUCCESS;
}

void DramTweakerPage::PlaceTable()
{
    const DramPageGeometry& g = *geometry;
    nameWidth_ = 0;
    for (const String& name : table.columnNames)
        nameWidth_ =
            std::max<u16>(nameWidth_, static_cast<u16>(GetStringPixelWidth(name, g.columnNameFont, g.columnNameFont)));
    const i32 gridWidth = g.cellWidth * table.RowCount() + GridSlack;
    const i32 gridHeight = g.cellHeight * table.ColumnCount() + GridSlack;
    const i32 areaLeft = g.dividerX + g.dividerWidth;
    const i32 x0 = (g.width - (g.nameGap + gridWidth + nameWidth_) - areaLeft) / 2 + g.x + areaLeft;
    gridX_ = x0 + nameWidth_ + g.nameGap;
    const i32 total = g.headerStripHeight + gridHeight;
    // Centred on the divider when it fits, else reaching above it by half of what is too much.
    const i32 top = g.dividerY + (g.dividerHeight - total) / 2;
    gridY_ = g.y + top + g.headerStripHeight;
}

Rect DramTweakerPage::GridRect() const
{
    return {gridX_, gridY_, geometry->cellWidth * table.RowCount() + GridSlack,
            geometry->cellHeight * table.ColumnCount() + GridSlack};
}

Rect DramTweakerPage::HeaderRect() const
{
    return {gridX_ + GridFrame, gridY_ - geometry->headerStripHeight, geometry->cellWidth * table.RowCount(),
            geometry->headerStripHeight};
}

EFI_STATUS DramTweakerPage::CreateButtons()
{
    const DramPageGeometry& g = *geometry;
    if (!slotButton_) {
        slotLabel_ = currentTab < table.tabs.size() ? table.tabs[currentTab].name : String();
        auto button = CreateButton([this](ButtonControl&, ActionObject&) { OpenSlotList(); },
                                   static_cast<u16>(g.x + (g.stripWidth - g.slotButtonWidth) / 2),
                                   static_cast<u16>(g.y + g.slotButtonY), slotLabel_.c_str());
        if (button) {
            slotButton_ = std::move(*button);
            slotButton_->SetDimensions(g.slotButtonWidth, g.slotButtonHeight);
            slotButton_->fontWidth = slotButton_->fontHeight = g.slotButtonFont;
            SetPageButtonColours(*slotButton_);
        }
    }
    if (!okButton_) {
        okLabel_ = LoadHiiString(Str::DramOk);
        auto button = CreateButton([this](ButtonControl&, ActionObject&) { ConfirmDramTimingUpdate(); },
                                   static_cast<u16>(g.x + g.okX), static_cast<u16>(g.y + g.okY), okLabel_.c_str());
        if (button) {
            okButton_ = std::move(*button);
            okButton_->SetDimensions(g.okWidth, g.okHeight);
            okButton_->fontWidth = okButton_->fontHeight = g.okFont;
            SetPageButtonColours(*okButton_);
        }
    }
    return EFI_SUCCESS;
}

EFI_STATUS DramTweakerPage::BuildStaticImage()
{
    const DramPageGeometry& g = *geometry;
    static_ = TRY(PixelImage::Allocate(g.width, g.height, 0));
    const Surface page = static_.View();
    FillVerticalGradient(page, PageTop, PageBottom);
    FillMirroredGradient(page.Sub({0, 0, g.stripWidth, g.height}), DramColours.stripFrom, DramColours.stripTo);

    // The title in its tab.
    const String title = LoadHiiString(Str::DramTweakerTitle);
    const i32 tabWidth = GetStringPixelWidth(title, g.titleFont, g.titleFont) + 4 * g.titleFont;
    const Surface tab = page.Sub({0, 0, tabWidth, g.titleFont * 2});
    FillRect(tab, TitleTabColour);
    BlendText(page, 0, 0, tabWidth, g.titleFont * 2, title, g.titleFont, TitleColour, TextFlags::Centred);

    // The module of the slot.
    BlendText(page, 0, g.slotHeaderY, g.stripWidth, g.slotHeaderFont + TextLeading,
              LoadHiiString(Str::DramSlotSelection), g.slotHeaderFont, DramColours.slotHeaderColour,
              TextFlags::Centred);
    struct InfoLine {
        StringId header;
        DramModuleInfo value;
    };
    constexpr InfoLine Lines[] = {{Str::DramManufacturer, DramModuleInfo::Manufacturer},
                                  {Str::DramModuleSize, DramModuleInfo::ModuleSize},
                                  {Str::DramMaxBandwidth, DramModuleInfo::MaxBandwidth},
                                  {Str::DramSpdExtension, DramModuleInfo::SpdExtension},
                                  {Str::DramWeekYear, DramModuleInfo::WeekYear}};
    const DramGroupRecord* group = CurrentGroup() < table.groups.size() ? &table.groups[CurrentGroup()] : nullptr;
    for (usize i = 0; i < std::size(Lines); ++i) {
        const i32 lineY = g.firstLineY + (g.lineHeight + g.lineGap) * static_cast<i32>(i);
        const i32 iconWidth = icon_.pixels.Width();
        if (!icon_.pixels.Empty())
            BlendBufferRect(icon_.pixels.View(), icon_.hasAlpha, page, g.infoX,
                            lineY + (g.headerFont - icon_.pixels.Height()) / 2 + IconDrop);
        const i32 textX = g.infoX + iconWidth + g.headerFont / 2;
        BlendText(page, textX, lineY, g.stripWidth - textX, g.headerFont + TextLeading, LoadHiiString(Lines[i].header),
                  g.headerFont, DramColours.headerColour);
        if (group)
            BlendText(page, g.infoX + g.headerFont + iconWidth, lineY + g.valueOffset,
                      g.stripWidth - g.infoX - g.headerFont - iconWidth, g.valueFont + TextLeading,
                      group->Info(Lines[i].value), g.valueFont, DramColours.valueColour);
        const i32 separatorY = lineY + g.lineGap - SeparatorRows - 1;
        for (i32 row = 0; row < SeparatorRows; ++row)
            DrawHLine(page, g.infoX, separatorY + row, g.stripWidth - 2 * g.infoX, DramColours.separatorColours[row]);
    }
    // The divider.
    for (i32 column = 0; column < g.dividerWidth; ++column)
        DrawVLine(page, g.dividerX + column, g.dividerY, g.dividerHeight, DramColours.dividerColours[column % 3]);

    // The timing table: the sets across the top, the parameters down the left, a cell for each pair.
    const i32 gx = gridX_ - g.x;
    const i32 gy = gridY_ - g.y;
    const Rect grid{gx, gy, g.cellWidth * table.RowCount() + GridSlack, g.cellHeight * table.ColumnCount() + GridSlack};
    const Surface gridPixels = page.Sub(grid);
    FillVerticalGradient(gridPixels, DramColours.gridFrom, DramColours.gridTo);
    DrawRect(gridPixels, {0, 0, grid.width, grid.height}, DramColours.gridOutline);
    DrawRect(gridPixels, {1, 1, grid.width - 2, grid.height - 2}, DramColours.gridInnerOutline);
    for (u16 c = 1; c < table.ColumnCount(); ++c)
        DrawHLine(gridPixels, GridFrame, 1 + g.cellHeight * c, grid.width - 2 * GridFrame,
                  DramColours.gridLineParameters);
    for (u16 r = 1; r < table.RowCount(); ++r)
        DrawVLine(gridPixels, 1 + g.cellWidth * r, GridFrame, grid.height - 2 * GridFrame, DramColours.gridLineSets);
    for (u16 c = 0; c < table.ColumnCount(); ++c) {
        const i32 lineY = gy + GridFrame + g.cellHeight * c;
        BlendText(page, gx - g.nameGap - nameWidth_ + g.shadowOffset, lineY + g.shadowOffset, nameWidth_, g.cellHeight,
                  table.columnNames[c], g.columnNameFont, DramColours.nameShadowColour, TextFlags::Right);
        BlendText(page, gx - g.nameGap - nameWidth_, lineY, nameWidth_, g.cellHeight, table.columnNames[c],
                  g.columnNameFont, DramColours.nameColour, TextFlags::Right);
    }
    for (u16 r = 0; r < table.RowCount(); ++r) {
        const i32 cellX = gx + GridFrame + g.cellWidth * r;
        const i32 stripY = gy - g.headerStripHeight;
        BlendText(page, cellX + g.shadowOffset, stripY + g.shadowOffset, g.cellWidth, g.headerStripHeight,
                  table.rowNames[r], g.rowNameFont, DramColours.nameShadowColour, TextFlags::Centred);
        BlendText(page, cellX, stripY, g.cellWidth, g.headerStripHeight, table.rowNames[r], g.rowNameFont,
                  RowShown(r) ? DramColours.nameColour : UnavailableSetColour, TextFlags::Centred);
        if (!RowShown(r))
            continue;
        for (u16 c = 0; c < table.ColumnCount(); ++c) {
            const String& text = table.CellText(CurrentGroup(), r, c);
            if (text.empty())
                continue;
            const i32 textWidth = GetStringPixelWidth(text, g.cellFont, g.cellFont);
            const i32 textX = gx + g.cellWidth * (r + 1) - g.cellFont + GridFrame - textWidth;
            BlendText(page, textX, gy + GridFrame + g.cellHeight * c, textWidth + CellTextRoom, g.cellHeight, text,
                      g.cellFont, DramColours.cellTextColour);
        }
    }
    BlendText(page, g.noteX, g.noteY, g.okX - g.noteX - NoteRoom, g.noteFont + NoteRoom, LoadHiiString(Str::DramNote),
              g.noteFont, DramColours.noteColour);
    return EFI_SUCCESS;
}

void DramTweakerPage::PaintDynamic(Surface page)
{
    const DramPageGeometry& g = *geometry;
    const i32 gx = gridX_ - g.x;
    const i32 gy = gridY_ - g.y;
    if (focusArea == DramFocus::RowHeaders && RowShown(highlightRow) && !table.rowNames[highlightRow].empty()) {
        const Rect cell{gx + GridFrame + g.cellWidth * highlightRow, gy - g.headerStripHeight, g.cellWidth,
                        g.headerStripHeight};
        KeepUnder(page, cell);
        DrawRoundedRect(page, {cell.x + 1, cell.y + 1, cell.width - 2, cell.height - 2}, HighlightCornerRadius,
                        DramColours.highlightTextColour);
        BlendText(page, cell.x, cell.y, cell.width, cell.height, table.rowNames[highlightRow], g.rowNameFont,
                  DramColours.highlightTextColour, TextFlags::Centred);
    }
    if (focusArea == DramFocus::Cells && RowShown(cursorRow)) {
        const String& text = table.CellText(CurrentGroup(), cursorRow, cursorColumn);
        if (!text.empty() && !cursor_.pixels.Empty()) {
            const i32 cx = gx + g.cellWidth * cursorRow + GridFrame;
            const i32 cy = gy + g.cellHeight * cursorColumn + 1;
            const i32 textWidth = GetStringPixelWidth(text, g.cellFont, g.cellFont);
            const i32 textX = cx + g.cellWidth - g.cellFont / 2 - 1 - textWidth - g.cellFont / 2;
            const Rect image{cx, cy, cursor_.pixels.Width(), cursor_.pixels.Height()};
            const i32 left = std::min<i32>(image.x, textX);
            KeepUnder(page,
                      {left, cy, std::max<i32>(image.Right(), textX + textWidth + CellTextRoom) - left, image.height});
            BlendBufferRect(cursor_.pixels.View(), cursor_.hasAlpha, page, cx, cy);
            BlendText(page, textX, cy, textWidth + CellTextRoom, cursor_.pixels.Height(), text, g.cellFont,
                      DramColours.cursorTextColour);
        }
    }
    for (u16 c = 0; c < table.selections.size() && c < table.ColumnCount(); ++c) {
        const DramTimingSelection& mark = table.selections[c];
        if (!mark.marked || mark.group != CurrentGroup() || !RowShown(mark.row) ||
            table.CellText(mark.group, mark.row, c).empty() || mark_.pixels.Empty())
            continue;
        const i32 markX = gx + g.cellWidth * mark.row + mark_.pixels.Width() / 2 + 2;
        const i32 markY = gy + g.cellHeight * c + (g.cellHeight - mark_.pixels.Height()) / 2 + 2;
        KeepUnder(page, {markX, markY, mark_.pixels.Width(), mark_.pixels.Height()});
        BlendBufferRect(mark_.pixels.View(), mark_.hasAlpha, page, markX, markY);
    }
}

void DramTweakerPage::KeepUnder(Surface pixels, const Rect& rect)
{
    const Rect inside = rect.Intersect(pixels.Bounds());
    if (inside.Empty())
        return;
    // Without room for the copy the pane is composed afresh at the next draw instead.
    auto copy = PixelImage::CopyOf(pixels.Sub(inside));
    if (!copy) {
        paneBuilt_ = false;
        return;
    }
    covered_.push_back({inside, std::move(*copy)});
}

void DramTweakerPage::PutBackUnder(Surface pixels)
{
    // Latest first: where two overlap, the older copy holds the pane itself.
    for (auto piece = covered_.rbegin(); piece != covered_.rend(); ++piece)
        PutBufferRect(piece->pixels.View(), pixels, piece->rect.x, piece->rect.y);
    covered_.clear();
}

EFI_STATUS DramTweakerPage::Draw()
{
    if (gridReload || !paneBuilt_ || !layer_) {
        TRY(BuildStaticImage());
        SetStateImage(0, std::move(static_));
        // Blended into the layer over the screen under the page; the layer then holds the pane until it changes.
        TRY(SkinnedButton::Draw());
        SetStateImage(0, PixelImage());
        drawn = true;
        covered_.clear();
        gridReload = false;
        paneBuilt_ = true;
    } else {
        TRY(SkinnedButton::Draw());
        PutBackUnder(layer_->Pixels());
    }
    // The cursor, the highlight and the marks go over the pane.
    if (layer_)
        PaintDynamic(layer_->Pixels());
    CreateButtons();
    if (slotButton_)
        slotButton_->SetState(~ButtonState::Disabled, slotList_ ? ButtonState::Disabled : ButtonState::None);
    for (ButtonControl* button : {slotButton_.get(), okButton_.get()})
        if (button) {
            button->drawn = false;
            button->Draw();
        }
    if (slotList_)
        slotList_->Draw();
    return EFI_SUCCESS;
}

void DramTweakerPage::FollowCursor()
{
    highlightRow = cursorRow;
    highlightColumn = cursorColumn;
}

void DramTweakerPage::FollowHeader()
{
    highlightRow = headerRow;
    highlightColumn = 0;
}

void DramTweakerPage::ChooseTab(u16 tab)
{
    if (tab >= table.tabs.size())
        return;
    currentTab = tab;
    slotLabel_ = table.tabs[tab].name;
    if (slotButton_)
        slotButton_->SetText(slotLabel_.c_str());
    gridReload = true;
}

void DramTweakerPage::OpenSlotList()
{
    if (table.tabs.empty() || slotList_ || !slotButton_)
        return;
    // The slots' names go into our own package once for the page: the list shows texts by their ids.
    if (slotNameIds_.size() != table.tabs.size()) {
        slotNameIds_.clear();
        for (const DramTabRecord& tab : table.tabs)
            slotNameIds_.push_back(NewStringAllLanguages(OwnStrings(), tab.name).value_or(NoString));
    }
    auto made = DropDownList::Create();
    if (!made)
        return;
    DropDownList& list = **made;
    const DramPageGeometry& g = *geometry;
    const u16 rows = static_cast<u16>(table.tabs.size());
    const u16 rowHeight = static_cast<u16>(g.slotButtonHeight - SlotListRowInset);
    if (Failed(list.Initialize(DropDownConfig{.rowWidth = g.slotButtonWidth,
                                              .rowHeight = rowHeight,
                                              .listOffsetX = SlotListMargin,
                                              .listOffsetY = SlotListMargin,
                                              .textX = 0,
                                              .textY = static_cast<u16>((rowHeight - g.slotButtonFont) / 2),
                                              .iconMargin = 0,
                                              .iconY = 0,
                                              .visibleRows = rows,
                                              .itemCount = rows,
                                              .highlightTransparency = 0,
                                              .highlightBlend = 0,
                                              .rowSpacing = 0})))
        return;
    list.listFlags = DropDownFlags::CentreText | DropDownFlags::RaiseOnDraw;
    list.style = SkinStyle::Translucent;
    list.alpha = SlotListAlpha;
    list.SetColors({SlotRowColours, SlotRowColours, SlotRowColours});
    list.SetDimensions(static_cast<u16>(g.slotButtonWidth + 2 * SlotListMargin),
                       static_cast<u16>(rowHeight * rows + 2 * SlotListMargin));
    list.SetPosition(slotButton_->x, static_cast<u16>(slotButton_->y + slotButton_->height + SlotListMargin));
    list.SetListFonts(g.slotButtonFont, g.slotButtonFont, g.slotButtonFont, g.slotButtonFont);
    if (Failed(list.SetItems(OwnStrings(), slotNameIds_)))
        return;
    list.SetListColors(PageButtonFills.text, PageButtonFills.highlightText, PageButtonFills.highlightFill);
    list.SetChoiceCallback([this](DropDownList&, u16 chosen) {
        ChooseTab(chosen);
        slotChosen_ = true;
    });
    list.selected = currentTab;
    if (Failed(list.SetImageMode(1, SkinGradient::Box)))
        return;
    slotList_ = *std::move(made);
}

void DramTweakerPage::CloseSlotList()
{
    slotList_.reset();
    // What lay under the list is put back by the next draw.
    drawn = false;
    if (slotButton_)
        slotButton_->SetState(~ButtonState::All, ButtonState::Highlighted);
}

EFI_STATUS DramTweakerPage::HandleSlotSelector(ActionObject& action, ActionCode code)
{
    if (slotList_) {
        focusArea = DramFocus::SlotSelector;
        slotChosen_ = false;
        const EFI_STATUS status = slotList_->HandleAction(action);
        if (status == EFI_ABORTED || (status == EFI_SUCCESS && slotChosen_)) {
            CloseSlotList();
            return EFI_SUCCESS;
        }
        // The slot under the list's selection shows at once behind the list.
        if (status == EFI_SUCCESS && slotList_->selected != currentTab)
            ChooseTab(slotList_->selected);
        return status;
    }
    if (action.IsPointer()) {
        if (!slotButton_ || slotButton_->HandleAction(action) != EFI_SUCCESS)
            return EFI_UNSUPPORTED;
        focusArea = DramFocus::SlotSelector;
        return EFI_SUCCESS;
    }
    if (!action.IsKey() || focusArea != DramFocus::SlotSelector)
        return EFI_UNSUPPORTED;
    EFI_STATUS status = EFI_UNSUPPORTED;
    if (code == ActionCode::Tab) {
        focusArea = DramFocus::RowHeaders;
        FollowHeader();
        status = EFI_SUCCESS;
    } else if (code == ActionCode::Enter) {
        OpenSlotList();
        status = EFI_SUCCESS;
    }
    if (slotButton_)
        slotButton_->SetState(~ButtonState::Highlighted,
                              focusArea == DramFocus::SlotSelector ? ButtonState::Highlighted : ButtonState::None);
    return status;
}

EFI_STATUS DramTweakerPage::HandleCells(ActionObject& action, ActionCode code)
{
    const DramPageGeometry& g = *geometry;
    if (action.IsPointer()) {
        const Rect grid = GridRect();
        const Rect inside{grid.x - 2, grid.y - 2, grid.width - 4, grid.height - 4};
        if (!inside.Contains(action.pointer.x, action.pointer.y))
            return EFI_UNSUPPORTED;
        const u16 row = static_cast<u16>((i64{action.pointer.x} - gridX_ + 2) / g.cellWidth);
        const u16 column = static_cast<u16>((i64{action.pointer.y} - gridY_ + 2) / g.cellHeight);
        if (row >= table.RowCount() || column >= table.ColumnCount())
            return EFI_UNSUPPORTED;
        cursorRow = row;
        cursorColumn = column;
        focusArea = DramFocus::Cells;
        if (code == ActionCode::Click)
            table.Toggle(CurrentGroup(), row, column);
        FollowCursor();
        return EFI_SUCCESS;
    }
    if (!action.IsKey() || focusArea != DramFocus::Cells)
        return EFI_UNSUPPORTED;
    switch (code) {
    case ActionCode::Left:
        if (cursorRow == 0)
            return EFI_UNSUPPORTED;
        --cursorRow;
        break;
    case ActionCode::Right:
        if (cursorRow + 1 >= table.RowCount() || !RowShown(static_cast<u16>(cursorRow + 1)))
            return EFI_UNSUPPORTED;
        ++cursorRow;
        break;
    case ActionCode::Up:
        if (cursorColumn == 0) {
            headerRow = cursorRow;
            focusArea = DramFocus::RowHeaders;
            FollowHeader();
            return EFI_SUCCESS;
        }
        --cursorColumn;
        return EFI_SUCCESS;
    case ActionCode::Down:
        if (cursorColumn + 1 >= table.ColumnCount())
            return EFI_UNSUPPORTED;
        ++cursorColumn;
        break;
    case ActionCode::Tab:
        focusArea = DramFocus::OkButton;
        if (okButton_)
            okButton_->SetState(~ButtonState::Highlighted, ButtonState::Highlighted);
        return EFI_SUCCESS;
    case ActionCode::Enter:
        table.Toggle(CurrentGroup(), cursorRow, cursorColumn);
        return EFI_SUCCESS;
    default:
        return EFI_UNSUPPORTED;
    }
    FollowCursor();
    return EFI_SUCCESS;
}

EFI_STATUS DramTweakerPage::HandleRowHeaders(ActionObject& action, ActionCode code)
{
    if (action.IsPointer()) {
        const Rect header = HeaderRect();
        if (!header.Contains(action.pointer.x, action.pointer.y) || geometry->cellWidth == 0)
            return EFI_UNSUPPORTED;
        headerRow = static_cast<u16>((i64{action.pointer.x} - header.x) / geometry->cellWidth);
        if (headerRow >= table.RowCount())
            return EFI_UNSUPPORTED;
        focusArea = DramFocus::RowHeaders;
        if (code == ActionCode::Click)
            table.MarkRow(CurrentGroup(), headerRow);
        FollowHeader();
        return EFI_SUCCESS;
    }
    if (!action.IsKey() || focusArea != DramFocus::RowHeaders)
        return EFI_UNSUPPORTED;
    switch (code) {
    case ActionCode::Left:
        if (headerRow == 0)
            return EFI_UNSUPPORTED;
        --headerRow;
        break;
    case ActionCode::Right:
        if (headerRow + 1 >= table.RowCount() || !RowShown(static_cast<u16>(headerRow + 1)))
            return EFI_UNSUPPORTED;
        ++headerRow;
        break;
    case ActionCode::Down:
        cursorRow = headerRow;
        cursorColumn = 0;
        focusArea = DramFocus::Cells;
        FollowCursor();
        return EFI_SUCCESS;
    case ActionCode::Tab:
        focusArea = DramFocus::Cells;
        FollowCursor();
        return EFI_SUCCESS;
    case ActionCode::Enter:
        table.MarkRow(CurrentGroup(), headerRow);
        break;
    default:
        return EFI_UNSUPPORTED;
    }
    FollowHeader();
    return EFI_SUCCESS;
}

EFI_STATUS DramTweakerPage::HandleOkButton(ActionObject& action, ActionCode code)
{
    if (okButton_ && okButton_->HandleAction(action) == EFI_SUCCESS) {
        focusArea = DramFocus::OkButton;
        return okActivated ? EFI_ABORTED : EFI_SUCCESS;
    }
    EFI_STATUS status = EFI_UNSUPPORTED;
    if (action.IsKey() && focusArea == DramFocus::OkButton && code == ActionCode::Tab) {
        focusArea = DramFocus::SlotSelector;
        if (slotButton_)
            slotButton_->SetState(~ButtonState::Highlighted, ButtonState::Highlighted);
        status = EFI_SUCCESS;
    }
    if (okButton_)
        okButton_->SetState(~ButtonState::Highlighted,
                            focusArea == DramFocus::OkButton ? ButtonState::Highlighted : ButtonState::None);
    return status;
}

EFI_STATUS DramTweakerPage::HandleAction(ActionObject& action)
{
    // Mapped before anything that can open a box, which shares the action object of the screen.
    const ActionCode code = action.IsPointer() ? MapPointerToAction(action.pointer)
                            : action.IsKey()   ? MapKeyToAction(action.key)
                                               : ActionCode::None;
    // While the slot list is open it has every action: nothing behind it reacts to a click or a key meant for it.
    const bool listOpen = slotList_ != nullptr;
    if (const EFI_STATUS slot = HandleSlotSelector(action, code); listOpen || slot == EFI_SUCCESS)
        return slot;
    if (HandleCells(action, code) == EFI_SUCCESS)
        return EFI_SUCCESS;
    if (HandleRowHeaders(action, code) == EFI_SUCCESS)
        return EFI_SUCCESS;
    const EFI_STATUS ok = HandleOkButton(action, code);
    if (ok == EFI_SUCCESS || ok == EFI_ABORTED)
        return ok;
    if (code == ActionCode::Escape)
        return EFI_ABORTED;
    return ok;
}

void DramTweakerPage::ConfirmDramTimingUpdate()
{
    okActivated = true;  // The page closes after this, whatever the user answers.
    if (table.MarkCount() == 0)
        return;
    const String title = LoadHiiString(Str::DramTweakerTitle);
    if (title.empty())
        return;
    const String text = BuildDramConfirmationText(table);
    // Cancel is preselected: Enter right away changes nothing.
    u16 choice = 0;
    if (Failed(RunUpdateDialog(title, text.c_str(), nullptr, choice, 0, UpdateButtonSet::OkCancel)) || choice != 1)
        return;
    if (Failed(ApplyDramTimingsToSetup(table.selections)))
        ShowMessageBoxByIds(Str::DramTweakerTitle, Str::DramStoreFailed, u8(MessageBoxType::Ok));
}

EFI_STATUS RunDramTweaker(HiiHandle, u16 pageId)
{
    // The help panel is not drawn behind the tweaker's pane; each run gives back what it found.
    const bool helpPanel = HelpPanelEnabled();
    SetHelpPanelEnabled(false);
    EFI_STATUS status = EFI_SUCCESS;
    {
        auto page = TryMake<DramTweakerPage>();
        if (!page) {
            SetHelpPanelEnabled(helpPanel);
            return page.error();
        }
        status = (*page)->Initialize(pageId);
        if (Succeeded(status) && (*page)->table.Empty()) {
            status = EFI_NOT_FOUND;
            ShowMessageBoxByIds(Str::DramTweakerTitle, Str::DramNoTimings, u8(MessageBoxType::Ok));
        } else if (Succeeded(status)) {
            status = RunToolLoop(**page);
        }
    }
    FlushLayers();
    SetHelpPanelEnabled(helpPanel);
    return status;
}

namespace {

EFI_STATUS EFIAPI RunDramTweakerForPeer(HiiHandle handle, u16 pageId)
{
    return RunDramTweaker(handle, pageId);
}

}  // namespace

bool InstallDramTweakerEntry()
{
    if (auto* memory = FindProtocol<MemoryTweakProtocol>())
        memory->RunTweaker = RunDramTweakerForPeer;
    return false;
}
