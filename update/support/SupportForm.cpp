/*
 * Runs a support request form in a popup window: contact fields, a wrapped description, an issue
 * picked from a list and one optional attachment, sent by mail. HandleAction offers input to the
 * base window, then to the issue list, then to the key or pointer handler; these change state and
 * set dirty_, and the next Draw paints from it. The first Draw creates the layers and buttons,
 * which the pointer code uses without a test, so a Draw has to come before input. Rectangles are
 * worked out on demand from layout_ in screen coordinates, and the painters subtract the frame's
 * origin. Submit and CancelRequest ask for the end through closeRequested_, which the handlers
 * turn into EFI_ABORTED.
 */
#include "update/support/SupportForm.h"

#include <algorithm>
#include <limits>

#include "core/support/Format.h"
#include "core/support/HiiStrings.h"
#include "core/support/Languages.h"
#include "core/support/Protocols.h"
#include "render/Frames.h"
#include "render/GraphicsContext.h"
#include "render/Shapes.h"
#include "render/layout/LayoutTable.h"
#include "render/text/TextMeasure.h"
#include "render/text/TextRendering.h"
#include "strings/SupportRequest.h"
#include "tools/ToolLoop.h"
#include "ui/ActionObject.h"
#include "ui/dialogs/FileBrowser.h"
#include "ui/dialogs/MessageBox.h"
#include "ui/dialogs/ModalLoop.h"
#include "ui/widgets/Button.h"
#include "ui/widgets/DropDownList.h"
#include "ui/widgets/ScrollBar.h"

namespace {

constexpr u32 LabelColour = 0x3C3C3C;
constexpr u32 DescriptionColour = 0x282828;
constexpr u32 CaretColour = 0x3C3C3C;
constexpr u32 NoteColour = 0xFAFAFA;
constexpr u32 CategoryColour = 0x43D3D4;
constexpr u32 IssueColour = 0xFAFAFA;
constexpr u32 HighlightedIssueColour = 0x3D7CFF;
constexpr u32 HighlightedIssueBox = 0x2A2A2A;
constexpr u32 MoreRowsColour = 0x969696;

constexpr BoxStyle FramedVertical = BoxStyle::Outline | BoxStyle::InnerOutline | BoxStyle::VerticalGradient;
constexpr BoxStyle FramedHorizontal = BoxStyle::Outline | BoxStyle::InnerOutline | BoxStyle::HorizontalGradient;

// A box's style and its four colours in one constant, so that PaintBox needs only a look and a
// size.
struct BoxLook {
    BoxStyle style;
    u32 outline;
    u32 innerOutline;
    u32 from;
    u32 to;
};
constexpr u32 AttachTitleShadow = 0x646464;
constexpr u32 AttachTitleColour = 0xF5F5F5;
constexpr BoxLook FrameLook{FramedVertical, 0xDFF0FF, 0x101B21, 0xF0EEE1, 0xCECCC2};
constexpr BoxLook FieldLook{FramedHorizontal, 0xE2F1EE, 0x8A9899, 0xFAFAFA, 0xD1D5D4};
constexpr BoxLook AttachRowLook{FramedVertical, 0xE5E4E2, 0x7C7B77, 0xE5E4E2, 0x7E7A79};
constexpr BoxLook DescriptionLook{FramedHorizontal, 0x809EA0, 0x3E5B61, 0xFCFEFD, 0xCACFD2};
constexpr BoxLook IssueFaceLook{FramedVertical, 0x0B4DD7, 0x001F77, 0x0B4DD7, 0x001F77};
constexpr BoxLook IssueFaceFocusedLook{FramedVertical, 0x84B1FF, 0x0030A0, 0x669EFF, 0x0030A0};
constexpr BoxLook IssuePanelLook{FramedVertical, 0x8C8C8C, 0x404040, 0x646464, 0x1E1E1E};
constexpr BoxLook NoteBoxLook{FramedVertical, 0x43D3D4, 0x24A6A6, 0x43D3D4, 0x1C4BAC};

// Indexed by the field's number in Initialize, just as fields_ and GridPlaces are, so the order
// has to follow the values of SupportField.
constexpr std::array<StringId, SupportFieldCount> LabelIds{
    Str::SupportLabelName,     Str::SupportLabelPhone, Str::SupportLabelCountry, Str::SupportLabelEmail,
    Str::SupportLabelLanguage, Str::SupportLabelOs,    Str::SupportLabelSubject,
};
// languageIndex_ is an index into this array, and the picker is filled from it in the same order.
// LoadStoredContacts puts the row found by FindSupportLanguage into the same index, so that lookup
// has to count its rows in this order too.
constexpr std::array<StringId, 9> LanguageIds{
    Str::SupportLanguageChinese,       Str::SupportLanguageDutch,          Str::SupportLanguageGerman,
    Str::SupportLanguageEnglishEurope, Str::SupportLanguageEnglishAmerica, Str::SupportLanguageEnglishAsia,
    Str::SupportLanguageLatinAmerica,  Str::SupportLanguageBrasil,         Str::SupportLanguageOther,
};
constexpr usize LanguageField = static_cast<usize>(SupportField::Language);
constexpr usize SubjectField = static_cast<usize>(SupportField::Subject);

// How far the attachment row's delete button and the Language field's drop button stand inside their box's right
// edge; the field's text stops as far before the drop button.
constexpr i32 ButtonInset = 4;
// The description's scroll bar, inside the box's frame: from its right edge, and from its top and bottom.
constexpr i32 DescriptionBarInsetX = 8;
constexpr i32 DescriptionBarInsetY = 6;
// Without a graphics context (nothing drawn yet) the form takes the smaller screen's width and a narrow bar.
constexpr i32 NoScreenWidth = 1024;
constexpr i32 NoScreenScrollBarWidth = 12;
// In a row, a line's baseline stands this share of its font's height, in percent, below the row's middle, which
// centres its capitals.
constexpr i32 BaselineBelowMiddlePercent = 35;
// A field's label stops this far before its box.
constexpr i32 LabelGap = 4;
// The attachment line stops this far before the delete button.
constexpr i32 AttachLineGap = 8;
// The focused field or description has two outlines of its own, this far outside its box.
constexpr u32 FocusOutline = 0x7092BE;
constexpr u32 FocusInnerOutline = 0x63CBC0;
constexpr i32 FocusOutset = 2;
// The issue button's label, and the issue list's lines: they start this far below the button's face, and each line's
// text this far below the line's top.
constexpr u32 IssueLabelColour = 0xFAFAFA;
constexpr i32 IssueLinesBelowButton = 2;
constexpr i32 IssueTextDrop = 3;
// The privacy note's lines are this much taller than its font, its one line's text stands this far below the line's
// top, and its box of both lines this far above that line.
constexpr i32 NoteLineGap = 6;
constexpr i32 NoteTextTop = 2;
constexpr i32 NoteBoxGap = 4;
// The attachment title's room beyond its grey letters, which holds their light copy a pixel to the right and below.
constexpr i32 AttachTitleRoom = 3;
// The language list: its scroll bar's room beyond the bar's width, what its rows leave of the field besides, the
// narrowest row, and its text's indent in a row.
constexpr i32 LanguageScrollGap = 8;
constexpr i32 LanguageRowRightGap = 8;
constexpr i32 MinLanguageRowWidth = 8;
constexpr u16 LanguageTextX = 8;
constexpr SkinColours LanguageRowColours{.outline = 0x568387,
                                         .innerOutline = 0x7FC2C6,
                                         .fill = 0xEAEAEA,
                                         .gradientMiddle = 0xEAEAEA,
                                         .gradientEnd = 0xEAEAEA,
                                         .text = 0xFAFAFA};
// Control characters are no text: the first that is.
constexpr char16_t FirstPrintable = 0x20;

i32 ScrollBarWidth()
{
    const GraphicsContext* context = Graphics();
    return context ? context->layout->popup.scrollBarWidth : NoScreenScrollBarWidth;
}

// Grid places of the fields: column and row.
constexpr std::array<std::pair<u16, u16>, SupportFieldCount> GridPlaces{{
    {0, 0},
    {1, 0},
    {0, 1},
    {1, 1},
    {0, 2},
    {1, 2},
    {0, 3},
}};

// Paints into a new image of exactly the box's size. Errors go to the caller, which matters to
// BuildStaticFrame and DrawPrivacyNote; PutBox drops them.
Result<PixelImage> PaintBox(const BoxLook& look, i32 width, i32 height)
{
    PixelImage image;
    TRY(DrawGradientBox({.width = width,
                         .height = height,
                         .style = look.style,
                         .outline = look.outline,
                         .innerOutline = look.innerOutline,
                         .startColour = look.from,
                         .endColour = look.to},
                        image, width, height));
    return image;
}

void PutBox(Surface target, const BoxLook& look, const Rect& rect)
{
    // An empty rectangle is skipped before any image is made. A box that cannot be painted is left
    // out as well, because the painters that call this have no status to return.
    if (rect.width <= 0 || rect.height <= 0)
        return;
    if (auto box = PaintBox(look, rect.width, rect.height))
        PutBufferRect(box->View(), target, rect.x, rect.y);
}

// A line of text onto the surface, its top at y, clipped to `room` pixels; or, with a row height, centred in the row
// that starts at y.
void PutLine(Surface target, StringView text, i32 x, i32 y, i32 rowHeight, u16 fontWidth, u16 fontHeight, u32 colour,
             i32 room)
{
    if (text.empty())
        return;
    auto image = RenderString(text, fontWidth, fontHeight, colour);
    if (!image)
        return;
    ConstSurface pixels = image->pixels.View();
    // A room of zero or less means no limit rather than no text, which is why PutText and
    // PutTextInRow can default it to 0.
    if (room > 0 && pixels.width > room)
        pixels = pixels.Sub({0, 0, room, pixels.height});
    // In a row, every line stands on the same baseline, with its capitals centred, whatever its descenders.
    const i32 top =
        rowHeight > 0 ? y + rowHeight / 2 + fontHeight * BaselineBelowMiddlePercent / 100 - image->ascent : y;
    // With y 100, a row height of 30, a font height of 20 and an ascent of 16, the baseline is at
    // 100 + 15 + 7 = 122 and the image's top at 106. Taking off the image's own ascent is what
    // puts different texts of a row on one baseline.
    BlendBufferRect(pixels, true, target, x, top);
}

// The row height of 0 passed on here selects PutLine's other mode, in which y is the top of the
// text image itself.
void PutText(Surface target, StringView text, i32 x, i32 y, u16 fontWidth, u16 fontHeight, u32 colour, i32 room = 0)
{
    PutLine(target, text, x, y, 0, fontWidth, fontHeight, colour, room);
}

void PutTextInRow(Surface target, StringView text, i32 x, i32 y, i32 height, u16 fontWidth, u16 fontHeight, u32 colour,
                  i32 room = 0)
{
    PutLine(target, text, x, y, height, fontWidth, fontHeight, colour, room);
}

void PutFrameOutline(Surface target, const Rect& rect, u32 outline, u32 innerOutline)
{
    DrawBoxOutline(target, rect, 0, BoxStyle::Outline, outline);
    // The second outline lies one pixel further in on every side, hence 2 less in width and
    // height.
    DrawBoxOutline(target, {rect.x + 1, rect.y + 1, rect.width - 2, rect.height - 2}, 0, BoxStyle::Outline,
                   innerOutline);
}

// The first row that a report of the bar asks for, among `total` rows of which `shown` fit from `first` on: the arrows
// step by one, the track and the thumb by where they stand in it.
usize ScrolledFirstRow(const ScrollBarControl& bar, const ScrollReport& report, usize first, usize total, usize shown)
{
    // std::clamp needs its upper bound to be no less than its lower one, hence the inner max for
    // an empty list. The min in the next line then keeps the unsigned subtraction from wrapping: 0
    // rows in all give a topMost of 0, and 100 rows with 10 shown give 90.
    shown = std::clamp<usize>(shown, 1, std::max<usize>(total, 1));
    const usize topMost = total - std::min(total, shown);
    const i64 track = bar.TrackLength();
    const i64 rows = static_cast<i64>(total);
    switch (report.code) {
    case ScrollCode::ArrowUp:
        return first > 0 ? first - 1 : 0;
    case ScrollCode::ArrowDown:
        return std::min(first + 1, topMost);
    default:
        break;
    }
    // The cases below divide by the track's length. The arrows need no track, so they are served
    // before this test and still work when the track has no length.
    if (track <= 0)
        return first;
    switch (report.code) {
    case ScrollCode::Up:
        // The reported position is scaled from the track to rows: with 100 rows, a track of 200
        // and a value of 50, the first row becomes 25.
        return std::min(static_cast<usize>(rows * report.value / track), topMost);
    case ScrollCode::Down: {
        // Here the thumb's height is taken off the reported position first, so the row is worked
        // out from where the thumb's top would be. With 100 rows, a track of 200, a thumb of 20
        // and a value of 120, that is 100 * 100 / 200 + 1 = 51.
        const i64 above = std::max<i64>(0, i64{report.value} - bar.Thumb().height);
        return std::min(static_cast<usize>(above * rows / track + 1), topMost);
    }
    case ScrollCode::AtEnd: {
        // The position names the last row to show, and the first follows from it. With 100 rows,
        // 10 shown, a track of 200 and a value of 120, last is 60 and the result 51. The lower
        // bound of shown - 1 keeps the unsigned subtraction below from wrapping near the top of
        // the track.
        const i64 last = std::clamp<i64>(rows * report.value / track, static_cast<i64>(shown) - 1, rows - 1);
        return static_cast<usize>(last + 1) - shown;
    }
    default:
        return first;
    }
}

// The request carries its issue in English whatever language the form is shown in. A string
// without an English text falls back to what LoadHiiString gives.
String English(StringId id)
{
    return FindHiiStringIn(OwnStrings(), id, EnglishLanguage).value_or(LoadHiiString(id));
}

// The title is the form's own for every box. Callers that only inform leave out the answer; those
// that ask pass a variable preset to NoResult and compare it with FirstButton.
void ShowFormBox(StringView text, MessageBoxType type = MessageBoxType::Ok, u8* answer = nullptr)
{
    ShowMessageBox(LoadHiiString(Str::SupportFormTitle), text, static_cast<u8>(type), answer);
}

}  // namespace

