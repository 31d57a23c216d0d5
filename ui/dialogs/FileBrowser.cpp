#include "ui/dialogs/FileBrowser.h"

#include <algorithm>
#include <span>

#include "ActionCode.h"
#include "core/support/HiiStrings.h"
#include "render/Frames.h"
#include "render/GraphicsContext.h"
#include "render/Shapes.h"
#include "render/text/TextMeasure.h"
#include "render/text/TextRendering.h"
#include "strings/Dialogs.h"
#include "strings/Widgets.h"
#include "ui/ActionObject.h"
#include "ui/dialogs/MessageBox.h"
#include "ui/dialogs/ModalLoop.h"
#include "ui/widgets/Button.h"

namespace {

// The longest name that the name box holds.
constexpr usize NameLength = 64;
// What a list row leaves free on each side of its text.
constexpr i32 DescriptionTextInset = 4;

// The owner's description lines as the panel's rows: a line wider than a row goes on in the rows under it, so that
// nothing of it is cut off.
std::vector<String> WrapDescription(std::span<const String> lines, u16 fontWidth, u16 fontHeight, i32 width)
{
    std::vector<String> rows;
    for (const String& line : lines) {
        const LineList wrapped = WrapTextByPixels(line, fontWidth, fontHeight, static_cast<u64>(std::max(width, 1)));
        usize at = 0;
        for (u16 n = 0; n < std::max<u16>(wrapped.count, 1); ++n) {
            const StringView row = LineAt(wrapped.text, at);
            rows.emplace_back(row);
            at += row.size() + 1;
        }
    }
    return rows;
}
// The caret's visibility changes every this many ticks while the box has the focus.
constexpr u8 BlinkTicks = 5;

constexpr u32 RowTextColour = 0x141414;
constexpr u32 FileSelectedColour = 0x00FCFF;
constexpr u32 FileBarColour = 0x14778A;
constexpr u32 DescriptionSelectedColour = 0xF5F5F5;
constexpr u32 PanelTitleColour = 0xF5F5F5;
constexpr BoxStyle GradientBoxStyle = BoxStyle::VerticalGradient | BoxStyle::InnerOutline | BoxStyle::Outline;
constexpr BoxStyle PlainGradient = BoxStyle::VerticalGradient | BoxStyle::WholeRect;
// The dialog's own box, under everything else.
constexpr u32 DialogOutline = 0xADADAD;
constexpr u32 DialogInnerOutline = 0xFFFFFF;
constexpr u32 DialogGradientTop = 0xF8F8F8;
constexpr u32 DialogGradientBottom = 0xC5C7C8;
// The Select Disk bar's label, and its two faces.
constexpr u32 DiskTextColour = 0xD3D3D3;
constexpr u32 DiskHighlightedTextColour = 0xFAFAFA;
struct DiskBarFace {
    u32 outline, innerOutline, gradientTop, gradientBottom;
};
constexpr DiskBarFace DiskBarNormal{
    .outline = 0x000000, .innerOutline = 0xA6A6A6, .gradientTop = 0x7D7E7D, .gradientBottom = 0x0E0E0E};
constexpr DiskBarFace DiskBarHighlighted{
    .outline = 0x5E6F77, .innerOutline = 0xFFFFFF, .gradientTop = 0xCFDDE8, .gradientBottom = 0x596A72};
// The panels: a header bar whose gradient ends in one colour, a body box, and a bar along the body's bottom.
constexpr u32 FilesHeaderTop = 0x6A6A6A;
constexpr u32 DescriptionHeaderTop = 0x464646;
constexpr u32 PanelHeaderBottom = 0x262626;
constexpr u32 PanelBodyOutline = 0x464646;
constexpr u32 PanelBodyInnerOutline = 0x8D8D8D;
constexpr u32 PanelBodyTop = 0xC0C0C0;
constexpr u32 PanelBodyBottom = 0x8D8D8D;
constexpr u32 PanelBottomBarTop = 0x8D8D8D;
constexpr u32 PanelBottomBarBottom = 0x464646;
// The volume list: the screen behind it darkened by this colour at this alpha, and its own background.
constexpr u32 VolumeCoverColour = 0x050505;
constexpr u32 VolumeCoverAlpha = 102;
constexpr i32 VolumeCoverBlur = 5;  // The side of the blur's window.
constexpr i32 VolumeCoverBandRows = 64;
constexpr u32 VolumeListTop = 0xEFEFEF;
constexpr u32 VolumeListBottom = 0xD2D2D2;
// The volume list's row icons stand centred in a column this far into the list.
constexpr i32 VolumeIconColumnLeft = 8;

// Lays the saved screen over the display blurred and darkened, a band of rows at a time, each blurred together with
// the rows around it so that it comes out as the whole screen blurred at once would: beside the saved screen only a
// band is held, where a second screen's worth took setup's pool over its budget at 1920 x 1080. Without memory for a
// band the rows already covered are put back, and the list opens over the screen as it is.
void ShowVolumeCover(Surface saved)
{
    for (i32 top = 0; top < saved.height; top += VolumeCoverBandRows) {
        const i32 rows = std::min(VolumeCoverBandRows, saved.height - top);
        const i32 first = std::max(top - VolumeCoverBlur, 0);
        const i32 end = std::min(top + rows + VolumeCoverBlur, saved.height);
        auto band = PixelImage::CopyOf(saved.Sub({0, first, saved.width, end - first}));
        Layer layer;
        layer.composition.keyEnabled = false;
        if (!band) {
            layer.BorrowPixels(saved.Sub({0, 0, saved.width, top}));
            if (top > 0)
                FlushSingleLayer(layer);
            return;
        }
        static_cast<void>(BoxBlur(band->View(), VolumeCoverBlur, VolumeCoverBlur));
        const Surface shown = band->View().Sub({0, top - first, saved.width, rows});
        for (i32 row = 0; row < shown.height; ++row)
            for (u32& pixel : std::span(shown.Row(row), usize(shown.width)))
                pixel = AlphaBlendPixel(VolumeCoverColour, pixel, VolumeCoverAlpha);
        layer.y = top;
        layer.BorrowPixels(shown);
        FlushSingleLayer(layer);
    }
}

u16 LineHeight()
{
    const LayoutTable* layout = CurrentLayout();
    return layout ? layout->controls.rowHeight : 28;
}

Result<PixelImage> GradientImage(i32 width, i32 height, BoxStyle style, u32 outline, u32 inner, u32 from, u32 to)
{
    PixelImage image;
    const GradientBox box{.width = width,
                          .height = height,
                          .style = style,
                          .outline = outline,
                          .innerOutline = inner,
                          .startColour = from,
                          .endColour = to};
    TRY(DrawGradientBox(box, image, width, height));
    return image;
}

// A one-shot layer that shows an image of the dialog's, which stays the dialog's.
void ShowIcon(const LoadedImage& icon, i32 x, i32 y)
{
    if (icon.pixels.Empty())
        return;
    std::unique_ptr<Layer> layer;
    if (Failed(CreateLayer(layer)))
        return;
    layer->x = x;
    layer->y = y;
    layer->BorrowPixels(const_cast<PixelImage&>(icon.pixels).View());
    layer->composition.perPixelAlpha = icon.hasAlpha;
    layer->callback = LayerCallback::FreeLayerAfterBlit;
    QueueLayer(std::move(layer));
}

StringView Trimmed(StringView text)
{
    while (!text.empty() && text.front() == u' ')
        text.remove_prefix(1);
    while (!text.empty() && text.back() == u' ')
        text.remove_suffix(1);
    return text;
}

// The file of that name in the folder; a folder of that name is no file to save over or to load.
Result<File> OpenPlainFile(const File& folder, const String& name)
{
    File file = TRY(folder.Open(name));
    const auto info = file.Info();
    if (!info)
        return Error(info.error());
    if (info->isDirectory)
        return Error(EFI_ACCESS_DENIED);
    return file;
}

// The filter's extension, from its first '.', when it names one: an extension with a wildcard names none.
String FilterExtension(StringView filter)
{
    const usize dot = filter.find(u'.');
    if (dot == StringView::npos)
        return {};
    const StringView extension = filter.substr(dot);
    if (extension.find_first_of(u"*?") != StringView::npos)
        return {};
    return String(extension);
}

}  // namespace

