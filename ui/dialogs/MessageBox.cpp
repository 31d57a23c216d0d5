/*
 * Measures, draws and runs modal message boxes, and keeps two boxes that stay up after the call
 * that opened them: a progress box and a timed notice. A box is set up in a fixed order:
 * Initialize stores the texts and lets Size compute body and window, SetType then adds the row for
 * buttons, options or bar, and Draw places everything relative to the body rectangle. Keys and
 * pointer actions reach HandleAction, which moves choice_ and passes an answer to the callback;
 * the modal loop ends once that answer differs from NoResult. The free functions at the end wrap
 * these steps for callers that hold plain strings, string ids or a template. File-level state
 * records the innermost running box, the optional text screen hooks, the held boxes and the
 * notice's timer.
 */
#include "ui/dialogs/MessageBox.h"

#include <algorithm>
#include <array>
#include <limits>

#include "ActionCode.h"
#include "core/support/Event.h"
#include "core/support/Firmware.h"
#include "core/support/Format.h"
#include "core/support/HiiStrings.h"
#include "core/support/KeyMapping.h"
#include "render/GraphicsContext.h"
#include "render/layout/LayoutTable.h"
#include "render/text/TextRendering.h"
#include "strings/Dialogs.h"
#include "uefi/SimpleTextOut.h"
#include "ui/ActionObject.h"
#include "ui/dialogs/BoxScreen.h"
#include "ui/dialogs/HeldBox.h"
#include "ui/dialogs/ModalLoop.h"
#include "ui/widgets/Button.h"
#include "ui/widgets/ProgressBar.h"

namespace {

constexpr u32 BodyColour = 0xFFFFFF;
constexpr u32 LegendColour = 0xC8C8C8;
constexpr u32 OptionColour = 0xC8C8C8;
constexpr u32 OptionBox = 0x2A2A2A;
constexpr u32 ChosenOptionBox = 0x1897A3;
constexpr i32 OptionPadding = 12;
constexpr TextFlags BodyFlags = TextFlags::Left | TextFlags::Top | TextFlags::Wrap;
// A box keeps this much of the screen free beside its right margin.
constexpr i32 ScreenMargin = 20;
// The progress bar is centred in its row as if the row held a line of this height.
constexpr i32 ProgressLineHeight = 19;
// Applies to boxes of type Choice; ShowMessageBoxEx turns down a longer list before it creates
// anything.
constexpr usize MaximumOptions = 4;
constexpr u8 TextScreenAttribute = u8{PlainTextAttribute};
constexpr Duration FlushRetry = Milliseconds(10);
// A progress box counts in percent.
constexpr u32 PercentTotal = 100;
// The box's size is a u16 each way.
constexpr i32 LargestSide = std::numeric_limits<u16>::max();

// Borrowed from SetTextScreenAccess and null until then, so each use tests it first.
const TextScreenAccess* textScreen = nullptr;

// Null while there is no graphics context or the context has no layout. Size and SetType turn that
// into EFI_NOT_READY; the drawing methods dereference the result directly, so they may run only
// after Initialize has succeeded.
const MessageBoxLayout* Metrics()
{
    const GraphicsContext* context = Graphics();
    return context && context->layout ? &context->layout->messageBox : nullptr;
}

// Two values stand for "no text": zero and NoString.
bool HasText(StringId id)
{
    return id != 0 && id != NoString;
}

bool HasTwoButtons(MessageBoxType type)
{
    return type == MessageBoxType::OkCancel || type == MessageBoxType::YesNo || type == MessageBoxType::NoYes;
}

// These types still get the extra row in SetType, and HandleAction still lets them answer with
// Enter, except for Plain.
bool DrawsNoButtons(MessageBoxType type)
{
    return type == MessageBoxType::Plain || type == MessageBoxType::Choice || type == MessageBoxType::Progress ||
           type == MessageBoxType::Silent;
}

// The Left and Right keys of a type choose between two answers.
bool ChoosesBetweenTwo(MessageBoxType type)
{
    return HasTwoButtons(type) || type == MessageBoxType::Progress || type == MessageBoxType::Silent;
}

// Scan code and character must be equal; the shift states go through MatchKeyShiftState instead of
// a plain comparison.
bool MatchesBinding(const KeyData& key, const KeyBinding& binding)
{
    return key.scanCode == binding.scanCode && key.character == binding.character &&
           MatchKeyShiftState(u32(key.shiftState), u32(binding.shiftState));
}

// The box whose loop runs innermost.
constinit MessageBoxWindow* runningBox = nullptr;

Result<u8> RunBox(MessageBoxWindow& box)
{
    // NoResult doubles as "still open": the callback overwrites it with the answer, and the loop's
    // done test watches for that change.
    u8 result = NoResult;
    box.SetCallback([&result](MessageBoxWindow&, u8 answer) { result = answer; });
    // Boxes can nest: when a second box runs from inside the first one's loop, the first is
    // remembered here and becomes the running box again once the second ends.
    MessageBoxWindow* const outer = std::exchange(runningBox, &box);
    const EFI_STATUS status = RunModalLoop({.window = box, .done = [&result] { return result != NoResult; }});
    runningBox = outer;
    // Tested after runningBox is restored, so that a failed loop does not leave a pointer to this
    // box behind.
    TRY(status);
    return result;
}

// Creates, runs and destroys a box of those texts over whatever screen there is.
Result<u8> ShowBox(StringView title, StringView message, u8 type)
{
    // Declared before the box, so it is destroyed after it: the screen outlasts the window that is
    // drawn on it.
    const BoxScreen screen;
    TRY(screen.Status());
    auto box = TRY(TryMake<MessageBoxWindow>());
    TRY(box->Initialize(title, message));
    TRY(box->SetType(type));
    return RunBox(*box);
}

String LoadOwnText(StringId id)
{
    return HasText(id) ? LoadHiiString(id) : String();
}

}  // namespace