SupportRequestForm::SupportRequestForm() = default;
SupportRequestForm::~SupportRequestForm() = default;

EFI_STATUS SupportRequestForm::Initialize()
{
    // Chosen before anything else, because every rectangle method reads layout_, among them
    // DescriptionBox further down.
    layout_ = &SelectSupportFormLayout();
    TRY(PopupWindow::Initialize(nullptr));
    SetTitle(LoadHiiString(Str::SupportFormTitle));
    for (usize field = 0; field < SupportFieldCount; ++field) {
        // The Subject's box is wider than the other fields' (see FieldBox), so it has a text limit
        // of its own.
        fields_[field].capacity = field == SubjectField ? layout_->subjectCapacity : layout_->fieldCapacity;
        labels_[field] = LoadHiiString(LabelIds[field]);
    }
    fields_[LanguageField].pickOnly = true;
    const SupportFormLayout& l = *layout_;
    const Rect box = DescriptionBox();
    // The editor's size in character cells: a box 500 wide with an inset of 10 and a font width of
    // 8 gives 480 / 8 = 60 columns. The max with 0 matters because a negative difference cast to
    // usize would become a huge count.
    description_.SetCells(static_cast<usize>(std::max(0, box.width - 2 * l.DescriptionInset()) / l.fontWidth),
                          static_cast<usize>(std::max(0, box.height - 2 * l.DescriptionInset()) / l.LineHeight()));
    submitLabel_ = LoadHiiString(Str::SupportFormSubmit);
    cancelLabel_ = LoadHiiString(Str::SupportFormCancel);
    // This member holds either the hint or the attached file's name. Whatever sets or drops the
    // attachment has to set it too, since PaintFieldTexts only draws what it finds here.
    attachLine_ = LoadHiiString(Str::SupportAttachHint);
    issueLabel_ = LoadHiiString(Str::SupportIssuePrompt);
    // Until SetIssue replaces it, the request carries the English prompt as its issue.
    request_.issue = English(Str::SupportIssuePrompt);
    return EFI_SUCCESS;
}

// Copies the editors' texts into request_ and returns a reference to that member, not a snapshot.
// Issue and attachment are not copied here because they are written into request_ at the moment
// they change. Whoever reads request_ directly has to call this first to see the current texts, as
// Submit does.
const SupportRequest& SupportRequestForm::Request()
{
    for (usize field = 0; field < SupportFieldCount; ++field)
        request_.fields[field] = fields_[field].text;
    request_.description = description_.text;
    return request_;
}

Rect SupportRequestForm::FrameRect() const
{
    const i32 screenWidth = Graphics() ? Graphics()->width : NoScreenWidth;
    const i32 width = layout_->FrameWidth();
    // Centred across the screen, with its top fixed by the layout: on a screen 1024 wide, a frame
    // of 800 starts at x 112. The other rectangles of the form start from this one.
    return {(screenWidth - width) / 2, layout_->frameTop, width, layout_->FrameHeight()};
}

Rect SupportRequestForm::FieldBox(usize field) const
{
    const SupportFormLayout& l = *layout_;
    const Rect frame = FrameRect();
    const auto [column, row] = GridPlaces[field];
    const i32 y = frame.y + l.firstRowY + row * (l.rowHeight + l.rowGap);
    // The Subject spans both columns, from the left column's left edge to the right column's right
    // edge. With a frame of 800, a gap of 20, fields of 250 and a margin of 20, the left column
    // starts at 139 and the right one at 529, ending at 779. The width here is 10 + 400 + 250 - 20
    // = 640, and the box runs from 139 to 779 as well.
    if (field == SubjectField) {
        const i32 width = l.columnGap / 2 + frame.width / 2 + l.fieldWidth - l.sideMargin;
        return {frame.x + frame.width - l.sideMargin - width - 1, y, width, l.rowHeight};
    }
    const i32 x = column == 0 ? (frame.width - l.columnGap) / 2 - l.fieldWidth - 1
                              : frame.width - l.fieldWidth - l.sideMargin - 1;
    return {frame.x + x, y, l.fieldWidth, l.rowHeight};
}

Rect SupportRequestForm::DescriptionBox() const
{
    const Rect frame = FrameRect();
    return {frame.x + layout_->sideMargin, frame.y + layout_->descriptionY, frame.width - 2 * layout_->sideMargin,
            layout_->descriptionHeight};
}

Rect SupportRequestForm::IssueButtonRect() const
{
    const Rect frame = FrameRect();
    return {frame.x + layout_->sideMargin, frame.y + layout_->issueButtonY, frame.width - 2 * layout_->sideMargin,
            layout_->issueButtonHeight};
}

Rect SupportRequestForm::IssuePanelRect() const
{
    const Rect button = IssueButtonRect();
    const Rect description = DescriptionBox();
    // The panel starts at four fifths of the button's height, so the two overlap, and it ends
    // level with the description's box. A button at y 300 with a height of 40 gives a top of 332,
    // eight pixels above the button's lower edge.
    const i32 top = button.y + button.height * 4 / 5;
    return {button.x, top, button.width, description.y + description.height - top};
}

i32 SupportRequestForm::IssueLinesTop() const
{
    // The panel hangs from under the button's face: its lines start below the button.
    const Rect button = IssueButtonRect();
    // The lower of two limits wins: the panel's own inset, or the clearance below the button. With
    // the panel at 332, an inset of 5 and the button ending at 340, that is max(337, 342) = 342.
    return std::max(IssuePanelRect().y + layout_->IssueListInset(), button.y + button.height + IssueLinesBelowButton);
}

i32 SupportRequestForm::IssueLinesFit() const
{
    // A line is kept for the "..." under the last row shown.
    const Rect panel = IssuePanelRect();
    // For a panel ending at 600 with an inset of 5, lines from 342 on and a line height of 20, the
    // space is 253, which holds 12 lines and leaves 11 for rows. The result is never below 1,
    // however small the panel.
    return std::max(1,
                    (panel.y + panel.height - layout_->IssueListInset() - IssueLinesTop()) / layout_->LineHeight() - 1);
}