// Strings of our own package that rows show: each row keeps its id, which takes the next text, so that listing
// folder after folder does not add a string to the package for every name.
class StringSlots {
public:
    Result<std::vector<StringId>> Put(std::span<const String> texts)
    {
        std::vector<StringId> ids;
        ids.reserve(texts.size());
        for (usize row = 0; row < texts.size(); ++row) {
            const StringId old = row < slots_.size() ? slots_[row] : 0;
            const StringId id = TRY(SetStringAllLanguages(OwnStrings(), old, texts[row]));
            if (row < slots_.size())
                slots_[row] = id;
            else
                slots_.push_back(id);
            ids.push_back(id);
        }
        return ids;
    }

private:
    std::vector<StringId> slots_;
};

// The rows of a panel: a list box without a window of its own, whose rows lie on the dialog's panel.
class PanelRows : public ListBoxBase {
public:
    EFI_STATUS Draw() override
    {
        if (scrollBar && scrollShown) {
            FollowSelection();
            scrollBar->firstVisible = static_cast<i16>(first);
            scrollBar->lastVisible = static_cast<i16>(last);
            scrollBar->total = static_cast<i16>(std::min<u16>(Count(), 0x7FFF));
            TRY(scrollBar->Draw());
        }
        return DrawRows();
    }
    // The rows that show, with a scroll bar when there are more.
    EFI_STATUS ShowRows(std::vector<StringId> ids, u16 width, u16 widthWithBar, u16 barX, u16 barY)
    {
        stringIds = std::move(ids);
        optionIndex.clear();
        selected = 0;
        first = 0;
        scrollShown = Count() > visibleRows;
        last = static_cast<u16>(std::max<i32>(std::min<i32>(Count(), visibleRows) - 1, 0));
        rowWidth = scrollShown ? widthWithBar : width;
        // A bar that is not shown takes no action either.
        if (!scrollShown)
            scrollBar.reset();
        if (scrollShown && !scrollBar) {
            scrollBar = TRY(ScrollBarControl::Create());
            static_cast<void>(scrollBar->Initialize(nullptr));
            scrollBar->SetCallback([this](ScrollBarControl&, const ScrollReport& report) { OnScroll(report); });
            scrollBar->SetPosition(barX, barY);
            scrollBar->SetDimensions(PopupScrollBarWidth(), static_cast<u16>(visibleRows * rowHeight));
        }
        return EFI_SUCCESS;
    }
    Rect Area() const { return {x, y, width, height}; }
    Rect Row(u16 row) const { return RowRect(row); }
};

struct FileBrowserDialog::Parts {
    std::unique_ptr<Layer> saved;  // The screen under the dialog, put back when it goes.
    std::unique_ptr<Layer> dialogLayer;
    std::unique_ptr<Layer> filesPanel;
    std::unique_ptr<Layer> descriptionPanel;
    std::unique_ptr<ButtonControl> okButton;
    std::unique_ptr<ButtonControl> exitButton;
    std::unique_ptr<ButtonControl> diskButton;
    String okLabel;
    String exitLabel;
    String diskLabel;
    std::unique_ptr<PanelRows> descriptionList;
    LoadedImage folderIcon;
    LoadedImage fileIcon;
    LoadedImage parentIcon;
    LoadedImage driveIcon;
    LoadedImage usbIcon;
    StringSlots fileRows;
    StringSlots descriptionRows;
    StringSlots volumeRows;
    Rect nameBox;
    u16 rowWidth = 0;
    u16 rowWidthWithScrollBar = 0;
    bool nameFocused = false;
    bool caretShown = true;
    u8 blinkCountdown = BlinkTicks;
    bool diskChosen = false;  // Set by the disk bar's callback, for HandleAction to tell.
    bool okPressed = false;
    bool exitPressed = false;
};