// A run of CR and LF characters counts as one break, so blank lines inside a message vanish:
// "a\r\n\r\nb" gives "a" and "b". A trailing break adds no line, while a leading one yields an
// empty first line. The views point into the message, which must outlive them.
std::vector<StringView> MessageLines(StringView message)
{
    std::vector<StringView> lines;
    usize start = 0;
    while (start < message.size()) {
        usize end = message.find_first_of(u"\r\n", start);
        if (end == StringView::npos)
            end = message.size();
        lines.push_back(message.substr(start, end - start));
        start = message.find_first_not_of(u"\r\n", end);
        if (start == StringView::npos)
            break;
    }
    return lines;
}

MessageBoxWindow::~MessageBoxWindow() = default;

EFI_STATUS MessageBoxWindow::Initialize(const MessageBoxTemplate& box)
{
    String boxTitle;
    if (HasText(box.title)) {
        boxTitle = LoadHiiString(box.package, box.title);
        // A title id that loads as an empty string becomes a single space, so an empty title keeps
        // meaning that the template named none.
        if (boxTitle.empty())
            boxTitle.push_back(u' ');
    }
    const String boxMessage = HasText(box.message) ? LoadHiiString(box.package, box.message) : String();
    return Initialize(boxTitle, boxMessage);
}

// The texts are copied before Size measures them. keyColumns has to be set before this call,
// because Size chooses between wrapped text and columns by it, and SetType has to come after it,
// because it enlarges the height computed here.
EFI_STATUS MessageBoxWindow::Initialize(StringView boxTitle, StringView boxMessage)
{
    TRY(WindowBase::Initialize(nullptr));
    title = String(boxTitle);
    message_ = String(boxMessage);
    return Size();
}

namespace {

// A line "key:   text" as its key, up to the colon, and its text, without the spaces before it; no key when the line
// has no colon followed by a space.
struct KeyLine {
    // Both parts are views into the line that was split, colon included in the key.
    StringView key;
    StringView text;
};

KeyLine SplitKeyLine(StringView line)
{
    // The space is part of the search, so a time such as "10:30" is not split. For "F10:   Save"
    // the colon is at 3, the key is the first four characters, "F10:", and the text starts at 7
    // with "Save". Nothing but spaces after the colon gives an empty text.
    const usize colon = line.find(u": ");
    if (colon == StringView::npos)
        return {{}, line};
    const usize text = line.find_first_not_of(u' ', colon + 1);
    return {line.substr(0, colon + 1), text == StringView::npos ? StringView() : line.substr(text)};
}

// Between the widest key and the column of texts.
constexpr i32 KeyColumnGap = 24;

}  // namespace