i32 SupportRequestForm::IssueTextWidth() const
{
    // Less the scroll bar's room at the panel's right edge, since the rows always outnumber the lines.
    const i32 barWidth = ScrollBarWidth();
    // This is the width a category wraps to. It is already one indent short; issues take off a
    // second one where they wrap, because their continuation lines are drawn at twice the indent.
    // Both then end before the scroll bar.
    return IssuePanelRect().width - 2 * layout_->IssueListInset() - layout_->issueIndent - barWidth -
           layout_->issueListInsetInner;
}

Rect SupportRequestForm::PrivacyLineRect() const
{
    const Rect frame = FrameRect();
    // y and height are the window's, so the line is centred in the strip between the frame's lower
    // edge and the window's. With a frame ending at 640, a window ending at 700 and a line height
    // of 22, the top is 640 + 38 / 2 = 659.
    const i32 bottom = y + height;
    const i32 lineHeight = layout_->noteFontHeight + NoteLineGap;
    const i32 top = frame.y + frame.height + (bottom - frame.y - frame.height - lineHeight) / 2;
    // The note may run up to a margin before the Submit button. Before CreateButtons has made that
    // button, the layout's position for it is used, which is the x it will be given.
    const i32 room = (submit_ ? submit_->x : x + layout_->submitX) - frame.x - layout_->noteMargin;
    return {frame.x, top, std::max(room, 0), lineHeight};
}

i32 SupportRequestForm::FieldTextWidth(usize field) const
{
    i32 width = FieldBox(field).width - 2 * layout_->FieldTextInset();
    // The drop button stands inside the field's box, so its width and inset are lost to the text.
    // Before the button exists the full width counts.
    if (field == LanguageField && languageButton_)
        width -= languageButton_->width + ButtonInset;
    return width;
}

// At least one row, even in a box too low for a line: DrawScrollBars takes one off this count to
// get the last visible row.
usize SupportRequestForm::DescriptionRows() const
{
    return static_cast<usize>(
        std::max(1, (layout_->descriptionHeight - 2 * layout_->DescriptionInset()) / layout_->LineHeight()));
}

i32 SupportRequestForm::DescriptionTextWidth() const
{
    const i32 scroll = ScrollBarWidth();
    const i32 inner = DescriptionBox().width - 2 * layout_->DescriptionInset();
    // The text leaves room for the scroll bar once the lines outnumber the box's rows.
    const auto width = [this](StringView text) {
        return GetStringPixelWidth(text, layout_->fontWidth, layout_->fontHeight);
    };
    // The wrap is tried on a copy, so that the editor's own lines and scroll position stay as they
    // are. Testing at the full width makes the answer depend on the text alone and not on whether
    // a bar is shown now, so the bar cannot switch itself on and off. Every call wraps the whole
    // text again.
    DescriptionEditor probe = description_;
    probe.Wrap(width, inner);
    if (probe.Lines().size() <= DescriptionRows())
        return inner;
    return inner - 2 * layout_->descriptionScrollGap - scroll;
}

void SupportRequestForm::WrapDescription()
{
    const i32 room = DescriptionTextWidth();
    description_.Wrap(
        [this](StringView text) { return GetStringPixelWidth(text, layout_->fontWidth, layout_->fontHeight); }, room);
    // This has to follow the wrap: which row the cursor stands in is known only from the new
    // lines. PaintDescription and PaintFocus rely on both steps having been done.
    description_.KeepCursorInView(DescriptionRows());
}

void SupportRequestForm::LoadStoredContacts()
{
    SupportRequest stored;
    LoadRequestMailItems(stored, record_);
    // The record is read into a temporary request, and only these five fields are taken over.
    // Operating system, subject and description start empty in each new form.
    for (const SupportField field :
         {SupportField::Name, SupportField::Phone, SupportField::Country, SupportField::Email, SupportField::Language})
        Field(field).SetText(stored[field]);
    // A stored language that matches no row leaves the index alone, while the field still shows
    // the stored text until another language is picked.
    if (const auto row = FindSupportLanguage(Field(SupportField::Language).text))
        languageIndex_ = static_cast<u16>(*row);
}

void SupportRequestForm::ShowLanguage()
{
    Field(SupportField::Language).SetText(LoadHiiString(LanguageIds[languageIndex_]));
    // The old cursor belonged to the previous text and could lie beyond the end of a shorter one.
    Field(SupportField::Language).cursor = static_cast<u16>(Field(SupportField::Language).text.size());
}

// Changes the focus and, for a text field, where its cursor stands. FocusedField yields nothing
// for the description and the buttons, so for them only focus_ changes.
void SupportRequestForm::MoveFocus(SupportFocus to, bool byKeyboard)
{
    focus_ = to;
    if (const auto field = FocusedField(to)) {
        fields_[*field].enteredByKeyboard = byKeyboard;
        // Entering by key puts the cursor behind the text. After a click it stays, and
        // HandlePointer sets it from the click's position once this has returned.
        if (byKeyboard)
            fields_[*field].cursor = static_cast<u16>(fields_[*field].text.size());
    }
    dirty_ = true;
}

// Takes over an issue for both uses: the label is in the form's language and cut to the button,
// the request's text is English and uncut. The button's faces hold the label as pixels, so callers
// run PaintIssueButtonFaces afterwards. The row has to be a valid index into IssueRows.
void SupportRequestForm::SetIssue(usize row)
{
    const IssueRow& issue = IssueRows[row];
    // Leaves the label's margin on both sides and a square of the button's height at the right end
    // for the arrow.
    const i32 room = IssueButtonRect().width - 2 * layout_->issueLabelX - IssueButtonRect().height;
    issueLabel_ = CutToWidthWithDots(LoadHiiString(issue.text), layout_->fontWidth, layout_->fontHeight, room);
    request_.issue = English(issue.text);
    dirty_ = true;
}

// The buttons and the layers, made once on the first draw.
EFI_STATUS SupportRequestForm::CreateButtons()
{
    const SupportFormLayout& l = *layout_;
    const Rect frame = FrameRect();
    const GraphicsContext* context = Graphics();
    // The context is used here without a test: RunSupportForm does not start the form when there
    // is none.
    const std::array images{context->layout->images.dialogButton, context->layout->images.dialogButtonFocused};
    // Makes a button at 0, 0; its image and position follow at each place of use. The callbacks
    // capture this, so the buttons must not outlive the form, which owns them.
    const auto make = [](std::unique_ptr<ButtonControl>& button, ButtonControl::PressCallback press) -> EFI_STATUS {
        button = TRY(CreateButton(std::move(press), 0, 0));
        return EFI_SUCCESS;
    };

    TRY(make(submit_, [this](ButtonControl&, ActionObject&) { Submit(); }));
    TRY(make(cancel_, [this](ButtonControl&, ActionObject&) { CancelRequest(); }));
    TRY(submit_->SetImage(ButtonImageMode::TwoStates, images));
    TRY(cancel_->SetImage(ButtonImageMode::TwoStates, images));
    submit_->SetText(submitLabel_.c_str());
    cancel_->SetText(cancelLabel_.c_str());
    const i32 bottom = y + height;
    // The button is centred in the strip below the frame, which takes its height. That is why the
    // images are set before any position is worked out.
    const i32 buttonY = frame.y + frame.height + (bottom - frame.y - frame.height - submit_->height) / 2;
    submit_->SetPosition(static_cast<u16>(x + l.submitX), static_cast<u16>(buttonY));
    cancel_->SetPosition(static_cast<u16>(submit_->x + submit_->width + l.buttonGap), static_cast<u16>(buttonY));

    // The attachment row's buttons.
    const Rect row{frame.x + frame.width - l.sideMargin - l.attachRowWidth - 1, frame.y + l.attachRowY,
                   l.attachRowWidth, l.attachRowHeight};
    TRY(make(attach_, [this](ButtonControl&, ActionObject&) { AttachFile(); }));
    TRY(attach_->SetImage(ButtonImageMode::TwoStates, std::array{l.attachButton, l.attachButtonFocused}));
    const i32 left = frame.x + l.sideMargin;
    // Centred in the space between the frame's left margin and the attachment row: with left 132,
    // the row at 400 and a button 100 wide, x is 132 + (268 - 100) / 2 = 216.
    attach_->SetPosition(static_cast<u16>(left + (row.x - left - attach_->width) / 2),
                         static_cast<u16>(row.y + (row.height - attach_->height) / 2));
    TRY(make(delete_, [this](ButtonControl&, ActionObject&) { DeleteAttachment(); }));
    TRY(delete_->SetImage(ButtonImageMode::TwoStates, std::array{l.deleteButton, l.deleteButtonFocused}));
    delete_->SetPosition(static_cast<u16>(row.x + row.width - delete_->width - ButtonInset),
                         static_cast<u16>(row.y + (row.height - delete_->height) / 2));

    // The issue button, whose two faces carry the arrow of the list.
    const Rect issue = IssueButtonRect();
    TRY(make(issueButton_, [this](ButtonControl&, ActionObject&) {
        MoveFocus(SupportFocus::IssueButton, false);
        OpenIssueList();
    }));
    // This button gets a size instead of image files. Its two state images are then filled in by
    // PaintIssueButtonFaces.
    TRY(issueButton_->SetImage(ButtonImageMode::TwoStatesSized, static_cast<u16>(issue.width),
                               static_cast<u16>(issue.height)));
    issueButton_->SetPosition(static_cast<u16>(issue.x), static_cast<u16>(issue.y));
    issueArrows_[0] = TRY(LoadImageByGuid(l.issueArrow));
    issueArrows_[1] = TRY(LoadImageByGuid(l.issueArrowFocused));
    issueMarker_ = TRY(LoadImageByGuid(l.issueMarker));
    // Needs both the button and its arrows: it paints the arrows into the faces and stores these
    // in the button's state images.
    PaintIssueButtonFaces();

    // The Language field's drop button.
    const Rect language = FieldBox(LanguageField);
    // From here on FieldTextWidth counts this button, so the Language text gets less room. The
    // first PaintFrame comes later and already sees the smaller width.
    TRY(make(languageButton_, [this](ButtonControl&, ActionObject&) { OpenLanguagePicker(); }));
    TRY(languageButton_->SetImage(ButtonImageMode::TwoStates, std::array{l.languageButton, l.languageButtonFocused}));
    languageButton_->SetPosition(static_cast<u16>(language.x + language.width - languageButton_->width - ButtonInset),
                                 static_cast<u16>(language.y + (language.height - languageButton_->height) / 2));
    return EFI_SUCCESS;
}