Result<std::unique_ptr<FileBrowserDialog>> FileBrowserDialog::Create()
{
    return TryMake<FileBrowserDialog>();
}

FileBrowserDialog::~FileBrowserDialog()
{
    // Every layer leaves the compositor's list with its owner; the folders are closed by the stack.
    if (parts_ && parts_->saved) {
        parts_->saved->dirty = true;
        QueueLayer(std::move(parts_->saved));
        FlushLayers();
    }
    parts_.reset();
    fileList_.reset();
    entries.clear();
    directories_.clear();
}

EFI_STATUS FileBrowserDialog::Initialize(const SetupControlRecord* record)
{
    layout = &FileBrowserLayout1024;
    for (const FileBrowserLayoutSelector select : FileBrowserLayoutSelectors)
        select(layout);
    TRY(ControlBase::Initialize(record));
    focusState_ = Focus::DiskBar;
    if (filter.empty())
        filter = u"*.*";
    name_.Reset(u"", NameLength, false);
    return EFI_SUCCESS;
}

void FileBrowserDialog::SetName(StringView text)
{
    name_.Reset(text.size() > NameLength ? StringView() : text, NameLength, false);
    name_.SetPlainText(true);
}

void FileBrowserDialog::ShowMessage(StringId message)
{
    static_cast<void>(ShowMessageBoxByIds(messageTitleId ? messageTitleId : NoString, message, u8(MessageBoxType::Ok)));
}