// The body is as wide as the title or the widest line of the message; the box adds the layout's margins, is never
// wider than the screen allows nor narrower than the layout's least width, and the message wraps to the body that
// is left inside it then.
EFI_STATUS MessageBoxWindow::Size()
{
    const GraphicsContext* context = Graphics();
    const MessageBoxLayout* layout = Metrics();
    if (!layout)
        return EFI_NOT_READY;
    // The title is measured in its own font, the message lines in the context's.
    i32 widest = title.empty() ? 0 : GetStringPixelWidth(title, titleFontWidth, titleFontHeight);
    // Reset on each measurement, since the loop below only ever raises it.
    keyColumn_ = 0;
    i32 widestText = 0;
    for (const StringView line : MessageLines(message_)) {
        // Keys and texts are maximised separately, because the widest of each may stand on
        // different lines. Keys of 40 and 90 pixels with texts of 200 and 120 need 90 + 24 + 200 =
        // 314 pixels, more than either line alone.
        if (keyColumns) {
            const KeyLine parts = SplitKeyLine(line);
            keyColumn_ = std::max(keyColumn_, GetStringPixelWidth(parts.key, context->fontWidth, context->fontHeight));
            widestText = std::max(widestText, GetStringPixelWidth(parts.text, context->fontWidth, context->fontHeight));
            continue;
        }
        widest = std::max(widest, GetStringPixelWidth(line, context->fontWidth, context->fontHeight));
    }
    if (keyColumns) {
        keyColumn_ += KeyColumnGap;
        widest = std::max(widest, keyColumn_ + widestText);
    }
    const i32 margins = layout->leftMargin + layout->rightMargin;
    // With margins of 30 each, a screen of 800 and a line of 900, the box would want 960 but gets
    // 800 - 30 - 20 = 750, which leaves a body of 690. The minimum is applied afterwards and so
    // wins over the screen limit on a very narrow screen.
    i32 boxWidth = std::min(margins + widest, context->width - layout->rightMargin - ScreenMargin);
    boxWidth = std::max<i32>(boxWidth, layout->minimumWidth);
    const i32 bodyWidth = std::max(1, boxWidth - margins);
    // Lines in key columns are never wrapped, so their number is the count of message lines; other
    // text is counted as it wraps at the final body width, which is why the width is settled
    // first. An empty message still takes one line.
    const i32 lines = message_.empty() ? 1
                      : keyColumns     ? std::max<i32>(1, static_cast<i32>(MessageLines(message_).size()))
                                       : std::max<i32>(1, CountPixelWrappedLines(message_, context->fontWidth,
                                                                                 context->fontHeight, u64(bodyWidth)));
    body_.width = bodyWidth;
    body_.height = lines * context->lineHeight;
    // The single line height here is the title's. The row for buttons is left out, because the
    // type is not known yet; SetType adds it.
    const i32 boxHeight =
        layout->extraHeight + layout->bottom + layout->bodyGap + layout->top + context->lineHeight + body_.height;
    // Limited before the cast, since a side of 65540 would otherwise wrap round to 4.
    SetDimensions(static_cast<u16>(std::min(boxWidth, i32{LargestSide})),
                  static_cast<u16>(std::min(boxHeight, i32{LargestSide})));
    // Comes after SetDimensions because the centring reads the window's current width and height.
    CentreOnScreen();
    return EFI_SUCCESS;
}

// A box larger than the screen goes to 0; the negative offset would turn into a huge position when
// cast to u16.
void MessageBoxWindow::CentreOnScreen()
{
    const GraphicsContext* context = Graphics();
    SetPosition(static_cast<u16>(std::max(0, (context->width - width) / 2)),
                static_cast<u16>(std::max(0, (context->height - height) / 2)));
}

// To be called once, after Initialize: each call with a type other than Plain adds another button
// row to the current height. Plain keeps the size that Size computed and loads no labels.
EFI_STATUS MessageBoxWindow::SetType(u8 typeWord)
{
    type_ = BoxTypeOf(typeWord);
    if (type_ == MessageBoxType::Plain)
        return EFI_SUCCESS;
    const MessageBoxLayout* layout = Metrics();
    if (!layout)
        return EFI_NOT_READY;
    SetDimensions(width, static_cast<u16>(height + layout->buttonRowHeight));
    // The box has grown downwards, so it is centred again.
    CentreOnScreen();
    // SetProgress depends on this bar and reports EFI_UNSUPPORTED for a box without one.
    if (type_ == MessageBoxType::Progress && !progressBar_) {
        auto bar = TRY(TryMake<ProgressBarControl>());
        TRY(bar->Initialize(nullptr));
        progressBar_ = std::move(bar);
    }
    // The box opens with No chosen, so pressing Enter straight away answers with the second
    // button.
    if (type_ == MessageBoxType::NoYes)
        choice_ = SecondButton;
    const bool yesNo = type_ == MessageBoxType::YesNo || type_ == MessageBoxType::NoYes;
    firstLabel_ = LoadHiiString(yesNo ? Str::Yes : Str::Ok);
    secondLabel_ = LoadHiiString(yesNo ? Str::No : Str::Cancel);
    return EFI_SUCCESS;
}

