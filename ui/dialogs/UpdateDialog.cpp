#include "ui/dialogs/UpdateDialog.h"

#include "ActionCode.h"
#include "core/support/HiiStrings.h"
#include "core/support/TextColumns.h"
#include "render/GraphicsContext.h"
#include "render/layout/ThemeImages.h"
#include "render/text/LayerHelpers.h"
#include "render/text/TextMeasure.h"
#include "render/text/TextRendering.h"
#include "strings/Dialogs.h"
#include "strings/Widgets.h"
#include "ui/ActionObject.h"
#include "ui/dialogs/ModalLoop.h"

namespace {

constexpr i32 LineHeight = 21;
constexpr u16 FontSize = 16;
// A column of the text, in pixels.
constexpr i32 ColumnWidth = 8;
constexpr u32 TextColour = 0xFFFFFF;
constexpr u32 SeparatorColour = 0xB4B4B4;
// The text's top and the room kept above and below it, with and without a heading.
constexpr i32 TextTopWithHeading = 107;
constexpr i32 TextTopPlain = 18;
constexpr i32 TextRoomWithHeading = 120;
constexpr i32 TextRoomPlain = 36;
// What the text's columns leave of the picture's width, beside and without a scroll bar.
constexpr i32 TextMargins = 44;
constexpr i32 TextMarginsBesideScrollBar = 56;
// The text ends this far inside the picture's right edge, and the scroll bar this far; a scroll bar beside text
// without a heading is the picture's height less this room.
constexpr i32 TextRightMargin = 8;
constexpr i32 ScrollBarRightMargin = 11;
constexpr i32 ScrollBarRoomPlain = 26;
constexpr i32 TextX = 22;
constexpr i32 HeadingY = 18;
constexpr i32 ItemsLabelX = 22;
constexpr i32 ItemsLabelY = 70;
constexpr i32 SeparatorWidth = 445;
constexpr i32 SeparatorHeight = 2;
// The two separators under a heading: their left, from the picture's margin, and their tops in the picture.
constexpr i32 SeparatorX = 18;
constexpr i32 FirstSeparatorY = 49;
constexpr i32 SecondSeparatorY = 53;
// One redraw a second, with the 100 ms tick.
constexpr u32 TicksPerRedraw = 10;

// The labels of a button set, by its low four bits.
std::pair<StringId, StringId> ButtonLabels(UpdateButtonSet set)
{
    switch (static_cast<UpdateButtonSet>(std::to_underlying(set) & 0x0F)) {
    case UpdateButtonSet::Ok:
        return {Str::Ok, NoString};
    case UpdateButtonSet::OkCancel:
        return {Str::Ok, Str::Cancel};
    case UpdateButtonSet::YesNo:
        return {Str::Yes, Str::No};
    case UpdateButtonSet::UpdateCancel:
        return {Str::UpdateButton, Str::Cancel};
    default:
        return {NoString, NoString};
    }
}

// Breaks the text into lines of at most `columns` columns, in the firmware font's measure and in the pixels that the
// dialog draws them with, whichever is narrower. Each LF ends a line; CR is dropped. A line is broken at its last
// blank that fits, and what follows starts after `indent` blanks; without a blank it is cut where it is full.
std::vector<String> WrapLines(StringView text, usize columns, usize indent, u16 fontWidth, u16 fontHeight)
{
    columns = std::max<usize>(columns, 1);
    const u64 pixels = u64{columns} * ColumnWidth;
    String working;
    for (const char16_t c : text) {
        if (c != u'\r')
            working.push_back(c);
    }
    // The last LF ends the last line; no empty line follows it.
    if (!working.empty() && working.back() == u'\n')
        working.pop_back();
    std::vector<String> lines;
    usize start = 0;
    for (;;) {
        const usize end = std::min(working.find(u'\n', start), working.size());
        StringView rest = StringView(working).substr(start, end - start);
        String prefix;
        for (;;) {
            const String candidate = prefix + String(rest);
            // The indent of a continuation is not counted in its columns.
            if (CountTextColumns(rest) <= columns &&
                static_cast<u64>(std::max(GetStringPixelWidth(candidate, fontWidth, fontHeight), 0)) <= pixels) {
                lines.push_back(candidate);
                break;
            }
            const usize byPixels = FitCharsInPixelWidth(candidate, fontWidth, fontHeight, pixels);
            const usize n = std::max<usize>(std::min<usize>(FitCharsInWidth(rest, columns),
                                                            byPixels > prefix.size() ? byPixels - prefix.size() : 0),
                                            1);
            const usize blank = n >= 2 ? rest.substr(0, n - 1).rfind(u' ') : StringView::npos;
            if (blank != StringView::npos && blank > 0) {
                lines.push_back(prefix + String(rest.substr(0, blank)));
                rest.remove_prefix(blank + 1);
                prefix.assign(indent, u' ');
            } else {
                lines.push_back(prefix + String(rest.substr(0, n)));
                rest.remove_prefix(n);
                prefix.clear();
            }
            if (rest.empty())
                break;
        }
        if (end >= working.size())
            return lines;
        start = end + 1;
    }
}

}  // namespace