EFI_STATUS FileBrowserDialog::Build()
{
    const LayoutTable* screen = CurrentLayout();
    if (!screen || !layout)
        return EFI_NOT_READY;
    const FileBrowserLayout& l = *layout;
    auto parts = TRY(TryMake<Parts>());
    const i32 w = l.innerWidth + 2 * l.border;
    const i32 h = l.innerHeight + 2 * l.border;
    const i32 dx = std::max((Graphics()->width - w) / 2, 0);
    const i32 dy = l.dialogY;
    ControlBase::SetPosition(static_cast<u16>(dx), static_cast<u16>(dy));
    ControlBase::SetDimensions(static_cast<u16>(w), static_cast<u16>(h));

    parts->saved = TRY(CreateLayerFromScreen({dx, dy, w, h}));
    TRY(CreateLayer(parts->dialogLayer));
    parts->dialogLayer->x = dx;
    parts->dialogLayer->y = dy;
    parts->dialogLayer->callback = LayerCallback::ClearDirtyAfterBlit;
    parts->dialogLayer->SetPixels(TRY(GradientImage(w, h, GradientBoxStyle, DialogOutline, DialogInnerOutline,
                                                    DialogGradientTop, DialogGradientBottom)));
    QueueLayer(*parts->dialogLayer);

    // The Save or Load and the Exit button, on the row below the panels.
    const std::array buttonImages{screen->images.dialogButton, screen->images.dialogButtonFocused};
    Parts* p = parts.get();
    parts->okButton = TRY(CreateButton([p](ButtonControl&, ActionObject&) { p->okPressed = true; }, 0, 0));
    parts->exitButton = TRY(CreateButton([p](ButtonControl&, ActionObject&) { p->exitPressed = true; }, 0, 0));
    TRY(parts->okButton->SetImage(ButtonImageMode::TwoStates, buttonImages));
    TRY(parts->exitButton->SetImage(ButtonImageMode::TwoStates, buttonImages));
    const i32 buttonWidth = parts->exitButton->width;
    const i32 buttonHeight = parts->exitButton->height;
    const i32 rowCentre =
        dy + (h + l.panelsY + l.descriptionHeaderHeight + l.descriptionBodyHeight + l.descriptionBottomHeight) / 2;
    const i32 exitX = dx + w - l.marginX - buttonWidth;
    parts->exitButton->SetPosition(static_cast<u16>(exitX), static_cast<u16>(rowCentre - buttonHeight / 2));
    parts->okButton->SetPosition(static_cast<u16>(exitX - buttonWidth * 3 / 2),
                                 static_cast<u16>(rowCentre - buttonHeight / 2));
    parts->okLabel = LoadHiiString(isSave ? Str::FileDialogSave : Str::FileDialogLoad);
    parts->exitLabel = LoadHiiString(Str::FileDialogExit);

    // The Select Disk bar: a dark bar with a disk at its left and a chevron at its right.
    parts->diskButton = TRY(CreateButton([p](ButtonControl&, ActionObject&) { p->diskChosen = true; },
                                         static_cast<u16>(dx + l.marginX), static_cast<u16>(dy + l.diskBarY)));
    ButtonControl& disk = *parts->diskButton;
    const u16 barWidth = static_cast<u16>(w - 2 * l.marginX);
    TRY(disk.SetImage(ButtonImageMode::TwoStatesSized, barWidth, l.diskBarHeight));
    disk.SetFillColors(0, 0, 0, 0, 0, 0, 0, DiskTextColour, DiskHighlightedTextColour);
    disk.SetTextColors(ButtonStyle::Normal | ButtonStyle::TextAtOrigin,
                       ButtonStyle::Highlighted | ButtonStyle::TextAtOrigin,
                       ButtonStyle::Normal | ButtonStyle::TextAtOrigin);
    disk.textX = l.diskBarTextX;
    disk.textY = static_cast<u16>(std::max((l.diskBarHeight - l.diskBarFontHeight) / 2, 0));
    disk.fontWidth = l.diskBarFontHeight;
    disk.fontHeight = l.diskBarFontHeight;
    if (Layer* layer = disk.GetLayer()) {
        layer->composition.alphaEnabled = false;
        layer->composition.keyEnabled = false;
    }
    const struct {
        DiskBarFace face;
        const Guid& right;
        const Guid& left;
    } looks[2] = {{DiskBarNormal, l.diskBarRightGlyph, l.diskBarLeftGlyph},
                  {DiskBarHighlighted, l.diskBarRightGlyphFocused, l.diskBarLeftGlyphFocused}};
    for (usize look = 0; look < 2; ++look) {
        PixelImage& image = disk.StateImage(look);
        const DiskBarFace& colours = looks[look].face;
        PixelImage face = TRY(GradientImage(barWidth, l.diskBarHeight, GradientBoxStyle, colours.outline,
                                            colours.innerOutline, colours.gradientTop, colours.gradientBottom));
        PutBufferRect(face.View(), image.View(), 0, 0);
        for (const auto& [glyph, right] : {std::pair{&looks[look].right, true}, std::pair{&looks[look].left, false}}) {
            auto loaded = LoadImageByGuid(*glyph);
            if (!loaded || loaded->pixels.Empty())
                continue;
            const i32 gx = right ? barWidth - loaded->pixels.Width() - 1 : l.border;
            const i32 gy = (l.diskBarHeight - loaded->pixels.Height()) / 2;
            BlendBufferRect(loaded->pixels.View(), loaded->hasAlpha, image.View(), gx, gy);
        }
    }
    parts->diskLabel = LoadHiiString(Str::FileDialogSelectDisk);
    disk.SetState(ButtonState::All, ButtonState::Highlighted);

    const auto load = [](const Guid& file) { return LoadImageByGuid(file).value_or(LoadedImage{}); };
    parts->folderIcon = load(l.folderIcon);
    parts->fileIcon = load(l.fileIcon);
    parts->parentIcon = load(l.parentFolderIcon);
    parts->driveIcon = load(l.driveIcon);
    parts->usbIcon = load(l.usbDriveIcon);
    if (!onDirectoryOpened)
        onDirectoryOpened = [](FileBrowserDialog&, const File&) {};

    // The two panels: a dark header with the title, and a light body with a darker bar along its bottom.
    const auto buildPanel = [&](std::unique_ptr<Layer>& panel, i32 px, i32 py, i32 pw, i32 header, i32 body, i32 bottom,
                                u32 headerTop, StringId title) -> EFI_STATUS {
        TRY(CreateLayer(panel));
        panel->x = px;
        panel->y = py;
        panel->callback = LayerCallback::ClearDirtyAfterBlit;
        panel->composition.keyEnabled = false;
        const i32 ph = header + body + bottom;
        auto pixels = TRY(PixelImage::Allocate(pw, ph));
        GetBufferRect(parts->dialogLayer->Pixels(), px - dx, py - dy, pixels.View());
        PutBufferRect(TRY(GradientImage(pw, header, PlainGradient, 0, 0, headerTop, PanelHeaderBottom)).View(),
                      pixels.View(), 0, 0);
        if (auto text = RenderStringImage(LoadHiiString(title), l.panelTitleFontWidth, l.panelTitleFontHeight,
                                          KeyColour, PanelTitleColour))
            BlendBufferRect(text->pixels.View(), true, pixels.View(), (pw - text->Width()) / 2,
                            (header - text->Height()) / 2);
        PutBufferRect(TRY(GradientImage(pw, body + bottom, GradientBoxStyle, PanelBodyOutline, PanelBodyInnerOutline,
                                        PanelBodyTop, PanelBodyBottom))
                          .View(),
                      pixels.View(), 0, header);
        PutBufferRect(
            TRY(GradientImage(pw - 2, bottom, PlainGradient, 0, 0, PanelBottomBarTop, PanelBottomBarBottom)).View(),
            pixels.View(), 1, ph - bottom - 1);
        panel->SetPixels(std::move(pixels));
        QueueLayer(*panel);
        return EFI_SUCCESS;
    };
    const i32 filesX = dx + l.marginX;
    const i32 filesY = dy + l.panelsY;
    TRY(buildPanel(parts->filesPanel, filesX, filesY, l.filesWidth, l.filesHeaderHeight, l.filesBodyHeight,
                   l.filesBottomHeight, FilesHeaderTop, Str::FileDialogFiles));
    const i32 descriptionX = dx + w - l.marginX - l.descriptionWidth;
    const i32 descriptionY = dy + l.descriptionY;
    TRY(buildPanel(parts->descriptionPanel, descriptionX, descriptionY, l.descriptionWidth, l.descriptionHeaderHeight,
                   l.descriptionBodyHeight, l.descriptionBottomHeight, DescriptionHeaderTop,
                   Str::FileDialogDescription));

    const u16 lineHeight = LineHeight();
    const auto makeRows = [&](i32 px, i32 py, i32 pw, i32 header, i32 bodyHeight, i32 bottom, u16 inset, u16 indent,
                              u16 fontWidth, u16 fontHeight) -> Result<std::unique_ptr<PanelRows>> {
        auto rows = TRY(TryMake<PanelRows>());
        TRY(rows->WindowBase::Initialize(nullptr));
        rows->style = WindowStyle::Glass;
        rows->ControlBase::SetPosition(static_cast<u16>(px), static_cast<u16>(py + header));
        rows->ControlBase::SetDimensions(static_cast<u16>(pw), static_cast<u16>(bodyHeight + bottom));
        rows->package = OwnStrings();
        rows->textColour = RowTextColour;
        rows->listX = static_cast<u16>(px + inset + indent);
        rows->listY = static_cast<u16>(py + header + inset);
        rows->rowHeight = lineHeight;
        rows->visibleRows = static_cast<u16>(std::max((bodyHeight - 2 * inset) / std::max<i32>(lineHeight, 1), 1));
        rows->fontWidth = fontWidth;
        rows->fontHeight = fontHeight;
        return rows;
    };
    fileList_ = TRY(makeRows(filesX, filesY, l.filesWidth, l.filesHeaderHeight, l.filesBodyHeight, l.filesBottomHeight,
                             l.filesInset, l.filesRowIndent, l.filesFontWidth, l.filesFontHeight));
    fileList_->selectedTextColour = FileSelectedColour;
    fileList_->barColour = FileBarColour;
    fileList_->textX = l.iconColumnWidth;
    fileList_->focus = false;
    parts->rowWidth = static_cast<u16>(l.filesWidth - 2 * (l.filesInset + l.filesRowIndent));
    parts->rowWidthWithScrollBar = static_cast<u16>(parts->rowWidth - screen->frameMetrics.scrollBarRoom);
    fileList_->SetCallback([this](ListBoxBase&, std::optional<u16> row) {
        if (row)
            static_cast<void>(ChooseEntry(*row));
    });

    parts->descriptionList = TRY(makeRows(descriptionX, descriptionY, l.descriptionWidth, l.descriptionHeaderHeight,
                                          l.descriptionBodyHeight, l.descriptionBottomHeight, l.descriptionInset, 0,
                                          l.descriptionFontWidth, l.descriptionFontHeight));
    parts->descriptionList->selectedTextColour = DescriptionSelectedColour;
    parts->descriptionList->barColour = 0;
    parts->descriptionList->focus = false;
    parts->descriptionList->rowWidth =
        static_cast<u16>(l.descriptionWidth - 2 * (l.descriptionInset + l.descriptionRowIndent));

    // "File Name" on the button row, and the box after it.
    auto label = RenderStringImage(LoadHiiString(Str::FileDialogName), l.nameFontWidth, l.nameFontHeight, KeyColour,
                                   RowTextColour);
    const i32 labelWidth = label ? label->Width() : 0;
    if (label)
        BlendBufferRect(label->pixels.View(), true, parts->dialogLayer->Pixels(), l.marginX,
                        rowCentre - dy - label->Height() / 2);
    parts->nameBox = {dx + l.marginX + labelWidth + l.nameFontWidth, rowCentre - l.nameBoxHeight / 2, l.nameBoxWidth,
                      l.nameBoxHeight};
    parts_ = std::move(parts);
    // Before a disk is chosen the list holds its one row "Empty", which is no error.
    if (const EFI_STATUS rows = RebuildFileList(); Failed(rows) && rows != EFI_UNSUPPORTED)
        return rows;
    return EFI_SUCCESS;
}