EFI_STATUS MessageBoxWindow::SetProgress(u32 total, u32 done)
{
    if (!progressBar_)
        return EFI_UNSUPPORTED;
    return progressBar_->SetProgress(total, done);
}

// Replaces the text without measuring again: the box keeps its size, and the new text has to fit
// the old body. It shows at the next Draw.
void MessageBoxWindow::SetMessage(StringView text)
{
    message_ = String(text);
}

// A type that is neither in the buttonless group nor in the two-button group gets a single button.
u16 MessageBoxWindow::ButtonCount() const
{
    if (DrawsNoButtons(type_))
        return 0;
    return HasTwoButtons(type_) ? 2 : 1;
}

EFI_STATUS MessageBoxWindow::Draw()
{
    TRY(WindowBase::Draw());
    const GraphicsContext& context = *Graphics();
    const MessageBoxLayout& layout = *Metrics();
    // The body follows the window's position and is set anew on each draw, before the helpers
    // below, which place their parts relative to it. One line height is left above it for the
    // title.
    body_.x = x + layout.bodyX;
    body_.y = y + layout.top + context.lineHeight;
    if (ButtonCount() > 0)
        TRY(DrawButtons());
    if (type_ == MessageBoxType::Progress)
        TRY(DrawProgressBar());
    if (type_ == MessageBoxType::Choice)
        TRY(DrawOptions());
    if (keyColumns)
        TRY(DrawKeyColumns());
    else
        TRY(DrawText(body_.x, body_.y, body_.width, body_.height, message_, context.fontWidth, context.fontHeight,
                     BodyFlags, BodyColour, KeyColour));
    // The legend belongs to plain boxes; for other types it is stored but not drawn.
    if (type_ == MessageBoxType::Plain && !legend.empty())
        TRY(DrawLegend());
    return EFI_SUCCESS;
}

// One line a row: the key at the body's left, its text in the column behind the widest key.
EFI_STATUS MessageBoxWindow::DrawKeyColumns()
{
    const GraphicsContext& context = *Graphics();
    constexpr TextFlags LineFlags = TextFlags::Left | TextFlags::Top;
    i32 rowY = body_.y;
    for (const StringView line : MessageLines(message_)) {
        // A row that would not fit whole is dropped. This matters after SetMessage, when the new
        // text may have more lines than the body was sized for.
        if (rowY + context.lineHeight > body_.y + body_.height)
            break;
        const KeyLine parts = SplitKeyLine(line);
        if (!parts.key.empty())
            TRY(DrawText(body_.x, rowY, keyColumn_, context.lineHeight, parts.key, context.fontWidth,
                         context.fontHeight, LineFlags, BodyColour, KeyColour));
        // A line without a key starts at the body's left edge and may use its full width.
        const i32 textX = parts.key.empty() ? 0 : keyColumn_;
        TRY(DrawText(body_.x + textX, rowY, std::max(1, body_.width - textX), context.lineHeight, parts.text,
                     context.fontWidth, context.fontHeight, LineFlags, BodyColour, KeyColour));
        rowY += context.lineHeight;
    }
    return EFI_SUCCESS;
}