Result<std::unique_ptr<UpdateDialog>> UpdateDialog::Create()
{
    return TryMake<UpdateDialog>();
}

UpdateDialog::~UpdateDialog()
{
    scrollBar_.reset();
    first_.reset();
    second_.reset();
    layer_.reset();
}

std::vector<String> UpdateDialog::WrappedLines() const
{
    return WrapLines(text, columns, wrapIndent, fontWidth, fontHeight);
}

EFI_STATUS UpdateDialog::Initialize(const SetupControlRecord* record)
{
    fontWidth = FontSize;
    fontHeight = FontSize;
    TRY(WindowBase::Initialize(record));
    const LayoutTable* layout = CurrentLayout();
    if (!layout)
        return EFI_NOT_READY;
    TRY(CreateLayer(layer_));
    // Without its picture the dialog has only the size of its margins.
    if (auto picture = LoadImageByGuid(UpdateDialogPicture))
        layer_->SetPixels(std::move(picture->pixels));
    const i32 pictureWidth = layer_->Width();
    const i32 pictureHeight = layer_->Height();
    const WindowLayout& window = layout->window;
    const i32 w =
        pictureWidth + 2 * layout->updateDialog.pictureMarginX + window.panelInsetRight + window.panelInsetLeft;
    const i32 h = pictureHeight + 3 * layout->updateDialog.pictureMarginY + window.titleBarHeight +
                  window.panelInsetBottom + window.panelInsetTop + layout->messageBox.buttonRowHeight;
    WindowBase::SetDimensions(static_cast<u16>(w), static_cast<u16>(h));
    WindowBase::SetPosition(static_cast<u16>(std::max((Graphics()->width - w) / 2, 0)),
                            static_cast<u16>(std::max((Graphics()->height - h) / 2, 0)));

    const i32 room = pictureHeight - (heading.empty() ? TextRoomPlain : TextRoomWithHeading);
    // A dialog without room for a line still has one, so that nothing divides by zero or indexes before the first.
    visibleLines = static_cast<u16>(std::max(room / LineHeight, 1));
    columns = static_cast<u16>(std::max((pictureWidth - TextMargins) / ColumnWidth, 1));
    lineCount = static_cast<u16>(WrappedLines().size());
    if (lineCount > visibleLines) {
        scrollNeeded_ = true;
        columns = static_cast<u16>(
            std::max((pictureWidth - PopupScrollBarWidth() - TextMarginsBesideScrollBar) / ColumnWidth, 1));
        lineCount = static_cast<u16>(WrappedLines().size());
    }
    firstLine = 0;
    lastLine = static_cast<u16>(visibleLines - 1);
    return EFI_SUCCESS;
}

void UpdateDialog::Select(bool second)
{
    // A dialog with one button has only that one to choose.
    secondSelected_ = second && second_ != nullptr;
}

EFI_STATUS UpdateDialog::CreateButtons()
{
    const LayoutTable* layout = CurrentLayout();
    const auto [firstLabel, secondLabel] = ButtonLabels(buttonSet);
    const auto make = [&](std::unique_ptr<ButtonControl>& button, u16 answer) -> EFI_STATUS {
        if (button)
            return EFI_SUCCESS;
        auto made = CreateButton(
            [this, answer](ButtonControl&, ActionObject&) {
                done = true;
                result = answer;
            },
            0, 0);
        if (!made)
            return made.error();
        const std::array images{layout->images.dialogButton, layout->images.dialogButtonFocused};
        TRY((*made)->SetImage(ButtonImageMode::TwoStates, images));
        button = std::move(*made);
        return EFI_SUCCESS;
    };
    if (firstLabel != NoString)
        TRY(make(first_, 1));
    if (secondLabel != NoString)
        TRY(make(second_, 0));
    return EFI_SUCCESS;
}

EFI_STATUS UpdateDialog::DrawButtons()
{
    const LayoutTable* layout = CurrentLayout();
    const auto [firstLabel, secondLabel] = ButtonLabels(buttonSet);
    TRY(CreateButtons());
    const i32 rowY = layout->updateDialog.pictureMarginY + layer_->y + layer_->Height();
    if (first_ && !second_) {
        first_->SetPosition(static_cast<u16>(x + (width - first_->width) / 2), static_cast<u16>(rowY));
        Select(false);
    } else if (first_ && second_) {
        // Three button widths: the buttons with one width between them, centred.
        const i32 pitch = 2 * first_->width;
        const i32 x0 = x + (width - 3 * first_->width) / 2;
        first_->SetPosition(static_cast<u16>(x0), static_cast<u16>(rowY));
        second_->SetPosition(static_cast<u16>(x0 + pitch), static_cast<u16>(rowY));
    }
    firstLabel_ = LoadHiiString(firstLabel);
    secondLabel_ = LoadHiiString(secondLabel);
    if (first_) {
        first_->SetText(firstLabel_.c_str());
        first_->SetFocus(!secondSelected_);
        TRY(first_->Draw());
    }
    if (second_) {
        second_->SetText(secondLabel_.c_str());
        second_->SetFocus(secondSelected_);
        TRY(second_->Draw());
    }
    return EFI_SUCCESS;
}