// Paints both faces anew, the plain one as state 0 and the focused one as state 1, which is also
// the order of issueArrows_. Run it whenever issueLabel_ changes.
void SupportRequestForm::PaintIssueButtonFaces()
{
    const SupportFormLayout& l = *layout_;
    const Rect issue = IssueButtonRect();
    for (usize state = 0; state < 2; ++state) {
        auto face = PaintBox(state == 0 ? IssueFaceLook : IssueFaceFocusedLook, issue.width, issue.height);
        // The button keeps the image it had for this state and any later one, and is not marked
        // for drawing.
        if (!face)
            return;
        const Surface pixels = face->View();
        // The list's arrow at the face's right end, as far from it as from the top and the bottom.
        const LoadedImage& arrow = issueArrows_[state];
        // The same gap is used above, below and to the right of the arrow: for a face 40 high and
        // an arrow of 24 it is 8, so the arrow's left edge is at the width less 32.
        const i32 gap = (issue.height - arrow.pixels.Height()) / 2;
        BlendBufferRect(arrow.pixels.View(), arrow.hasAlpha, pixels, issue.width - arrow.pixels.Width() - gap, gap);
        PutTextInRow(pixels, issueLabel_, l.issueLabelX, 0, issue.height, l.noteFontWidth, l.noteFontHeight,
                     IssueLabelColour, issue.width - l.issueLabelX - issue.height);
        issueButton_->StateImage(state) = std::move(*face);
    }
    // Replacing the state images does not by itself draw the button again; clearing this flag
    // makes its next Draw do so.
    issueButton_->drawn = false;
}

// Paints what stays the same while the form is open, the frame, the labels and the empty boxes,
// into static_. PaintFrame begins every repaint by copying it, which also wipes out the texts,
// carets and list drawn before.
EFI_STATUS SupportRequestForm::BuildStaticFrame()
{
    const SupportFormLayout& l = *layout_;
    const Rect frame = FrameRect();
    static_ = TRY(PaintBox(FrameLook, frame.width, frame.height));
    const Surface pixels = static_.View();
    const auto local = [&frame](const Rect& rect) {
        return Rect{rect.x - frame.x, rect.y - frame.y, rect.width, rect.height};
    };
    for (usize field = 0; field < SupportFieldCount; ++field) {
        const auto [column, row] = GridPlaces[field];
        // Labels of the left column start at the frame's margin, those of the right one half a
        // column gap beyond the middle: 410 for a frame of 800 and a gap of 20.
        const i32 labelX = column == 0 ? l.sideMargin : (frame.width + l.columnGap) / 2;
        const Rect box = local(FieldBox(field));
        // Only the left column's labels are clipped before their box: a label at 20 with its box
        // at 139 gets 139 - 20 - 4 = 115 pixels. In the right column, or if nothing would remain,
        // the room is 0, which PutLine takes as no limit.
        PutTextInRow(pixels, labels_[field], labelX, box.y, box.height, l.fontWidth, l.fontHeight, LabelColour,
                     box.x - labelX - LabelGap > 0 && column == 0 ? box.x - labelX - LabelGap : 0);
        PutBox(pixels, FieldLook, box);
    }
    PutBox(pixels, AttachRowLook,
           {frame.width - l.sideMargin - l.attachRowWidth - 1, l.attachRowY, l.attachRowWidth, l.attachRowHeight});
    PutBox(pixels, DescriptionLook, local(DescriptionBox()));
    return EFI_SUCCESS;
}

void SupportRequestForm::PaintFieldTexts(Surface target)
{
    const SupportFormLayout& l = *layout_;
    const Rect frame = FrameRect();
    for (usize field = 0; field < SupportFieldCount; ++field) {
        SupportTextField& text = fields_[field];
        const i32 room = FieldTextWidth(field);
        // Painting also updates state: this sets the range from firstVisible to lastVisible that
        // is drawn next. HandlePointer later reads firstVisible to turn a click into a character,
        // so a click is judged by the text as last painted.
        text.ScrollToCursor([&l](StringView run) { return GetStringPixelWidth(run, l.fontWidth, l.fontHeight); }, room);
        const Rect box = FieldBox(field);
        const StringView shown = StringView(text.text).substr(text.firstVisible, text.lastVisible - text.firstVisible);
        PutTextInRow(target, shown, box.x - frame.x + l.FieldTextInset(), box.y - frame.y, box.height, l.fontWidth,
                     l.fontHeight, LabelColour, room);
    }
    // The attachment line, beside the delete button.
    const Rect row{frame.width - l.sideMargin - l.attachRowWidth - 1, l.attachRowY, l.attachRowWidth,
                   l.attachRowHeight};
    // The delete button's room is kept free even while no file is attached and the button is not
    // drawn, so the line has the same width in both cases.
    const i32 room = row.width - l.fontWidth - (delete_ ? delete_->width + AttachLineGap : 0);
    PutTextInRow(target, CutToWidthWithDots(attachLine_, l.fontWidth, l.fontHeight, room), row.x + l.fontWidth, row.y,
                 row.height, l.fontWidth, l.fontHeight, LabelColour, room);
}

void SupportRequestForm::PaintDescription(Surface target)
{
    const SupportFormLayout& l = *layout_;
    const Rect frame = FrameRect();
    const Rect box = DescriptionBox();
    const i32 left = box.x - frame.x + l.DescriptionInset();
    const i32 top = box.y - frame.y + l.DescriptionInset();
    const usize rows = DescriptionRows();
    const auto& lines = description_.Lines();
    // The spans in lines are offsets into this text. They match it only because PaintFrame wraps
    // again just before this runs.
    const StringView text = description_.text;
    for (usize line = description_.firstLine; line < lines.size() && line < description_.firstLine + rows; ++line) {
        const auto& span = lines[line];
        PutText(target, text.substr(span.start, span.end - span.start), left,
                top + static_cast<i32>(line - description_.firstLine) * l.LineHeight(), l.fontWidth, l.fontHeight,
                DescriptionColour, DescriptionTextWidth());
    }
}

void SupportRequestForm::PaintFocus(Surface target)
{
    // While the list is open it takes the keys, so neither a field nor the description shows a
    // caret or an outline. The buttons show their focus through UpdateButtonStates.
    if (issueListOpen_)
        return;
    const SupportFormLayout& l = *layout_;
    const Rect frame = FrameRect();
    const auto local = [&frame](Rect rect) {
        rect.x -= frame.x;
        rect.y -= frame.y;
        return rect;
    };
    if (const auto field = FocusedField(focus_)) {
        const Rect box = local(FieldBox(*field));
        PutFrameOutline(
            target,
            {box.x - FocusOutset, box.y - FocusOutset, box.width + 2 * FocusOutset, box.height + 2 * FocusOutset},
            FocusOutline, FocusInnerOutline);
        // The Language field gets the outline but no caret, since its text is picked from a list.
        if (*field == LanguageField)
            return;
        const SupportTextField& text = fields_[*field];
        // Only the text from the first visible character to the cursor lies left of the caret.
        // Without the max, a cursor before firstVisible would wrap the unsigned length; with it
        // the caret stands at the field's left edge.
        const StringView before = StringView(text.text).substr(
            text.firstVisible, std::max(text.cursor, text.firstVisible) - text.firstVisible);
        const i32 caretX = box.x + l.FieldTextInset() + GetStringPixelWidth(before, l.fontWidth, l.fontHeight);
        DrawVLine(target, caretX, box.y + (box.height - l.caretHeight) / 2, l.caretHeight, CaretColour);
    } else if (focus_ == SupportFocus::Description) {
        const Rect box = local(DescriptionBox());
        PutFrameOutline(
            target,
            {box.x - FocusOutset, box.y - FocusOutset, box.width + 2 * FocusOutset, box.height + 2 * FocusOutset},
            FocusOutline, FocusInnerOutline);
        const usize line = description_.LineOfCursor();
        // The line is indexed without a test, so the editor has to hold at least one line even for
        // an empty text. KeepCursorInView has run before this, which makes the line's number no
        // less than firstLine in the subtraction below.
        const auto& span = description_.Lines()[line];
        const StringView before = StringView(description_.text).substr(span.start, description_.cursor - span.start);
        const i32 caretX = box.x + l.DescriptionInset() + GetStringPixelWidth(before, l.fontWidth, l.fontHeight);
        const i32 caretY =
            box.y + l.DescriptionInset() + static_cast<i32>(line - description_.firstLine) * l.LineHeight();
        DrawVLine(target, caretX, caretY, l.caretHeight, CaretColour);
    }
}