EFI_STATUS FileBrowserDialog::Draw()
{
    if (!parts_)
        TRY(Build());
    else
        parts_->dialogLayer->dirty = true;
    Parts& p = *parts_;
    p.okButton->SetText(p.okLabel.c_str());
    p.exitButton->SetText(p.exitLabel.c_str());
    p.diskButton->SetText(p.diskLabel.c_str());
    static_cast<void>(p.okButton->Draw());
    static_cast<void>(p.exitButton->Draw());
    static_cast<void>(p.diskButton->Draw());

    p.filesPanel->dirty = true;
    MoveLayerToTop(*p.filesPanel);
    static_cast<void>(fileList_->Draw());
    if (!entries.empty()) {
        const u16 lineHeight = LineHeight();
        for (u16 row = fileList_->first; row <= fileList_->last && row < entries.size(); ++row) {
            const DirectoryEntry& entry = entries[row];
            const LoadedImage& icon = entry.name == u".." ? p.parentIcon
                                      : entry.isDirectory ? p.folderIcon
                                                          : p.fileIcon;
            const Rect rect = fileList_->Row(row);
            ShowIcon(icon, rect.x + (layout->iconColumnWidth - icon.pixels.Width()) / 2,
                     rect.y + (lineHeight - icon.pixels.Height()) / 2);
        }
    }
    p.descriptionPanel->dirty = true;
    MoveLayerToTop(*p.descriptionPanel);
    static_cast<void>(p.descriptionList->Draw());

    const EditField field{.focused = p.nameFocused,
                          .plain = !p.nameFocused || name_.PlainText(),
                          .caret = static_cast<i32>(name_.Caret()),
                          .showCaret = p.nameFocused && p.caretShown};
    return CreateEditFieldLayer(p.nameBox.x, p.nameBox.y, p.nameBox.width, p.nameBox.height, name_.Text(),
                                layout->nameFontWidth, layout->nameFontHeight, field);
}

EFI_STATUS FileBrowserDialog::RebuildFileList()
{
    Parts& p = *parts_;
    fileList_->textColour = RowTextColour;
    fileList_->selectedTextColour = FileSelectedColour;
    std::vector<String> names;
    names.reserve(std::max<usize>(entries.size(), 1));
    for (const DirectoryEntry& entry : entries)
        names.push_back(entry.name);
    const bool empty = names.empty();
    if (empty)
        names.push_back(LoadHiiString(Str::FileDialogEmpty));
    auto ids = p.fileRows.Put(names);
    if (!ids)
        return ids.error();
    const u16 barX = static_cast<u16>(fileList_->x + fileList_->width - PopupScrollBarWidth() - layout->filesInset);
    TRY(fileList_->ShowRows(std::move(*ids), p.rowWidth, p.rowWidthWithScrollBar, barX, fileList_->listY));
    HighlightEntry();
    // A volume whose root is empty leaves the focus on the disk bar.
    return empty ? EFI_UNSUPPORTED : EFI_SUCCESS;
}

void FileBrowserDialog::HighlightEntry()
{
    Parts& p = *parts_;
    description_.clear();
    if (entries.empty() || fileList_->selected >= entries.size()) {
        name_.Reset(u"", NameLength, false);
    } else {
        const DirectoryEntry& entry = entries[fileList_->selected];
        if (!entry.isDirectory)
            SetName(entry.name);
        if (onFileSelected && CurrentFolder()) {
            std::vector<String> lines;
            if (Succeeded(onFileSelected(*this, *CurrentFolder(), entry, lines)))
                description_ = std::move(lines);
        }
    }
    PanelRows& rows = *p.descriptionList;
    const u16 width =
        static_cast<u16>(layout->descriptionWidth - 2 * (layout->descriptionInset + layout->descriptionRowIndent));
    const u16 narrow = static_cast<u16>(layout->descriptionWidth - layout->descriptionInset - PopupScrollBarWidth());
    // Wrapped to the narrower row, which the scroll bar leaves when the wrapped rows need one.
    auto ids =
        p.descriptionRows.Put(WrapDescription(description_, layout->descriptionFontWidth, layout->descriptionFontHeight,
                                              i32{std::min(width, narrow)} - 2 * DescriptionTextInset));
    const u16 barX = static_cast<u16>(rows.x + rows.width - PopupScrollBarWidth() - layout->descriptionInset);
    static_cast<void>(rows.ShowRows(ids ? std::move(*ids) : std::vector<StringId>{}, width, narrow, barX, rows.listY));
}