EFI_STATUS UpdateDialog::Draw()
{
    const LayoutTable* layout = CurrentLayout();
    if (!layout || !layer_)
        return EFI_NOT_READY;
    TRY(WindowBase::Draw());
    const bool withHeading = !heading.empty();
    const i32 textTop = withHeading ? TextTopWithHeading : TextTopPlain;
    if (!firstDrawn_) {
        layer_->composition.keyEnabled = false;
        layer_->callback = LayerCallback::ClearDirtyAfterBlit;
        layer_->x = x + layout->updateDialog.pictureMarginX + layout->window.panelInsetLeft;
        layer_->y =
            y + layout->updateDialog.pictureMarginY + layout->window.titleBarHeight + layout->window.panelInsetTop;
        if (withHeading && !layer_->OwnPixels().Empty()) {
            if (auto rendered = RenderStringImage(heading, fontWidth, fontHeight, KeyColour, TextColour))
                BlendBufferRect(rendered->pixels.View(), true, layer_->Pixels(),
                                (layer_->Width() - rendered->Width()) / 2, HeadingY);
            if (auto label = RenderStringImage(LoadHiiString(Str::UpdateItemsLabel), fontWidth, fontHeight, KeyColour,
                                               TextColour))
                BlendBufferRect(label->pixels.View(), true, layer_->Pixels(), ItemsLabelX, ItemsLabelY);
        }
        if (scrollNeeded_ && !scrollBar_) {
            scrollBar_ = TRY(ScrollBarControl::Create());
            static_cast<void>(scrollBar_->Initialize(nullptr));
            scrollBar_->SetCallback([this](ScrollBarControl&, const ScrollReport& report) { OnScroll(report); });
            scrollBar_->SetPosition(
                static_cast<u16>(layer_->x + layer_->Width() - PopupScrollBarWidth() - ScrollBarRightMargin),
                static_cast<u16>(layer_->y + textTop));
            const i32 barHeight = withHeading ? visibleLines * LineHeight : layer_->Height() - ScrollBarRoomPlain;
            scrollBar_->SetDimensions(PopupScrollBarWidth(), static_cast<u16>(std::max(barHeight, 1)));
        }
        // Cancel or No is the choice until the user makes another.
        TRY(CreateButtons());
        Select(true);
        firstDrawn_ = true;
    }
    QueueLayer(*layer_);
    layer_->dirty = true;
    if (withHeading) {
        const BoxColours grey{.fill = SeparatorColour};
        const i32 lineX = x + layout->updateDialog.pictureMarginX + SeparatorX;
        static_cast<void>(CreateBoxLayer(lineX, layer_->y + FirstSeparatorY, SeparatorWidth, SeparatorHeight, grey, 1,
                                         BoxStyle::Fill));
        static_cast<void>(CreateBoxLayer(lineX, layer_->y + SecondSeparatorY, SeparatorWidth, SeparatorHeight, grey, 1,
                                         BoxStyle::Fill));
    }
    TRY(DrawButtons());
    if (scrollBar_) {
        scrollBar_->firstVisible = static_cast<i16>(firstLine);
        scrollBar_->lastVisible = static_cast<i16>(std::min<i32>(lastLine, lineCount - 1));
        scrollBar_->total = static_cast<i16>(lineCount);
        static_cast<void>(scrollBar_->Draw());
    }
    const std::vector<String> lines = WrappedLines();
    const i32 textWidth =
        layer_->Width() - TextX - (scrollBar_ ? PopupScrollBarWidth() + ScrollBarRightMargin : TextRightMargin);
    for (i32 line = firstLine; line <= lastLine && line < static_cast<i32>(lines.size()); ++line) {
        static_cast<void>(DrawText(layer_->x + TextX, layer_->y + textTop + (line - firstLine) * LineHeight,
                                   std::max(textWidth, 1), LineHeight, lines[static_cast<usize>(line)], fontWidth,
                                   fontHeight, TextFlags::SingleLine | TextFlags::Left | TextFlags::Top, TextColour,
                                   KeyColour));
    }
    return EFI_SUCCESS;
}