EFI_STATUS MessageBoxWindow::DrawButtons()
{
    const GraphicsContext& context = *Graphics();
    const MessageBoxLayout& layout = *Metrics();
    // The subtraction undoes the sum made in Size and SetType, which leaves extraHeight plus
    // bodyGap; the row starts half of that below the body. With 10 and 20 it starts 15 pixels
    // lower.
    const i32 rowY =
        body_.y + body_.height +
        (height - layout.buttonRowHeight - layout.bottom - layout.top - context.lineHeight - body_.height) / 2;
    const bool two = ButtonCount() == 2;
    const i32 half = width / 2;
    // Two buttons are each centred in their half of the box, a single one in the whole. In a box
    // 400 wide with buttons of 100, the pair starts at x + 50 and x + 250, a single button at x +
    // 150.
    const i32 firstX = two ? x + (half - layout.buttonWidth) / 2 : x + (width - layout.buttonWidth) / 2;
    const std::array images{context.layout->images.dialogButton, context.layout->images.dialogButtonFocused};
    // Buttons are created at the first draw and reused later, so a repaint only moves, relabels
    // and refocuses them. The click handler takes answer by value because it outlives this call.
    auto make = [&](std::unique_ptr<ButtonControl>& button, u8 answer) -> EFI_STATUS {
        if (button)
            return EFI_SUCCESS;
        auto created = TRY(CreateButton(
            [this, answer](ButtonControl&, ActionObject&) {
                choice_ = answer;
                Report(answer);
            },
            0, 0));
        TRY(created->SetImage(ButtonImageMode::TwoStates, images));
        button = std::move(created);
        return EFI_SUCCESS;
    };
    TRY(make(firstButton_, FirstButton));
    firstButton_->SetPosition(static_cast<u16>(firstX), static_cast<u16>(rowY));
    firstButton_->SetText(firstLabel_.c_str());
    // A lone button has the focus whatever choice_ says.
    static_cast<void>(firstButton_->SetFocus(!two || choice_ == FirstButton));
    TRY(firstButton_->Draw());
    if (!two)
        return EFI_SUCCESS;
    TRY(make(secondButton_, SecondButton));
    secondButton_->SetPosition(static_cast<u16>(firstX + half), static_cast<u16>(rowY));
    secondButton_->SetText(secondLabel_.c_str());
    static_cast<void>(secondButton_->SetFocus(choice_ == SecondButton));
    return secondButton_->Draw();
}

// The options stand side by side in the row that the buttons would take, the chosen one on the focus bar, so that
// Left and Right show what they choose.
EFI_STATUS MessageBoxWindow::DrawOptions()
{
    const GraphicsContext& context = *Graphics();
    const MessageBoxLayout& layout = *Metrics();
    std::vector<String> texts;
    i32 cell = layout.buttonWidth;
    // All cells share one width: at least a button's, or the widest text with padding on both
    // sides.
    for (const StringId id : options) {
        texts.push_back(LoadHiiString(id));
        cell = std::max(cell,
                        GetStringPixelWidth(texts.back(), context.fontWidth, context.fontHeight) + 2 * OptionPadding);
    }
    const i32 count = i32(texts.size());
    const i32 gap = OptionPadding;
    // The cells shrink when they would not fit between the body's side margins. With a width of
    // 400, bodyX 20 and three options, a cell gets at most (400 - 40 - 24) / 3 = 112 pixels. The
    // test of count avoids a division by zero for an empty list.
    const i32 cellWidth = std::min(cell, count > 0 ? (width - 2 * layout.bodyX - (count - 1) * gap) / count : cell);
    const i32 rowY =
        body_.y + body_.height +
        (height - layout.buttonRowHeight - layout.bottom - layout.top - context.lineHeight - body_.height) / 2;
    const i32 rowHeight = std::min<i32>(layout.buttonRowHeight, context.lineHeight + OptionPadding);
    // Centres the whole group, gaps included: three cells of 112 and two gaps of 12 take 360 of
    // 400 pixels, so the first starts at x + 20.
    i32 cellX = x + (width - count * cellWidth - (count - 1) * gap) / 2;
    for (i32 i = 0; i < count; ++i, cellX += cellWidth + gap) {
        // For this type choice_ is an index into options, and Enter reports that index as the
        // answer.
        const bool chosen = i == choice_;
        TRY(CreateTextLayer(cellX, rowY, cellWidth, rowHeight, texts[usize(i)], context.fontWidth, context.fontHeight,
                            chosen ? ChosenOptionBox : OptionBox, chosen ? BodyColour : OptionColour,
                            TextFlags::Centred | TextFlags::SingleLine | TextFlags::BoxRect));
    }
    return EFI_SUCCESS;
}

EFI_STATUS MessageBoxWindow::DrawProgressBar()
{
    const MessageBoxLayout& layout = *Metrics();
    const i32 barY =
        body_.y + body_.height +
        (height - layout.progressBarHeight - layout.bottom - layout.top - body_.height - ProgressLineHeight) / 2;
    progressBar_->SetPosition(static_cast<u16>(x + layout.bodyX), static_cast<u16>(barY));
    progressBar_->SetDimensions(static_cast<u16>(std::max(0, width - 2 * layout.bodyX)), layout.progressBarHeight);
    // Until SetProgress has given the bar a total, the box is drawn without it.
    if (progressBar_->Total() == 0)
        return EFI_SUCCESS;
    const EFI_STATUS drawn = progressBar_->Draw();
    return drawn == EFI_ABORTED ? EFI_SUCCESS : drawn;  // Nothing changed since the last repaint.
}