void SupportRequestForm::PaintIssueList(Surface target)
{
    // One entry is stored for each line drawn, holding the row it belongs to: rows 4, 5 and 6 with
    // two, one and one lines give 4, 4, 5, 6. HandleIssueAction finds the row under the pointer
    // from it, and the scrolling code the last row shown. It is cleared before the test, so that a
    // closed list leaves no old rows behind.
    issueShownRows_.clear();
    if (!issueListOpen_)
        return;
    const SupportFormLayout& l = *layout_;
    const Rect frame = FrameRect();
    Rect panel = IssuePanelRect();
    panel.x -= frame.x;
    panel.y -= frame.y;
    PutBox(target, IssuePanelLook, panel);
    const i32 inset = l.IssueListInset();
    const i32 lineHeight = l.LineHeight();
    const i32 textWidth = IssueTextWidth();
    i32 lineY = IssueLinesTop() - frame.y;
    const i32 fits = IssueLinesFit();
    i32 used = 0;
    usize row = issueFirstRow_;
    for (; row < IssueRowCount; ++row) {
        const IssueRow& issue = IssueRows[row];
        const i32 indent = issue.category ? 0 : l.issueIndent;
        const LineList lines = WrapTextByPixels(LoadHiiString(issue.text), l.fontWidth, l.fontHeight,
                                                static_cast<u64>(textWidth - indent));
        // A row is drawn whole or not at all: with 11 lines fitting and 10 used, a row of two
        // lines ends the page.
        if (used + lines.count > fits)
            break;
        // The highlight may stand on a category while the keys move it through the list, but it is
        // not drawn there, since a category cannot be chosen.
        const bool highlighted = row == issueHighlight_ && !issue.category;
        if (highlighted)
            FillRect(target.Sub({panel.x + inset, lineY, panel.width - 2 * inset, lines.count * lineHeight}),
                     HighlightedIssueBox);
        // The mark stands in the issue's indent, beside its first line.
        if (highlighted)
            BlendBufferRect(issueMarker_.pixels.View(), issueMarker_.hasAlpha, target,
                            panel.x + inset + (l.issueIndent - issueMarker_.pixels.Width()) / 2,
                            lineY + (lineHeight - issueMarker_.pixels.Height()) / 2);
        const u32 colour = highlighted ? HighlightedIssueColour : issue.category ? CategoryColour : IssueColour;
        usize at = 0;
        for (u16 line = 0; line < lines.count; ++line) {
            const StringView text = LineAt(lines.text, at);
            at += text.size() + 1;
            // Continuation lines of an issue stand twice as far in as its first line: 20 and then
            // 40 for an indent of 20. A category's indent is 0, so all its lines start at the
            // panel's inset.
            const i32 lineIndent = indent * (line == 0 || issue.category ? 1 : 2);
            PutText(target, text, panel.x + inset + lineIndent, lineY + IssueTextDrop, l.fontWidth, l.fontHeight,
                    colour, panel.width - 2 * inset - lineIndent);
            issueShownRows_.push_back(row);
            lineY += lineHeight;
        }
        used += lines.count;
    }
    // The loop stopped before the end, so more rows follow. These dots stand in the line that
    // IssueLinesFit kept back for them.
    if (row < IssueRowCount)
        PutText(target, u"...", panel.x + panel.width / 2 - l.fontWidth, lineY, l.fontWidth, l.fontHeight,
                MoreRowsColour);
}

// Composes the whole frame anew in the layer's own pixels. The copy of static_ comes first because
// it covers everything, the wrap comes before the two painters that read the description's lines,
// and the issue list comes last because it lies over the fields and the description.
void SupportRequestForm::PaintFrame()
{
    if (!frame_)
        return;
    PixelImage& pixels = frame_->OwnPixels();
    PutBufferRect(static_.View(), pixels.View(), 0, 0);
    WrapDescription();
    PaintFieldTexts(pixels.View());
    PaintDescription(pixels.View());
    PaintFocus(pixels.View());
    PaintIssueList(pixels.View());
    frame_->dirty = true;
    QueueLayer(*frame_);
    // A dialog over the form may have covered the note under the frame.
    if (note_) {
        note_->dirty = true;
        QueueLayer(*note_);
    }
}

EFI_STATUS SupportRequestForm::DrawPrivacyNote()
{
    const SupportFormLayout& l = *layout_;
    const Rect line = PrivacyLineRect();
    if (!note_) {
        TRY(CreateLayer(note_));
        // A line with no room still gets one pixel of width, so that the allocation is not asked
        // for an empty image and the form can go on without a readable note.
        auto pixels = TRY(PixelImage::Allocate(std::max(line.width, 1), line.height));
        const String first = LoadHiiString(Str::SupportPrivacyFirst);
        PutText(pixels.View(), CutToWidthWithDots(first, l.noteFontWidth, l.noteFontHeight, line.width), 0, NoteTextTop,
                l.noteFontWidth, l.noteFontHeight, NoteColour, line.width);
        note_->SetPixels(std::move(pixels));
        note_->x = line.x;
        note_->y = line.y;
        note_->callback = LayerCallback::ClearDirtyAfterBlit;
        QueueLayer(*note_);
    }
    // Called on every Draw, this acts only when the pointer has come or gone: the box is made once
    // and stays until privacyHover_ is cleared.
    if (privacyHover_ && !noteBox_) {
        // Both lines in full, wrapped in a box above the line.
        const String both = FormatString(u"%s\n%s\n", LoadHiiString(Str::SupportPrivacyFirst),
                                         LoadHiiString(Str::SupportPrivacySecond));
        const i32 width = FrameRect().width / 2;
        const LineList lines =
            WrapTextByPixels(both, l.noteFontWidth, l.noteFontHeight, static_cast<u64>(width - 2 * l.noteMargin));
        // A margin above and below plus the wrapped lines: with a margin of 10, a font height of
        // 16 and 5 lines, that is 20 + 5 * 22 = 130.
        const i32 height = 2 * l.noteMargin + lines.count * (l.noteFontHeight + NoteLineGap);
        auto box = TRY(PaintBox(NoteBoxLook, width, height));
        usize at = 0;
        for (u16 index = 0; index < lines.count; ++index) {
            const StringView text = LineAt(lines.text, at);
            at += text.size() + 1;
            PutText(box.View(), text, l.noteMargin, l.noteMargin + index * (l.noteFontHeight + NoteLineGap),
                    l.noteFontWidth, l.noteFontHeight, NoteColour, width - 2 * l.noteMargin);
        }
        // The layer is made only after the box is fully painted. If painting fails, noteBox_ is
        // still empty and the next Draw tries again.
        TRY(CreateLayer(noteBox_));
        noteBox_->SetPixels(std::move(box));
        noteBox_->x = line.x;
        noteBox_->y = line.y - height - NoteBoxGap;
        noteBox_->callback = LayerCallback::ClearDirtyAfterBlit;
        QueueLayer(*noteBox_);
    } else if (!privacyHover_ && noteBox_) {
        noteBox_.reset();
        // The box stands above the note's line and so over the lower part of the frame, which has
        // to be shown again once the box is gone.
        if (frame_) {
            frame_->dirty = true;
            QueueLayer(*frame_);
        }
    }
    return EFI_SUCCESS;
}

void SupportRequestForm::UpdateButtonStates()
{
    // While the issue list is open, these five buttons are disabled together. The loop compares
    // before it sets, so that a button is drawn again only when its state really changes and not
    // on every Draw.
    const ButtonState disabled = issueListOpen_ ? ButtonState::Disabled : ButtonState::None;
    for (ButtonControl* button : {submit_.get(), cancel_.get(), attach_.get(), delete_.get(), issueButton_.get()}) {
        if ((button->State() & ButtonState::Disabled) != disabled) {
            button->SetState(~ButtonState::Disabled, disabled);
            button->drawn = false;
        }
    }
    // The focus is passed on in the same way, by difference: losing it and gaining it each cause
    // one new drawing. The Language field's drop button shows the focus of its field.
    const auto focusButton = [this](ButtonControl& button, SupportFocus owner) {
        const bool on = focus_ == owner;
        if (button.focus != on) {
            button.focus = on;
            button.drawn = false;
        }
    };
    focusButton(*submit_, SupportFocus::Submit);
    focusButton(*cancel_, SupportFocus::Cancel);
    focusButton(*attach_, SupportFocus::AttachButton);
    focusButton(*delete_, SupportFocus::DeleteButton);
    focusButton(*issueButton_, SupportFocus::IssueButton);
    focusButton(*languageButton_, SupportFocus::Language);
}

// Builds the form on the first call and on later ones paints only what has changed. The order is
// part of how it works: scroll bars are placed before the frame is painted, and buttons and bars
// are drawn after it because they lie on top.
EFI_STATUS SupportRequestForm::Draw()
{
    TRY(PopupWindow::Draw());
    if (!built_) {
        TRY(BuildStaticFrame());
        const Rect frame = FrameRect();
        TRY(CreateLayer(frame_));
        frame_->SetPixels(TRY(PixelImage::Allocate(frame.width, frame.height)));
        frame_->x = frame.x;
        frame_->y = frame.y;
        frame_->callback = LayerCallback::ClearDirtyAfterBlit;
        TRY(CreateButtons());
        // The stored texts have to be in the fields before the first PaintFrame below.
        LoadStoredContacts();
        // Set only when every step has succeeded, so a failure on the way makes the next Draw
        // build again.
        built_ = true;
        dirty_ = true;
    }
    // This comes before the test of dirty_, because dropping a bar sets that flag and the frame
    // then has to be repainted in the same pass.
    TRY(PlaceScrollBars());
    if (dirty_) {
        PaintFrame();
        dirty_ = false;
    }
    UpdateButtonStates();
    for (ButtonControl* button :
         {submit_.get(), cancel_.get(), attach_.get(), issueButton_.get(), languageButton_.get()})
        TRY(button->Draw());
    // Without an attachment the delete button is not drawn, and a layer still queued from before
    // is taken out so that it disappears.
    if (FileAttached())
        TRY(delete_->Draw());
    else if (Layer* layer = delete_->GetLayer(); layer && layer->Queued())
        UnlinkLayer(*layer);
    // Follows PaintFrame because the issue bar's last visible row comes from issueShownRows_,
    // which the painting fills.
    TRY(DrawScrollBars());
    return DrawPrivacyNote();
}

void SupportRequestForm::Submit()
{
    // This is a reference to request_, so the check, the confirmation, the saving and the sending
    // below all work on the texts copied by this call.
    const SupportRequest& request = Request();
    if (const auto problem = CheckSupportRequest(request)) {
        // The first step that fails ends the attempt with a message; the form stays open with its
        // texts unchanged.
        ShowFormBox(LoadHiiString(*problem));
        return;
    }
    u8 answer = NoResult;
    ShowFormBox(FormatString(u"%s\n%s\n", LoadHiiString(Str::SupportConfirmEmail), request[SupportField::Email]),
                MessageBoxType::OkCancel, &answer);
    // Only the first button goes on. The preset NoResult means that a box left without an answer
    // counts as a refusal.
    if (answer != FirstButton)
        return;
    // Saved before the mail goes out, so the contact data is kept for the next form even if
    // sending fails.
    SaveRequestMailItems(request_, record_);
    const EFI_STATUS sent = SendSupportMail(request_);
    // The send drops the attachment, whatever its outcome: the line shows that none is attached.
    attachLine_ = LoadHiiString(Str::SupportAttachHint);
    dirty_ = true;
    // After a failed send the form stays open and the user can submit again, but has to attach the
    // file anew.
    if (Succeeded(sent))
        closeRequested_ = true;
}