EFI_STATUS FileBrowserDialog::ChooseVolume(const VolumeRecord& volume)
{
    // The shown disk changes only once its volume is open, so that a save cannot land on another disk.
    auto root = File::OpenVolume(volume.handle);
    if (!root) {
        ShowMessage(Str::FileDialogDiskNotOpened);
        return root.error();
    }
    volumeName_ = volume.name;
    if (parts_)
        parts_->diskLabel = volume.name;
    directories_.clear();
    PushDirectory(directories_, std::move(*root), 0);
    const EFI_STATUS listed = ListDirectory(directories_.back().folder, entries, filter);
    if (Succeeded(listed))
        onDirectoryOpened(*this, directories_.back().folder);
    if (!parts_)
        return listed;
    // After a failed listing no row stands for an entry that was not read.
    if (Succeeded(RebuildFileList()) && Succeeded(listed)) {
        focusState_ = Focus::FileList;
        fileList_->focus = true;
        parts_->diskButton->SetState(~ButtonState::Highlighted, ButtonState::None);
    }
    return listed;
}

EFI_STATUS FileBrowserDialog::EnterFolder(File folder, u16 fromRow)
{
    PushDirectory(directories_, std::move(folder), fromRow);
    const EFI_STATUS listed = ListDirectory(directories_.back().folder, entries, filter);
    if (Succeeded(listed))
        onDirectoryOpened(*this, directories_.back().folder);
    static_cast<void>(RebuildFileList());
    return listed;
}

EFI_STATUS FileBrowserDialog::LeaveFolder()
{
    if (directories_.size() < 2)
        return EFI_NOT_FOUND;
    directories_.pop_back();
    const u16 back = directories_.back().savedIndex;
    const EFI_STATUS listed = ListDirectory(directories_.back().folder, entries, filter);
    if (Succeeded(listed))
        onDirectoryOpened(*this, directories_.back().folder);
    static_cast<void>(RebuildFileList());
    // Back in the parent, the folder that was left is the one selected.
    if (back < entries.size()) {
        fileList_->selected = back;
        HighlightEntry();
    }
    return listed;
}

EFI_STATUS FileBrowserDialog::ChooseEntry(u16 row)
{
    if (row >= entries.size() || directories_.empty())
        return EFI_NOT_FOUND;
    const DirectoryEntry entry = entries[row];
    // A file is taken by its own name, which the name box may be too short to hold.
    if (!entry.isDirectory)
        return ConfirmName(entry.name);
    if (entry.name == u"..")
        return LeaveFolder();
    // Opened by its own name, however long.
    auto folder = directories_.back().folder.Open(entry.name);
    if (!folder)
        return folder.error();
    return EnterFolder(std::move(*folder), row);
}

EFI_STATUS FileBrowserDialog::Save(const String& fileName)
{
    const File& folder = directories_.back().folder;
    if (auto existing = folder.Open(fileName)) {
        // Replacing a folder would rename it, with all that it holds, and put the new file in its place.
        if (const auto info = existing->Info(); !info || info->isDirectory) {
            ShowMessage(Str::FileDialogSaveFailed);
            return EFI_ACCESS_DENIED;
        }
        u8 answer = NoResult;
        const EFI_STATUS shown =
            ShowMessageBoxByIds(messageTitleId ? messageTitleId : NoString, Str::FileDialogOverwrite,
                                std::to_underlying(MessageBoxType::NoYes), &answer);
        if (Failed(shown) || answer != FirstButton)
            return EFI_ABORTED;
    }
    // The older file stays until the new one is whole on the disk under its name.
    EFI_STATUS written = EFI_SUCCESS;
    const EFI_STATUS saved = SaveFile(folder, fileName, [&](const File& file) {
        written = onSave ? onSave(*this, file) : EFI_SUCCESS;
        return written;
    });
    // The owner tells of its own failures, a name prompt left with Esc among them; the disk's are told here.
    if (Failed(saved) && !Failed(written))
        ShowMessage(Str::FileDialogSaveFailed);
    return saved;
}

EFI_STATUS FileBrowserDialog::Load(const String& fileName)
{
    const File& folder = directories_.back().folder;
    auto file = OpenPlainFile(folder, fileName);
    if (!file) {
        const String extension = FilterExtension(filter);
        if (extension.empty())
            return file.error();
        file = OpenPlainFile(folder, fileName + extension);
        if (!file)
            return file.error();
    }
    return onLoad ? onLoad(*this, *file) : EFI_SUCCESS;
}

EFI_STATUS FileBrowserDialog::Confirm()
{
    return ConfirmName(String(Trimmed(name_.Text())));
}

EFI_STATUS FileBrowserDialog::ConfirmName(String fileName)
{
    if (directories_.empty()) {
        ShowMessage(Str::FileDialogSelectDiskFirst);
        return EFI_NOT_READY;
    }
    if (fileName.empty()) {
        ShowMessage(Str::FileDialogEnterName);
        return EFI_INVALID_PARAMETER;
    }
    EFI_STATUS status;
    if (isSave) {
        if (!WildcardMatch(filter, fileName))
            fileName += FilterExtension(filter);
        status = Save(fileName);
    } else {
        status = Load(fileName);
    }
    if (Succeeded(status))
        done = true;
    return status;
}