// Along the bottom edge of the box, cut with "..." when it is wider than the box.
EFI_STATUS MessageBoxWindow::DrawLegend()
{
    const GraphicsContext& context = *Graphics();
    const MessageBoxLayout& layout = *Metrics();
    // The spaces keep the text off the edges of its background.
    const String text = FormatString(u" %s ", legend.c_str());
    const i32 legendY = y + height - layout.extraHeight - context.lineHeight;
    return DrawTextLine(x + layout.bodyX, legendY, width - 2 * layout.bodyX, context.lineHeight, text,
                        context.fontWidth, context.fontHeight, TextFlags::Centred | TextFlags::SingleLine, LegendColour,
                        KeyColour);
}

// Hands the answer on without closing the box; whoever set the callback decides what ends the
// loop. Without a callback the answer is dropped.
void MessageBoxWindow::Report(u8 answer)
{
    if (result_)
        result_(*this, answer);
}

// Offers the action to the window first, then to the buttons, and handles as keys what they leave.
// Each way of cancelling reports SecondButton, even from a box that draws one button or none.
EFI_STATUS MessageBoxWindow::HandleAction(ActionObject& action)
{
    if (action.IsTicks())
        return EFI_UNSUPPORTED;
    const EFI_STATUS window = WindowBase::HandleAction(action);
    // The base window uses this status to say that the user closed it, which counts as a cancel.
    if (window == EFI_ABORTED) {
        choice_ = SecondButton;
        Report(SecondButton);
        action.ClearAction();
        return EFI_SUCCESS;
    }
    if (Succeeded(window))
        return window;
    // The buttons exist only after the first draw of a type that has them, hence the null tests. A
    // click reports through the button's own handler; choice_ is set here as well, so the focus
    // follows at the next draw.
    if (firstButton_ && Succeeded(firstButton_->HandleAction(action))) {
        choice_ = FirstButton;
        return EFI_SUCCESS;
    }
    if (secondButton_ && Succeeded(secondButton_->HandleAction(action))) {
        choice_ = SecondButton;
        return EFI_SUCCESS;
    }
    const ActionCode code = action.Code();
    if (!action.IsKey()) {
        if (action.IsPointer() && code == ActionCode::Escape) {
            choice_ = SecondButton;
            Report(SecondButton);
            action.ClearAction();
            return EFI_SUCCESS;
        }
        // Passes on the window's failure status, so the caller can tell that a pointer action was
        // not used.
        return window;
    }
    switch (code) {
    case ActionCode::Left:
        // The arrows change choice_ alone; drawing derives focus and highlight from it. Options
        // stop at the ends instead of wrapping round.
        if (ChoosesBetweenTwo(type_))
            choice_ = FirstButton;
        else if (type_ == MessageBoxType::Choice && choice_ > 0)
            --choice_;
        break;
    case ActionCode::Right:
        // With three options, choice 2 stays where it is, since 2 + 1 is not below 3. Adding to
        // the index rather than subtracting from the size also copes with an empty list.
        if (ChoosesBetweenTwo(type_))
            choice_ = SecondButton;
        else if (type_ == MessageBoxType::Choice && choice_ + 1u < options.size())
            ++choice_;
        break;
    case ActionCode::Enter:
        // A plain box has nothing to choose, so Enter gives no answer here; ShowMessageBoxEx ends
        // such a box by itself when a key arrives.
        if (type_ != MessageBoxType::Plain)
            Report(choice_);
        break;
    case ActionCode::Escape:
        choice_ = SecondButton;
        Report(SecondButton);
        action.ClearAction();
        break;
    default:
        break;
    }
    return EFI_SUCCESS;  // A box takes every key.
}

// Null when RunBox is not running a box.
const MessageBoxWindow* RunningMessageBox()
{
    return runningBox;
}

// An error of the loop comes back as NoResult, so the caller cannot tell it from a box without an
// answer.
u8 RunMessageBoxModal(MessageBoxWindow& box)
{
    return RunBox(box).value_or(NoResult);
}

u8 ShowMessageBoxFromTemplate(const MessageBoxTemplate& box, u8 type, bool keyColumns)
{
    // Outlives the window declared after it, as in ShowBox.
    const BoxScreen screen;
    if (Failed(screen.Status()))
        return NoResult;
    auto window = TryMake<MessageBoxWindow>();
    // Set ahead of Initialize, which already sizes the box by it.
    if (window)
        (*window)->keyColumns = keyColumns;
    if (!window || Failed((*window)->Initialize(box)) || Failed((*window)->SetType(type)))
        return NoResult;
    return RunMessageBoxModal(**window);
}