// Cancelling still saves the request's items, so contact data typed here is offered next time.
// Escape, as HandleKey and HandlePointer treat it, ends the form without coming through here.
void SupportRequestForm::CancelRequest()
{
    SaveRequestMailItems(Request(), record_);
    closeRequested_ = true;
}

void SupportRequestForm::ScrollDescription(const ScrollReport& report)
{
    const usize rows = DescriptionRows();
    description_.ScrollTo(
        ScrolledFirstRow(*descriptionBar_, report, description_.firstLine, description_.Lines().size(), rows), rows);
    dirty_ = true;
}

void SupportRequestForm::ScrollIssueList(const ScrollReport& report)
{
    // Rows have different numbers of lines, so the number shown is taken from the last painting:
    // first row 3 and last row 9 make 7. Before anything has been painted, 1 is assumed.
    const usize shown = issueShownRows_.empty() ? 1 : issueShownRows_.back() - issueFirstRow_ + 1;
    // ScrolledFirstRow works with the present number of rows, which may differ at the end of the
    // list. The second limit, measured from the end, keeps the last page full. The highlight stays
    // where it is.
    issueFirstRow_ =
        std::min(ScrolledFirstRow(*issueBar_, report, issueFirstRow_, IssueRowCount, shown), LastFirstIssueRow());
    dirty_ = true;
}

EFI_STATUS SupportRequestForm::PlaceScrollBars()
{
    const i32 barWidth = ScrollBarWidth();
    // Brings one bar in line with whether it is wanted: it is created once, kept as it is while
    // wanted and destroyed otherwise. An existing bar returns early, so its position and size are
    // those of its creation. The member pointer lets both bars share this code.
    const auto place = [this, barWidth](std::unique_ptr<ScrollBarControl>& bar, bool wanted, const Rect& at,
                                        void (SupportRequestForm::*onScroll)(const ScrollReport&)) -> EFI_STATUS {
        if (!wanted) {
            // The frame is painted again where the bar stood.
            if (bar)
                dirty_ = true;
            bar.reset();
            return EFI_SUCCESS;
        }
        if (bar)
            return EFI_SUCCESS;
        bar = TRY(ScrollBarControl::Create());
        TRY(bar->Initialize(nullptr));
        bar->SetCallback(
            [this, onScroll](ScrollBarControl&, const ScrollReport& report) { (this->*onScroll)(report); });
        bar->SetPosition(static_cast<u16>(at.x), static_cast<u16>(at.y));
        bar->SetDimensions(static_cast<u16>(barWidth), static_cast<u16>(std::max(at.height, 0)));
        return EFI_SUCCESS;
    };
    // The number of lines tested next is right only after a wrap, as a key may have changed the
    // text since the last one.
    WrapDescription();
    const Rect box = DescriptionBox();
    TRY(place(descriptionBar_, description_.Lines().size() > DescriptionRows(),
              {box.x + box.width - barWidth - DescriptionBarInsetX, box.y + DescriptionBarInsetY, barWidth,
               box.height - 2 * DescriptionBarInsetY},
              &SupportRequestForm::ScrollDescription));
    // The issues always outnumber the lines of the panel.
    const Rect panel = IssuePanelRect();
    const i32 inset = layout_->IssueListInset();
    const i32 top = IssueLinesTop();
    return place(issueBar_, issueListOpen_,
                 {panel.x + panel.width - inset - barWidth, top, barWidth, panel.y + panel.height - inset - top},
                 &SupportRequestForm::ScrollIssueList);
}

EFI_STATUS SupportRequestForm::DrawScrollBars()
{
    if (descriptionBar_) {
        const usize rows = DescriptionRows();
        descriptionBar_->firstVisible = static_cast<i16>(description_.firstLine);
        // The bar exists only while the lines outnumber the rows, so first + rows - 1 names a line
        // that exists as long as firstLine is within its scroll range.
        descriptionBar_->lastVisible = static_cast<i16>(description_.firstLine + rows - 1);
        // The control counts in 16 bits; a larger number of lines is held at the maximum so that
        // it does not turn negative.
        descriptionBar_->total = static_cast<i16>(
            std::min(description_.Lines().size(), static_cast<usize>(std::numeric_limits<i16>::max())));
        TRY(descriptionBar_->Draw());
    }
    if (issueBar_) {
        issueBar_->firstVisible = static_cast<i16>(issueFirstRow_);
        // This bar counts rows and not lines, like issueFirstRow_ and IssueRowCount. With nothing
        // drawn, the first row also stands for the last.
        issueBar_->lastVisible = static_cast<i16>(issueShownRows_.empty() ? issueFirstRow_ : issueShownRows_.back());
        issueBar_->total = static_cast<i16>(IssueRowCount);
        TRY(issueBar_->Draw());
    }
    return EFI_SUCCESS;
}

// "Attach file." in the title's place while the file dialog is open, lettered as the title is: grey, with its light
// copy a pixel to the right and below, on the window's own background, which covers the form's title.
EFI_STATUS SupportRequestForm::ShowAttachTitle()
{
    Layer* window = WindowLayer();
    const Layer* shownTitle = TitleLayer();
    if (!window)
        return EFI_NOT_READY;
    const String text = LoadHiiString(Str::SupportAttachTitle);
    const auto shadow = TRY(RenderStringImage(text, titleFontWidth, titleFontHeight, KeyColour, AttachTitleShadow));
    const auto letters = TRY(RenderStringImage(text, titleFontWidth, titleFontHeight, KeyColour, AttachTitleColour));
    // At least as large as the form's title, so that it is covered completely, and at least as
    // large as the new letters with their copy: a title 200 wide and letters of 150 give max(200,
    // 153) = 200.
    const Rect place{titleX, titleY, std::max(shownTitle ? shownTitle->Width() : 0, shadow.Width() + AttachTitleRoom),
                     std::max(shownTitle ? shownTitle->Height() : 0, shadow.Height() + AttachTitleRoom)};
    // The background is copied out of the window's pixels below, so the place must lie entirely
    // within them.
    if (!Rect{window->x, window->y, window->Width(), window->Height()}.Contains(place))
        return EFI_BUFFER_TOO_SMALL;
    auto pixels = TRY(PixelImage::Allocate(place.width, place.height));
    // The copied background makes the picture complete: the letters are blended onto it here, and
    // the layer's keying and per-pixel alpha are switched off further down.
    GetBufferRect(window->Pixels(), place.x - window->x, place.y - window->y, pixels.View());
    BlendBufferRect(shadow.pixels.View(), true, pixels.View(), 0, 0);
    BlendBufferRect(letters.pixels.View(), true, pixels.View(), 1, 1);
    TRY(CreateLayer(attachTitle_));
    attachTitle_->SetPixels(std::move(pixels));
    attachTitle_->x = place.x;
    attachTitle_->y = place.y;
    attachTitle_->callback = LayerCallback::ClearDirtyAfterBlit;
    attachTitle_->composition.keyEnabled = false;
    attachTitle_->composition.perPixelAlpha = false;
    QueueLayer(*attachTitle_);
    return EFI_SUCCESS;
}

void SupportRequestForm::AttachFile()
{
    MoveFocus(SupportFocus::AttachButton, false);
    // A request holds one attachment. The user has to delete it before another file can be chosen.
    if (FileAttached()) {
        ShowFormBox(LoadHiiString(Str::SupportAttachOnlyOne));
        return;
    }
    auto made = FileBrowserDialog::Create();
    if (!made)
        return;
    FileBrowserDialog& dialog = **made;
    dialog.filter = u"*.*";
    dialog.messageTitleId = Str::SupportAttachTitle;
    // Only files that can be read are offered.
    dialog.onDirectoryOpened = [](FileBrowserDialog& shown, const File& folder) {
        std::erase_if(shown.entries, [&folder](const DirectoryEntry& entry) {
            return !entry.isDirectory && !folder.Open(entry.name);
        });
    };
    // The dialog's callback writes into this local and not into the request, so closing the dialog
    // or failing to read a file changes nothing in the form.
    std::optional<SupportAttachment> loaded;
    dialog.onLoad = [&loaded](FileBrowserDialog&, const File& file) -> EFI_STATUS {
        auto attachment = LoadAttachmentFile(file);
        // The error goes back to the dialog, and loaded stays as it was.
        if (!attachment)
            return attachment.error();
        loaded = std::move(*attachment);
        return EFI_SUCCESS;
    };
    // A title that cannot be shown leaves the form's own.
    static_cast<void>(ShowAttachTitle());
    // Neither status is needed: whether a file was chosen is read from loaded.
    if (Succeeded(dialog.Initialize(nullptr)))
        static_cast<void>(dialog.Run());
    // The dialog's callback refers to loaded, which is declared after made and would be destroyed
    // before it. Destroying the dialog here ends that dependence.
    made->reset();
    // The next Draw puts the form's title on top again.
    attachTitle_.reset();
    if (loaded) {
        // The name is copied before the next line moves the attachment away.
        attachLine_ = loaded->name;
        request_.attachment = std::move(loaded);
    }
    dirty_ = true;
}

void SupportRequestForm::DeleteAttachment()
{
    MoveFocus(SupportFocus::DeleteButton, false);
    if (!FileAttached()) {
        ShowFormBox(LoadHiiString(Str::SupportAttachNone));
        return;
    }
    u8 answer = NoResult;
    ShowFormBox(LoadHiiString(Str::SupportAttachDelete), MessageBoxType::YesNo, &answer);
    if (answer != FirstButton)
        return;
    request_.attachment.reset();
    attachLine_ = LoadHiiString(Str::SupportAttachHint);
    // Without an attachment the delete button is no longer drawn, so the focus must not stay on
    // it. The call also sets dirty_, which brings the hint back into the row.
    MoveFocus(SupportFocus::AttachButton, false);
}