EFI_STATUS FileBrowserDialog::SelectDisk()
{
    auto volumes = EnumerateVolumes(isSave);
    if (!volumes || volumes->empty()) {
        ShowMessage(Str::FileDialogNoDisks);
        return EFI_NOT_FOUND;
    }
    Parts& p = *parts_;
    const FileBrowserLayout& l = *layout;
    const ButtonControl& disk = *p.diskButton;
    std::vector<String> names;
    for (const VolumeRecord& volume : *volumes)
        names.push_back(volume.name);
    auto ids = TRY(p.volumeRows.Put(names));

    const u16 lineHeight = LineHeight();
    const i32 room = Graphics()->height - disk.height - disk.y - l.volumesBottomInset - l.volumesTopInset;
    const u16 visible = static_cast<u16>(std::clamp<i32>(room / std::max<i32>(lineHeight, 1), 1, names.size()));
    auto list = TRY(TryMake<PanelRows>());
    TRY(list->WindowBase::Initialize(nullptr));
    list->style = WindowStyle::Glass;
    list->ControlBase::SetPosition(disk.x, static_cast<u16>(disk.y + disk.height));
    list->ControlBase::SetDimensions(disk.width,
                                     static_cast<u16>(visible * lineHeight + l.volumesTopInset + l.volumesBottomInset));
    list->package = OwnStrings();
    list->textColour = RowTextColour;
    list->selectedTextColour = FileSelectedColour;
    list->barColour = FileBarColour;
    list->fontWidth = l.volumesFontWidth;
    list->fontHeight = l.volumesFontHeight;
    list->textX = l.iconColumnWidth;
    list->listX = static_cast<u16>(list->x + l.volumesRowIndent);
    list->listY = static_cast<u16>(list->y + l.volumesTopInset);
    list->rowHeight = lineHeight;
    list->visibleRows = visible;
    const u16 rowWidth = static_cast<u16>(disk.width - 2 * l.volumesRowIndent);
    const u16 barX = static_cast<u16>(list->x + list->width - PopupScrollBarWidth() - l.volumesRowIndent);
    TRY(list->ShowRows(std::move(ids), rowWidth,
                       static_cast<u16>(rowWidth - CurrentLayout()->frameMetrics.scrollBarRoom), barX, list->listY));
    std::optional<u16> choice;
    bool ended = false;
    list->SetCallback([&](ListBoxBase&, std::optional<u16> row) {
        choice = row;
        ended = true;
    });

    std::unique_ptr<Layer> frame;
    TRY(CreateLayer(frame));
    frame->x = list->x;
    frame->y = list->y;
    frame->callback = LayerCallback::ClearDirtyAfterBlit;
    frame->composition.keyEnabled = false;
    frame->SetPixels(
        TRY(GradientImage(list->width, list->height, PlainGradient, 0, 0, VolumeListTop, VolumeListBottom)));
    // The screen behind the list, blurred and darkened, and put back when the list goes; nothing between can fail
    // and leave the cover on the screen. What waits to be drawn is drawn first, under the cover.
    auto saved = TRY(CreateLayerFromScreen(Graphics()->Bounds()));
    FlushLayers();
    ShowVolumeCover(saved->Pixels());
    QueueLayer(*frame);
    FlushLayers();
    list->focus = true;

    struct VolumePopup : ObjectBase {
        PanelRows& list;
        Layer& frame;
        const std::vector<VolumeRecord>& volumes;
        const Parts& parts;
        i32 iconX;
        VolumePopup(PanelRows& rows, Layer& background, const std::vector<VolumeRecord>& shown, const Parts& icons,
                    i32 x)
            : list(rows), frame(background), volumes(shown), parts(icons), iconX(x)
        {
        }
        EFI_STATUS Draw() override
        {
            frame.dirty = true;
            MoveLayerToTop(frame);
            TRY(list.Draw());
            for (u16 row = list.first; row <= list.last && row < volumes.size(); ++row) {
                const LoadedImage& icon = volumes[row].isUsb ? parts.usbIcon : parts.driveIcon;
                const Rect rect = list.Row(row);
                ShowIcon(icon, iconX - icon.pixels.Width() / 2, rect.y + (rect.height - icon.pixels.Height()) / 2);
            }
            return EFI_SUCCESS;
        }
        EFI_STATUS HandleAction(ActionObject& action) override { return list.HandleAction(action); }
    } popup(*list, *frame, *volumes, p, disk.x + VolumeIconColumnLeft + l.iconColumnWidth / 2);
    static_cast<void>(RunModalLoop({.window = popup, .done = [&] { return ended; }}));

    list->focus = false;
    list.reset();
    frame.reset();
    saved->dirty = true;
    QueueLayer(std::move(saved));
    FlushLayers();
    if (!choice || *choice >= volumes->size())
        return EFI_ABORTED;
    return ChooseVolume((*volumes)[*choice]);
}

EFI_STATUS FileBrowserDialog::HandlePointer(ActionObject& action)
{
    Parts& p = *parts_;
    if (action.Code() == ActionCode::Escape)
        return EFI_ABORTED;
    if (fileList_->Area().Contains(action.pointer.x, action.pointer.y)) {
        if (entries.empty()) {
            focusState_ = Focus::FileList;
            return EFI_UNSUPPORTED;
        }
        const u16 before = fileList_->selected;
        const bool click = action.Code() == ActionCode::Click;
        const EFI_STATUS status = fileList_->HandleAction(action);
        if (status != EFI_SUCCESS) {
            focusState_ = Focus::FileList;
            return status;
        }
        // The list's callback did the work of a click.
        if (!click && fileList_->selected != before)
            HighlightEntry();
        return EFI_SUCCESS;
    }
    if (p.descriptionList->Area().Contains(action.pointer.x, action.pointer.y))
        return EFI_UNSUPPORTED;
    if (p.nameBox.Contains(action.pointer.x, action.pointer.y)) {
        focusState_ = Focus::NameBox;
        if (action.Code() != ActionCode::Click)
            return EFI_UNSUPPORTED;
        p.nameFocused = true;
        p.caretShown = true;
        name_.SetPlainText(true);
        return EFI_SUCCESS;
    }
    return EFI_UNSUPPORTED;
}

void FileBrowserDialog::TypeIntoName(char16_t character)
{
    if (!name_.PlainText()) {
        static_cast<void>(name_.StartFreshEdit());
        name_.SetPlainText(true);
    } else {
        static_cast<void>(name_.BeginEdit());
    }
    static_cast<void>(name_.Insert(character));
}