// The result is written on failure too, as NoResult; the status tells why.
EFI_STATUS ShowMessageBox(StringView title, StringView message, u8 type, u8* result)
{
    const auto answer = ShowBox(title, message, type);
    if (result)
        *result = answer.value_or(NoResult);
    return answer ? EFI_SUCCESS : answer.error();
}

EFI_STATUS ShowMessageBoxByIds(StringId title, StringId message, u8 type, u8* result)
{
    return ShowMessageBox(LoadOwnText(title), LoadOwnText(message), type, result);
}

// EFI_SUCCESS means that the box ran, not that there is an answer. result is written when the box
// itself gave one, and pressedKey when a key matched a binding, so callers should preset both to
// tell the cases apart.
EFI_STATUS ShowMessageBoxEx(const char16_t* title, const char16_t* message, const char16_t* legend, u32 style, u8 type,
                            const StringId* options, u16 optionCount, const KeyBinding* keys, u16 keyCount, u8* result,
                            KeyBinding* pressedKey)
{
    if (!SystemTable().conIn)
        return EFI_NOT_READY;
    if (!title || !message)
        return EFI_INVALID_PARAMETER;
    const MessageBoxType kind = BoxTypeOf(type);
    // A count without its array is refused for options and keys alike, which allows the code below
    // to use the counts without further tests.
    if ((kind == MessageBoxType::Choice && (!options || optionCount == 0)) || (optionCount != 0 && !options) ||
        (keyCount != 0 && !keys))
        return EFI_INVALID_PARAMETER;
    if (kind == MessageBoxType::Choice && optionCount > MaximumOptions)
        return EFI_UNSUPPORTED;
    const BoxScreen screen;
    TRY(screen.Status());
    auto box = TRY(TryMake<MessageBoxWindow>());
    // The flag for clearing the text screen is an instruction to this function and is kept out of
    // the box's own style.
    box->bodyStyle = style & ~MessageBoxClearsTextScreen;
    if (legend)
        box->legend = String(legend);
    if (options)
        box->options.assign(options, options + optionCount);
    TRY(box->Initialize(title, message));
    TRY(box->SetType(type));
    if ((style & MessageBoxClearsTextScreen) != 0 && textScreen)
        textScreen->clear(TextScreenAttribute);
    // Two ways lead out of the loop: the box reports an answer, or a key sets ended. The second
    // leaves answer at NoResult, and result is then not touched.
    u8 answer = NoResult;
    bool ended = false;
    box->SetCallback([&answer](MessageBoxWindow&, u8 chosen) { answer = chosen; });
    const std::span bindings(keys, keys ? keyCount : 0);
    TRY(RunModalLoop({
        .window = *box,
        .done = [&] { return ended || answer != NoResult; },
        .afterAction =
            [&](ActionObject& action, EFI_STATUS) {
                // Runs after every action, before the test for keys, so text written during a
                // pointer action or a tick is flushed too.
                if (textScreen)
                    textScreen->flush();
                if (!action.IsKey())
                    return false;
                // Without bindings, types other than Plain end by their own answer alone.
                if (bindings.empty()) {
                    // A box without buttons or keys of its own is a notice that any key ends.
                    ended = kind == MessageBoxType::Plain;
                    return ended;
                }
                for (const KeyBinding& binding : bindings) {
                    if (!MatchesBinding(action.key, binding))
                        continue;
                    // Stores the key as it arrived rather than the binding, so the caller sees the
                    // actual shift state.
                    if (pressedKey)
                        *pressedKey = {action.key.scanCode, action.key.character, action.key.shiftState};
                    ended = true;
                    return true;
                }
                return false;
            },
    }));
    if (answer != NoResult && result)
        *result = answer;
    return EFI_SUCCESS;
}

namespace {

// The progress box and the timed information box outlive the call that opened them.
HeldBox& ProgressBox()
{
    // Created at the first call and shared by the later ones, which is how a box opened by one
    // call can be updated or closed by another.
    static HeldBox held;
    return held;
}

HeldBox& InfoBox()
{
    static HeldBox held;
    return held;
}

// What closes the timed information box.
Event& InfoBoxTimer()
{
    static Event timer;
    return timer;
}

// At the timer's priority: a box is never taken off the screen in the middle of a flush, so the timer comes back
// a moment later then.
void CloseInfoBoxFromTimer()
{
    if (const GraphicsContext* context = Graphics(); context && context->Flushing()) {
        static_cast<void>(InfoBoxTimer().SetTimer(TimerType::Relative, FlushRetry));
        return;
    }
    InfoBoxTimer().Close();
    InfoBox().Close();
}

}  // namespace