// Lets the user pick a language in a drop-down list under the field and returns when the list is
// closed. On any failure in setting up the list the language stays as it was.
void SupportRequestForm::OpenLanguagePicker()
{
    const SupportFormLayout& l = *layout_;
    // Treated as entry by key even after a click, because there is no position in this field to
    // set the cursor to; it goes to the end of the text.
    MoveFocus(SupportFocus::Language, true);
    auto made = DropDownList::Create();
    if (!made)
        return;
    DropDownList& list = **made;
    const Rect field = FieldBox(LanguageField);
    // With a list 120 high, an inset of 5 and rows of 20, 110 / 20 = 5 rows fit. That is fewer
    // than the nine languages, so room for a scroll bar is taken off the row's width next.
    const i32 fits = (l.languageListHeight - 2 * l.languageInsetY) / l.languageRowHeight;
    const GraphicsContext* context = Graphics();
    const i32 scroll = static_cast<i32>(LanguageIds.size()) > fits && context
                           ? context->layout->popup.scrollBarWidth + LanguageScrollGap
                           : 0;
    const u16 rowWidth = static_cast<u16>(
        std::max(MinLanguageRowWidth, field.width - 2 * l.languageInsetX - scroll - LanguageRowRightGap));
    if (Failed(list.Initialize(DropDownConfig{
            .rowWidth = rowWidth,
            .rowHeight = l.languageRowHeight,
            .listOffsetX = l.languageInsetX,
            .listOffsetY = l.languageInsetY,
            .textX = LanguageTextX,
            .textY = static_cast<u16>((l.languageRowHeight - l.languageInsetY) / 2),
            .iconMargin = 0,
            .iconY = 0,
            .visibleRows = static_cast<u16>(std::clamp<i32>(fits, 1, static_cast<i32>(LanguageIds.size()))),
            .itemCount = static_cast<u16>(LanguageIds.size()),
            .highlightTransparency = 0,
            .highlightBlend = 0,
            .rowSpacing = 0})))
        return;
    list.listFlags = DropDownFlags::AtTextX | DropDownFlags::RaiseOnDraw;
    list.style = SkinStyle::FlatBoxes | SkinStyle::Outlined;
    const SkinColourSet colours{LanguageRowColours, LanguageRowColours, LanguageRowColours};
    list.SetColors(colours);
    list.SetDimensions(static_cast<u16>(field.width), l.languageListHeight);
    // One pixel higher than the field's end, so that the list's upper edge lies on the field's
    // lower one.
    list.SetPosition(static_cast<u16>(field.x), static_cast<u16>(field.y + field.height - 1));
    list.SetListFonts(l.fontWidth, l.fontHeight, l.fontWidth, l.fontHeight);
    if (Failed(list.SetItems(OwnStrings(), LanguageIds)))
        return;
    list.SetListColors(l.pickerColour1 & ColourMask, l.pickerColour2 & ColourMask, l.pickerColour3 & ColourMask);
    list.selected = languageIndex_;
    std::optional<u16> chosen;
    // The callback only notes the choice, and the loop below ends as soon as there is one. If the
    // loop ends in another way, chosen stays empty and the language is unchanged.
    list.SetChoiceCallback([&chosen](DropDownList&, u16 selected) { chosen = selected; });
    if (Failed(list.SetImageMode(1, SkinGradient::Box)))
        return;
    static_cast<void>(RunModalLoop({.window = list, .done = [&chosen] { return chosen.has_value(); }}));
    made->reset();
    // The row indexes LanguageIds in ShowLanguage, hence the range test.
    if (chosen && *chosen < LanguageIds.size()) {
        languageIndex_ = *chosen;
        ShowLanguage();
    }
    dirty_ = true;
}

void SupportRequestForm::OpenIssueList()
{
    // The list opens at the issue last reached with the arrow keys on the closed button. Closing
    // sets issueStep_ back to 0, so without such steps it opens at the top.
    issueListOpen_ = true;
    ScrollIssueListTo(issueStep_ == 0 ? 0 : issueStep_);
    dirty_ = true;
}

usize SupportRequestForm::LastFirstIssueRow() const
{
    // As many rows as the panel shows from the end, so that the last page is full.
    const SupportFormLayout& l = *layout_;
    const i32 fits = IssueLinesFit();
    const i32 textWidth = IssueTextWidth();
    // Has to wrap at the same width as PaintIssueList, indent included; otherwise the count of
    // lines here and the page drawn there would differ.
    const auto linesOf = [&](usize index) {
        const IssueRow& issue = IssueRows[index];
        return static_cast<i32>(
            CountPixelWrappedLines(LoadHiiString(issue.text), l.fontWidth, l.fontHeight,
                                   static_cast<u64>(textWidth - (issue.category ? 0 : l.issueIndent))));
    };
    // Walks up from the last row while the rows still fit. If 5 lines fit and the last four of 40
    // rows take 2, 1, 2 and 1 lines, used grows from 1 to 3 and 4, the next 2 would make 6, and
    // the result is row 37. The last row itself is accepted whatever its height.
    usize lastFirst = IssueRowCount - 1;
    for (i32 used = linesOf(lastFirst); lastFirst > 0 && used + linesOf(lastFirst - 1) <= fits; --lastFirst)
        used += linesOf(lastFirst - 1);
    return lastFirst;
}

void SupportRequestForm::ScrollIssueListTo(usize row)
{
    // Only the first row is limited. The highlight keeps the row asked for, so near the end of the
    // list it stands further down the page.
    issueFirstRow_ = std::min(row, LastFirstIssueRow());
    issueHighlight_ = row;
}

void SupportRequestForm::MoveIssueHighlight(int direction)
{
    const i64 next = static_cast<i64>(issueHighlight_) + direction;
    // The highlight stops at both ends of the list and does not go round. The signed type is
    // needed to see the step below 0.
    if (next < 0 || next >= static_cast<i64>(IssueRowCount))
        return;
    issueHighlight_ = static_cast<usize>(next);
    if (issueHighlight_ < issueFirstRow_)
        issueFirstRow_ = issueHighlight_;
    // Below the last line drawn: the list moves on a row.
    if (!issueShownRows_.empty() && issueHighlight_ > issueShownRows_.back())
        issueFirstRow_ = std::min(issueFirstRow_ + 1, issueHighlight_);
}

EFI_STATUS SupportRequestForm::HandleIssueListKey(ActionCode code)
{
    switch (code) {
    case ActionCode::Up:
    case ActionCode::Decrease:
        MoveIssueHighlight(-1);
        break;
    case ActionCode::Down:
    case ActionCode::Increase:
        MoveIssueHighlight(1);
        break;
    case ActionCode::PageUp: {
        // A page is one less than the number of lines drawn: 11 lines make 10. The max makes it at
        // least 1, so the key has an effect even when nothing has been drawn yet.
        const usize page = std::max<usize>(issueShownRows_.size(), 2) - 1;
        issueFirstRow_ = issueFirstRow_ > page ? issueFirstRow_ - page : 0;
        issueHighlight_ = issueFirstRow_;
        break;
    }
    case ActionCode::PageDown: {
        const usize page = std::max<usize>(issueShownRows_.size(), 2) - 1;
        ScrollIssueListTo(std::min(issueFirstRow_ + page, IssueRowCount - 1));
        break;
    }
    case ActionCode::Enter:
        // A category is a heading: Enter counts as handled, but the list stays open and nothing is
        // taken over.
        if (IssueRows[issueHighlight_].category)
            return EFI_SUCCESS;
        SetIssue(issueHighlight_);
        PaintIssueButtonFaces();
        // A choice closes the list in the same way as Escape. Only the two calls above differ, so
        // Escape keeps the issue that was set before.
        [[fallthrough]];
    case ActionCode::Escape:
        issueListOpen_ = false;
        issueStep_ = 0;
        focus_ = SupportFocus::IssueButton;
        break;
    default:
        return EFI_UNSUPPORTED;
    }
    dirty_ = true;
    return EFI_SUCCESS;
}

// Serves the issue button while the list is closed and the whole list while it is open.
// EFI_UNSUPPORTED lets HandleAction pass the input on to the form, which it does only while the
// list is closed.
EFI_STATUS SupportRequestForm::HandleIssueAction(ActionObject& action, ActionCode code)
{
    if (!issueListOpen_) {
        if (action.IsPointer())
            return issueButton_ && Succeeded(issueButton_->HandleAction(action)) ? EFI_SUCCESS : EFI_UNSUPPORTED;
        // Keys belong to the issue button only while it has the focus; all others go on to
        // HandleKey.
        if (!action.IsKey() || focus_ != SupportFocus::IssueButton)
            return EFI_UNSUPPORTED;
        switch (code) {
        case ActionCode::Enter:
            OpenIssueList();
            return EFI_SUCCESS;
        case ActionCode::Down:
        case ActionCode::Increase:
        case ActionCode::Up:
        case ActionCode::Decrease: {
            const int direction = code == ActionCode::Down || code == ActionCode::Increase ? 1 : -1;
            // On the closed button the arrows change the issue directly, without opening the list.
            // If StepIssueRow returns the same row, the label is not set and painted again.
            const usize next = StepIssueRow(issueStep_, direction);
            if (next != issueStep_) {
                issueStep_ = next;
                SetIssue(next);
                PaintIssueButtonFaces();
            }
            ScrollIssueListTo(issueStep_);
            dirty_ = true;
            return EFI_SUCCESS;
        }
        case ActionCode::Tab:
            // Tab on the issue button ends here, so HandleKey's NextSupportFocus is not asked from
            // this position.
            MoveFocus(SupportFocus::Description, true);
            return EFI_SUCCESS;
        default:
            return EFI_UNSUPPORTED;
        }
    }
    if (action.IsKey())
        return HandleIssueListKey(code);
    if (!action.IsPointer())
        return EFI_UNSUPPORTED;
    const Rect panel = IssuePanelRect();
    // A click beside the panel closes the list and is used up by that: the field or button under
    // it does not get it.
    if (code == ActionCode::Escape ||
        (code == ActionCode::Click && !panel.Contains(action.pointer.x, action.pointer.y)))
        return HandleIssueListKey(ActionCode::Escape);
    // The bar stands inside the panel, so it is asked before the position is read as a line of the
    // list.
    if (issueBar_ && Succeeded(issueBar_->HandleAction(action)))
        return EFI_SUCCESS;
    const i32 top = IssueLinesTop();
    if (!panel.Contains(action.pointer.x, action.pointer.y) || static_cast<i32>(action.pointer.y) < top)
        return EFI_SUCCESS;
    // With lines from 342 on, a height of 20 and the pointer at 385, 43 / 20 = 2, the third line
    // drawn. issueShownRows_ turns it into a row, so any line of a wrapped issue selects the same
    // issue.
    const usize line = static_cast<usize>((static_cast<i32>(action.pointer.y) - top) / layout_->LineHeight());
    if (line >= issueShownRows_.size())
        return EFI_SUCCESS;
    if (issueHighlight_ != issueShownRows_[line]) {
        issueHighlight_ = issueShownRows_[line];
        dirty_ = true;
    }
    // The highlight has already been moved to the row under the pointer, so a click is the same as
    // Enter there, and on a category it does nothing.
    if (code == ActionCode::Click)
        return HandleIssueListKey(ActionCode::Enter);
    return EFI_SUCCESS;
}