EFI_STATUS FileBrowserDialog::HandleKey(ActionObject& action)
{
    Parts& p = *parts_;
    const ActionCode code = action.Code();
    if (code == ActionCode::Escape)
        return EFI_ABORTED;
    if (p.nameFocused) {
        if (code == ActionCode::Tab) {
            p.nameFocused = false;
        } else {
            const char16_t c = action.key.character;
            switch (code) {
            case ActionCode::Enter:
                static_cast<void>(Confirm());
                focusState_ = Focus::NameBox;
                return EFI_SUCCESS;
            case ActionCode::Backspace:
                name_.BeginEdit();
                name_.SetPlainText(true);
                name_.DeleteBackward();
                return EFI_SUCCESS;
            case ActionCode::Delete:
                name_.DeleteForward();
                return EFI_SUCCESS;
            case ActionCode::Left:
                name_.MoveCaret(-1);
                return EFI_SUCCESS;
            case ActionCode::Right:
                name_.MoveCaret(1);
                return EFI_SUCCESS;
            case ActionCode::Home:
                name_.SetCaret(0);
                return EFI_SUCCESS;
            case ActionCode::End:
                name_.CaretToEnd();
                return EFI_SUCCESS;
            default:
                if (c >= u' ' && c != 0x7F) {
                    TypeIntoName(c);
                    return EFI_SUCCESS;
                }
                return EFI_UNSUPPORTED;
            }
        }
    }
    switch (focusState_) {
    case Focus::DiskBar:
        if (code != ActionCode::Tab)
            return EFI_UNSUPPORTED;
        p.diskButton->SetState(~ButtonState::Highlighted, ButtonState::None);
        if (!entries.empty()) {
            focusState_ = Focus::FileList;
            fileList_->focus = true;
        } else {
            focusState_ = Focus::NameBox;
        }
        return EFI_SUCCESS;
    case Focus::FileList: {
        if (code == ActionCode::Tab) {
            focusState_ = Focus::NameBox;
            fileList_->focus = false;
            return EFI_SUCCESS;
        }
        if (entries.empty())
            return EFI_UNSUPPORTED;
        const u16 before = fileList_->selected;
        const EFI_STATUS status = fileList_->HandleAction(action);
        if (status == EFI_SUCCESS && code != ActionCode::Enter && fileList_->selected != before)
            HighlightEntry();
        return status;
    }
    case Focus::NameBox:
        if (code == ActionCode::Right || code == ActionCode::Tab) {
            focusState_ = Focus::OkButton;
            p.nameFocused = false;
            p.okButton->SetState(ButtonState::All, ButtonState::Highlighted);
            return EFI_SUCCESS;
        }
        // A key that writes, or Enter, starts editing the name; until the user types, the whole name shows
        // selected and the first character replaces it.
        if (code == ActionCode::Enter || (action.key.character >= u' ' && action.key.character != 0x7F)) {
            p.nameFocused = true;
            p.caretShown = true;
            name_.SetPlainText(false);
            if (code != ActionCode::Enter)
                TypeIntoName(action.key.character);
            return EFI_SUCCESS;
        }
        return EFI_UNSUPPORTED;
    case Focus::OkButton:
        if (code != ActionCode::Tab)
            return EFI_UNSUPPORTED;
        focusState_ = Focus::ExitButton;
        p.okButton->SetState(~ButtonState::Highlighted, ButtonState::None);
        p.exitButton->SetState(ButtonState::All, ButtonState::Highlighted);
        return EFI_SUCCESS;
    case Focus::ExitButton:
        if (code != ActionCode::Tab)
            return EFI_UNSUPPORTED;
        focusState_ = Focus::DiskBar;
        p.exitButton->SetState(~ButtonState::Highlighted, ButtonState::None);
        p.diskButton->SetState(ButtonState::All, ButtonState::Highlighted);
        return EFI_SUCCESS;
    }
    return EFI_UNSUPPORTED;
}

EFI_STATUS FileBrowserDialog::HandleAction(ActionObject& action)
{
    if (!parts_)
        return EFI_NOT_READY;
    Parts& p = *parts_;
    p.diskChosen = false;
    p.okPressed = false;
    p.exitPressed = false;
    // The buttons first: a press that opens a box has mapped its action already.
    if (p.diskButton->HandleAction(action) == EFI_SUCCESS) {
        if (p.diskChosen) {
            p.nameFocused = false;
            static_cast<void>(SelectDisk());
        }
        return EFI_SUCCESS;
    }
    if (p.okButton->HandleAction(action) == EFI_SUCCESS) {
        if (p.okPressed) {
            p.nameFocused = action.IsKey() || action.Code() == ActionCode::Click;
            focusState_ = Focus::NameBox;
            static_cast<void>(Confirm());
        }
        return EFI_SUCCESS;
    }
    if (p.exitButton->HandleAction(action) == EFI_SUCCESS) {
        if (p.exitPressed) {
            focusState_ = Focus::ExitButton;
            p.nameFocused = false;
            done = true;
        }
        return EFI_SUCCESS;
    }
    switch (action.kind) {
    case ActionKind::Ticks:
        if (p.nameFocused && --p.blinkCountdown == 0) {
            p.blinkCountdown = BlinkTicks;
            p.caretShown = !p.caretShown;
            return EFI_SUCCESS;
        }
        return EFI_UNSUPPORTED;
    case ActionKind::Pointer:
        return HandlePointer(action);
    case ActionKind::Key:
        return HandleKey(action);
    default:
        return EFI_UNSUPPORTED;
    }
}

ListBoxBase* FileBrowserDialog::FileList()
{
    return fileList_.get();
}

EFI_STATUS FileBrowserDialog::Run()
{
    HeaderKeepingWindow shown(*this);
    // A dialog that cannot be shown says so rather than ending as if the user had left it.
    TRY(shown.Draw());
    return RunModalLoop({.window = shown, .done = [this] { return done; }});
}