// The caller keeps the pointer that Open stores in box and passes it back for Update and Close.
// legendOrValue is read by Open alone, as the address of the legend's text or zero for none. An
// unknown action does nothing and succeeds.
EFI_STATUS ShowProgressBox(u8 action, const char16_t* title, const char16_t* message, usize legendOrValue,
                           usize percent, MessageBoxWindow** box, KeyBinding* pressedKey)
{
    HeldBox& held = ProgressBox();
    switch (static_cast<ProgressBoxAction>(action)) {
    case ProgressBoxAction::Open: {
        if (!box)
            return EFI_INVALID_PARAMETER;
        TRY(held.Open(title ? title : u"", message ? message : u"", MessageBoxType::Progress));
        MessageBoxWindow& opened = *held.Box();
        if (legendOrValue)
            opened.legend = String(reinterpret_cast<const char16_t*>(legendOrValue));
        opened.progressValue = 0;
        // Gives the bar its total before the first draw, which would otherwise leave the bar out.
        TRY(opened.SetProgress(PercentTotal, 0));
        *box = &opened;
        return held.Draw();
    }
    case ProgressBoxAction::Update: {
        // Compares the pointers before anything is read through the caller's, so one that does not
        // name the held box is refused without being dereferenced.
        if (!box || !*box || *box != held.Box())
            return EFI_UNSUPPORTED;
        MessageBoxWindow& shown = **box;
        // Keeps the value as passed, while the bar is limited to 100: a percent of 130 is stored
        // as 130 and drawn as full. The limit is applied before the cast to u32, so a huge value
        // cannot wrap to a small one.
        shown.progressValue = percent;
        if (message)
            shown.SetMessage(message);
        TRY(shown.SetProgress(PercentTotal, static_cast<u32>(std::min<usize>(percent, PercentTotal))));
        TRY(shown.Draw());
        FlushLayers();
        // A progress box runs no modal loop, so each update looks for input once. Failing to get
        // any does not fail the update, and pressedKey keeps its value unless a key came in.
        auto poll = ActionObject::Create();
        if (!poll)
            return EFI_SUCCESS;
        if (Succeeded((*poll)->GetAction()) && (*poll)->IsKey() && pressedKey)
            *pressedKey = {(*poll)->key.scanCode, (*poll)->key.character, (*poll)->key.shiftState};
        return EFI_SUCCESS;
    }
    case ProgressBoxAction::Close:
        // A pointer that does not match the held box leaves it open, and the call still succeeds.
        // On a match the caller's pointer is cleared, as the box is gone.
        if (box && *box == held.Box()) {
            held.Close();
            *box = nullptr;
        }
        return EFI_SUCCESS;
    }
    return EFI_SUCCESS;
}

EFI_STATUS ShowTimedInfoBox(const char16_t* title, const char16_t* message, usize seconds, EfiEvent* timer)
{
    // There is one timed box at a time; an earlier one and its timer go first, so the old timer
    // cannot close the new box.
    CloseTimedInfoBox();
    HeldBox& held = InfoBox();
    TRY(held.Open(title ? title : u"", message ? message : u"", MessageBoxType::Plain));
    TRY(held.Draw());
    // With zero seconds no timer is created: the box stays until CloseTimedInfoBox or the next
    // timed box, and the caller's timer is not written.
    if (seconds == 0)
        return EFI_SUCCESS;
    Event& closer = InfoBoxTimer();
    closer = TRY(Event::CreateTimer(CloseInfoBoxFromTimer));
    if (const EFI_STATUS status = closer.SetTimer(TimerType::Relative, Seconds(seconds)); Failed(status)) {
        closer.Close();
        return status;
    }
    // The handle is lent, not given away: InfoBoxTimer still owns the event and closes it together
    // with the box.
    if (timer)
        *timer = closer.Handle();
    return EFI_SUCCESS;
}

void CloseTimedInfoBox()
{
    // The timer goes first, so that it cannot fire while the box is being closed.
    InfoBoxTimer().Close();
    InfoBox().Close();
}

bool TimedInfoBoxShown()
{
    return InfoBox().Box() != nullptr;
}

// Keeps the pointer without copying what it points to, so the object must stay valid until another
// call replaces it. Null switches the hooks off.
void SetTextScreenAccess(const TextScreenAccess* access)
{
    textScreen = access;
}