void UpdateDialog::ClampLines()
{
    const i32 highest = std::max<i32>(lineCount - visibleLines, 0);
    firstLine = static_cast<u16>(std::clamp<i32>(firstLine, 0, highest));
    lastLine = static_cast<u16>(firstLine + visibleLines - 1);
}

void UpdateDialog::LineUp()
{
    if (firstLine > 0)
        --firstLine;
    ClampLines();
}

void UpdateDialog::LineDown()
{
    ++firstLine;
    ClampLines();
}

void UpdateDialog::OnScroll(const ScrollReport& report)
{
    if (report.code == ScrollCode::ArrowUp)
        return LineUp();
    if (report.code == ScrollCode::ArrowDown)
        return LineDown();
    const i32 total = scrollBar_ ? scrollBar_->total : 0;
    const i32 track = scrollBar_ ? scrollBar_->TrackLength() : 0;
    const i32 thumb = scrollBar_ ? scrollBar_->Thumb().height : 0;
    if (track <= 0 || total <= 0)
        return;
    const i32 value = report.value;
    switch (report.code) {
    case ScrollCode::Up:
        firstLine = static_cast<u16>(std::max(total * value / track, 0));
        break;
    case ScrollCode::Down:
        firstLine = static_cast<u16>(std::max((value - thumb) / std::max(1, track / total) + 1, 0));
        break;
    case ScrollCode::AtEnd: {
        const i32 last = std::min(total * value / track, lineCount - 1);
        firstLine = static_cast<u16>(std::max(last - visibleLines + 1, 0));
        break;
    }
    default:
        return;
    }
    ClampLines();
}

EFI_STATUS UpdateDialog::HandleAction(ActionObject& action)
{
    const EFI_STATUS window = WindowBase::HandleAction(action);
    if (window == EFI_SUCCESS || window == EFI_ABORTED)
        return window;
    EFI_STATUS buttons = EFI_UNSUPPORTED;
    for (ButtonControl* button : {first_.get(), second_.get()}) {
        if (!button)
            continue;
        const EFI_STATUS status = button->HandleAction(action);
        if (done)
            return EFI_ABORTED;
        if (status == EFI_SUCCESS)
            buttons = EFI_SUCCESS;
    }
    if (buttons == EFI_SUCCESS)
        return EFI_SUCCESS;
    switch (action.kind) {
    case ActionKind::Pointer:
        return scrollNeeded_ && scrollBar_ ? scrollBar_->HandleAction(action) : EFI_UNSUPPORTED;
    case ActionKind::Key:
        break;
    default:
        return EFI_UNSUPPORTED;
    }
    if (scrollBar_)
        scrollBar_->EndDrag();
    EFI_STATUS status = EFI_SUCCESS;
    switch (action.Code()) {
    case ActionCode::Left:
        Select(false);
        break;
    case ActionCode::Right:
        Select(true);
        break;
    case ActionCode::Up:
        LineUp();
        break;
    case ActionCode::Down:
        LineDown();
        break;
    case ActionCode::Tab:
        Select(!secondSelected_);
        break;
    case ActionCode::Enter:
        // Without buttons nothing was agreed to.
        result = first_ && !secondSelected_ ? 1 : 0;
        status = EFI_ABORTED;
        break;
    case ActionCode::Escape:
        status = EFI_ABORTED;
        break;
    default:
        status = EFI_UNSUPPORTED;
        break;
    }
    if (first_)
        first_->SetState(~ButtonState::Highlighted, secondSelected_ ? ButtonState::None : ButtonState::Highlighted);
    if (second_)
        second_->SetState(~ButtonState::Highlighted, secondSelected_ ? ButtonState::Highlighted : ButtonState::None);
    return status;
}

EFI_STATUS RunUpdateDialog(StringView title, const char16_t* text, const char16_t* heading, u16& result,
                           usize wrapIndent, UpdateButtonSet buttons)
{
    if (!text)
        return EFI_UNSUPPORTED;
    auto dialog = TRY(UpdateDialog::Create());
    dialog->text = text;
    dialog->heading = heading ? heading : u"";
    dialog->wrapIndent = wrapIndent;
    dialog->buttonSet = buttons;
    TRY(dialog->Initialize(nullptr));
    dialog->title = String(title);
    HeaderKeepingWindow shown(*dialog);
    // A dialog that cannot be shown says so, rather than answering for the user.
    TRY(shown.Draw());
    u32 countdown = TicksPerRedraw;
    TRY(RunModalLoop({.window = shown,
                      .done = [&] { return dialog->done; },
                      .afterAction =
                          [&](ActionObject& action, EFI_STATUS) {
                              if (action.IsTicks() && --countdown == 0) {
                                  countdown = TicksPerRedraw;
                                  static_cast<void>(shown.Draw());
                                  FlushLayers();
                              }
                              return false;
                          }}));
    result = dialog->result;
    return EFI_SUCCESS;
}