EFI_STATUS SupportRequestForm::HandleKey(ActionObject& action, ActionCode code)
{
    const bool attached = FileAttached();
    const auto press = [&](void (SupportRequestForm::*what)()) {
        (this->*what)();
        // The action may have shown a box over the form, so the frame is painted again.
        // closeRequested_ is looked at only after the action has run, because it is what sets it.
        dirty_ = true;
        return closeRequested_ ? EFI_ABORTED : EFI_SUCCESS;
    };
    if (code == ActionCode::Escape)
        return EFI_ABORTED;
    if (code == ActionCode::Tab) {
        MoveFocus(NextSupportFocus(focus_, attached), true);
        return EFI_SUCCESS;
    }
    // Every key without a scan code that is a character goes into the text as it is, whatever the key map makes of
    // it ('k' and 'm' scroll the help elsewhere).
    const bool character = action.key.scanCode == ScanCode::Null && action.key.character >= FirstPrintable;
    // Enter (0x0D) and Backspace (0x08) also come without a scan code, but lie below
    // FirstPrintable and so keep their mapped code. A letter or a space is passed on as text.
    const ActionCode edit = character ? ActionCode::Letter : code;
    if (const auto field = FocusedField(focus_)) {
        if (*field == LanguageField) {
            if (code == ActionCode::Enter) {
                OpenLanguagePicker();
                return EFI_SUCCESS;
            }
            // Up and Down change the language in place, without the list, and stop at the first
            // and last row. They are used up even at the ends, so they do not reach EditKey.
            if (code == ActionCode::Up || code == ActionCode::Down) {
                if (code == ActionCode::Up && languageIndex_ > 0)
                    --languageIndex_;
                else if (code == ActionCode::Down && languageIndex_ + 1u < LanguageIds.size())
                    ++languageIndex_;
                ShowLanguage();
                dirty_ = true;
                return EFI_SUCCESS;
            }
        }
        const KeyOutcome outcome = fields_[*field].EditKey(edit, action.key.character);
        if (outcome == KeyOutcome::Close)
            return EFI_ABORTED;
        if (outcome == KeyOutcome::Handled)
            dirty_ = true;
        return outcome == KeyOutcome::Handled ? EFI_SUCCESS : EFI_UNSUPPORTED;
    }
    if (focus_ == SupportFocus::Description) {
        const KeyOutcome outcome = description_.EditKey(edit, action.key.character, DescriptionRows());
        if (outcome == KeyOutcome::Close)
            return EFI_ABORTED;
        if (outcome == KeyOutcome::Handled)
            dirty_ = true;
        return outcome == KeyOutcome::Handled ? EFI_SUCCESS : EFI_UNSUPPORTED;
    }
    if (code != ActionCode::Enter)
        return EFI_UNSUPPORTED;
    switch (focus_) {
    case SupportFocus::Submit:
        return press(&SupportRequestForm::Submit);
    case SupportFocus::Cancel:
        return press(&SupportRequestForm::CancelRequest);
    case SupportFocus::AttachButton:
        return press(&SupportRequestForm::AttachFile);
    case SupportFocus::DeleteButton:
        return press(&SupportRequestForm::DeleteAttachment);
    // The issue button is the remaining focus; HandleIssueAction has already taken its Enter.
    default:
        return EFI_UNSUPPORTED;
    }
}

EFI_STATUS SupportRequestForm::HandlePointer(ActionObject& action, ActionCode code)
{
    if (code == ActionCode::Escape)
        return EFI_ABORTED;
    // The buttons take clicks and the pointer moving onto them.
    std::vector<ButtonControl*> buttons{submit_.get(), cancel_.get(), attach_.get(), languageButton_.get()};
    // The delete button takes part only while it is drawn. Otherwise a click on its empty place
    // would reach it.
    if (FileAttached())
        buttons.push_back(delete_.get());
    for (ButtonControl* button : buttons) {
        if (Succeeded(button->HandleAction(action))) {
            // A button's callback runs inside HandleAction, so Submit or CancelRequest may just
            // have asked for the end.
            if (closeRequested_)
                return EFI_ABORTED;
            dirty_ = true;
            return EFI_SUCCESS;
        }
    }
    // Inside the description's box its scroll bar comes first.
    if (descriptionBar_ && Succeeded(descriptionBar_->HandleAction(action)))
        return EFI_SUCCESS;
    const u32 px = action.pointer.x;
    const u32 py = action.pointer.y;
    if (code == ActionCode::Click) {
        for (usize field = 0; field < SupportFieldCount; ++field) {
            const Rect box = FieldBox(field);
            if (!box.Contains(px, py))
                continue;
            if (field == LanguageField) {
                OpenLanguagePicker();
                return EFI_SUCCESS;
            }
            // The cast relies on the fields' focus values being equal to their numbers. It comes
            // before the cursor is set, as MoveFocus leaves the cursor alone for a click.
            MoveFocus(static_cast<SupportFocus>(field), false);
            SupportTextField& text = fields_[field];
            const StringView shown = StringView(text.text).substr(text.firstVisible);
            // The index counts from the first character shown: with firstVisible 3 and the click
            // on index 4 of the visible text, the cursor becomes 7. The next line holds it to the
            // text's length.
            text.cursor = static_cast<u16>(text.firstVisible +
                                           CharIndexFromX(shown, layout_->fontWidth, layout_->fontHeight,
                                                          static_cast<u32>(box.x + layout_->FieldTextInset()), px));
            text.cursor = std::min<u16>(text.cursor, static_cast<u16>(text.text.size()));
            return EFI_SUCCESS;
        }
        const Rect box = DescriptionBox();
        if (box.Contains(px, py)) {
            MoveFocus(SupportFocus::Description, false);
            const i32 row = (static_cast<i32>(py) - box.y - layout_->DescriptionInset()) / layout_->LineHeight();
            const usize line = description_.firstLine + static_cast<usize>(std::max(row, 0));
            const auto& lines = description_.Lines();
            // A click below the text goes to the last line.
            const usize target = std::min(line, lines.size() - 1);
            const auto& span = lines[target];
            const StringView text = StringView(description_.text).substr(span.start, span.end - span.start);
            description_.PlaceCursor(target, CharIndexFromX(text, layout_->fontWidth, layout_->fontHeight,
                                                            static_cast<u32>(box.x + layout_->DescriptionInset()), px));
            return EFI_SUCCESS;
        }
    }
    if (description_.Lines().size() > DescriptionRows() && DescriptionBox().Contains(px, py) &&
        (code == ActionCode::WheelUp || code == ActionCode::WheelDown)) {
        // The wheel works like the Up and Down keys, so it moves the cursor and lets the view
        // follow. This is done only when there are more lines than the box shows.
        description_.EditKey(code == ActionCode::WheelUp ? ActionCode::Up : ActionCode::Down, 0, DescriptionRows());
        dirty_ = true;
        return EFI_SUCCESS;
    }
    const bool overNote = PrivacyLineRect().Contains(px, py);
    // Only a change counts as handled. The note is not drawn here: the next Draw compares the flag
    // with noteBox_ and makes or removes the box. Pointer movement without effect ends in
    // EFI_UNSUPPORTED.
    if (overNote != privacyHover_) {
        privacyHover_ = overNote;
        return EFI_SUCCESS;
    }
    return EFI_UNSUPPORTED;
}

EFI_STATUS SupportRequestForm::HandleAction(ActionObject& action)
{
    // Success and EFI_ABORTED are final at each step; any other status means that the input was
    // not used, and the next receiver is asked.
    if (const EFI_STATUS status = PopupWindow::HandleAction(action); status == EFI_SUCCESS || status == EFI_ABORTED)
        return status;
    // Mapped before anything that can open a box over the form.
    const ActionCode code = action.Code();
    if (const EFI_STATUS status = HandleIssueAction(action, code); status == EFI_SUCCESS || status == EFI_ABORTED)
        return status;
    // While the list is open nothing behind it takes input, not even what the list itself had no
    // use for.
    if (issueListOpen_)
        return EFI_UNSUPPORTED;
    if (action.IsKey())
        return HandleKey(action, code);
    if (action.IsPointer())
        return HandlePointer(action, code);
    return EFI_UNSUPPORTED;
}

// Has the firmware's calling convention because its address is published in the protocol below. It
// returns when the loop ends, and the form is destroyed then.
EFI_STATUS EFIAPI RunSupportForm()
{
    // The form stands on the graphical screen of setup or of a tool; without one there is nothing to draw on.
    if (!Graphics())
        return EFI_NOT_READY;
    auto form = TRY(TryMake<SupportRequestForm>());
    TRY(form->Initialize());
    return RunToolLoop(*form);
}

EFI_STATUS InstallSupportRequestTool()
{
    // Static because an installed protocol is found by its address and so has to stay in memory
    // after this function returns.
    static constexpr SupportRequestToolProtocol Tool{RunSupportForm};
    return InstallProtocolOnce(Tool);
}
