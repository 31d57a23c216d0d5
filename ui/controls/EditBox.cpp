#include "ui/controls/EditBox.h"

#include <algorithm>
#include <cstring>

#include "ActionCode.h"
#include "core/forms/Callback.h"
#include "core/forms/IfrQuestions.h"
#include "core/support/HiiStrings.h"
#include "core/variables/VariableCache.h"
#include "render/text/LayerHelpers.h"
#include "render/text/TextRendering.h"
#include "strings/Controls.h"
#include "ui/ActionObject.h"
#include "ui/dialogs/HelpBubble.h"

namespace {

constexpr u8 BlinkTicks = 5;
constexpr u16 AutoFieldLength = 11;
constexpr char16_t MaskCharacter = u'*';
constexpr u8 GrayedColourIndex = 7;
constexpr u8 WarningColourIndex = 12;
constexpr char16_t CarriageReturn = u'\r';
constexpr i32 FieldCharWidth = 8;  // Columns of the field are counted in units of this many pixels.
constexpr StringView Ellipsis = u"...";
// A number takes up to three digits a byte of its value; a one-byte number is given room for four.
constexpr u16 DigitsPerByte = 3;
constexpr u16 OneByteLength = 4;
// The most decimals that a prompt's escape can ask for.
constexpr u64 MaxDecimals = 18;
// The keys that type into the field: printable ASCII.
constexpr char16_t FirstPrintable = 0x20;
constexpr char16_t LastAscii = 0x7F;

u64 NumberFrom(Bytes bytes)
{
    u64 value = 0;
    std::memcpy(&value, bytes.data(), std::min(bytes.size(), sizeof(value)));
    return value;
}

// The NUMERIC's step, which follows its minimum and maximum in the size of its flags.
u64 NumericStep(const IfrOp& op)
{
    const auto head = op.Read<EfiIfrNumericHead>();
    if (!head)
        return 0;
    const usize width = IfrNumericWidth(head->flags);
    // The step follows the minimum and the maximum, each of the value's width.
    const usize at = sizeof(EfiIfrNumericHead) + 2 * width;
    if (op.Length() < at + width)
        return 0;
    return NumberFrom(op.Data().subspan(at, width));
}

bool IsLetter(char16_t c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

}  // namespace

EditOptions ParseEditOptions(StringView prompt)
{
    EditOptions options;
    while (const auto escape = ParsePositionEscape(prompt)) {
        const u64 value = escape->values.empty() ? 0 : escape->values.front();
        switch (escape->code) {
        case u'a':
            options.autoValue = value != 0;
            break;
        case u'f':
            options.decimals = static_cast<u8>(std::min<u64>(value, MaxDecimals));
            break;
        case u'w':
            options.warnThreshold = value;
            break;
        case u's':
            options.masked = value != 0 || escape->values.empty();
            break;
        default:
            break;
        }
        prompt.remove_prefix(escape->length);
    }
    return options;
}

EFI_STATUS EditBoxControl::Initialize(const SetupControlRecord* source)
{
    TRY(SetupControl::Initialize(source));
    const u16 width = ValueWidth();
    if (maxLength_ == 0)
        maxLength_ = width >= 2 ? static_cast<u16>(DigitsPerByte * width) : OneByteLength;

    const StringId prompt = PromptId();
    const auto english = prompt == 0 ? std::nullopt : FindHiiString(record.package, prompt, "en-US");
    options_ = ParseEditOptions(english ? StringView(*english) : StringView());
    if (options_.autoValue)
        maxLength_ = std::max(maxLength_, AutoFieldLength);
    if (options_.decimals != 0)
        ++maxLength_;

    const auto op = Opcode();
    const bool password = op && op->Is(IfrOpcode::Password);
    maskChar_ = password ? MaskCharacter : 0;
    // The field keeps one character free, as its terminator.
    const usize limit = maxLength_ > 0 ? maxLength_ - 1u : 0u;
    String initial;
    if (const auto value = ReadValue(width))
        initial = StringFromBytes(value->AsBytes());
    edit_.Reset(initial, limit, password);
    if (password)
        WipeString(initial);

    blinkCountdown_ = BlinkTicks;
    layout = EditLayout::Themed;
    return EFI_SUCCESS;
}

EFI_STATUS EditBoxControl::SetDimensions(u16 newWidth, u16 newHeight)
{
    SetDimensionsWithRowMargins(newWidth, newHeight);
    return EFI_SUCCESS;
}

EFI_STATUS EditBoxControl::SetFocus(bool on)
{
    if (on && Condition() != ConditionState::Active)
        return EFI_UNSUPPORTED;
    if (on == focus)
        return EFI_SUCCESS;
    focus = on;
    drawn = false;
    if (on) {
        edit_.CaretToEnd();
        edit_.SetPlainText(false);
    } else {
        edit_.EndEdit();
    }
    return EFI_SUCCESS;
}

Rect EditBoxControl::FieldRect() const
{
    const ControlMetrics& metrics = Layout().controls;
    const i32 fieldX =
        Has(layout, EditLayout::FieldAtOffset) ? x + fieldOffsetX : x + metrics.promptWidth + metrics.valueGap;
    if (Has(layout, EditLayout::FieldOwnSize))
        return {fieldX, Has(layout, EditLayout::FieldAtOffset) ? y + fieldOffsetY : y, width, height};
    // In the middle of the row, level with the prompt and with the value buttons of the rows beside it.
    const i32 fieldY = Has(layout, EditLayout::FieldAtOffset)
                           ? y + fieldOffsetY
                           : y + std::max(0, (i32{height} - metrics.editFieldHeight) / 2);
    return {fieldX, fieldY, metrics.valueWidth, metrics.editFieldHeight};
}

String EditBoxControl::ShownText() const
{
    const String& text = edit_.Text();
    const usize visible = std::max<i32>(Layout().controls.valueWidth / FieldCharWidth - 1, 1);
    if (focus) {
        const usize first = std::min(firstVisible_, text.size());
        const String window = text.substr(first, visible);
        return maskChar_ ? String(window.size(), maskChar_) : window;
    }
    if (maskChar_)
        return String(std::min(text.size(), visible), maskChar_);
    if (text.size() <= visible)
        return text;
    const LayoutTable& table = Layout();
    const i32 columns = (i32{table.controls.valueWidth} - table.button.textMarginX) / FieldCharWidth -
                        static_cast<i32>(Ellipsis.size());
    return text.substr(0, static_cast<usize>(std::max(columns, 0))) + String(Ellipsis);
}

EFI_STATUS EditBoxControl::Draw()
{
    const ConditionState state = Condition();
    if (!Shown(state))
        return EFI_UNSUPPORTED;
    const bool grayed = state == ConditionState::GrayedOut;
    drawn = true;

    const ControlMetrics& metrics = Layout().controls;
    const String prompt = PromptText();
    const i32 top = y + (i32{height} - metrics.rowHeight) / 2;
    if (!prompt.empty()) {
        if (Has(layout, EditLayout::RowIcon) && !edit_.Editing())
            CreateRowIconLayer(metrics.rowIconX, top, metrics.rowHeight);
        DrawControlText(x, top, metrics.promptWidth, metrics.editFieldHeight, StripColorEscapes(prompt, 0, 0),
                        fontWidth, fontHeight, focus, grayed ? ControlGrayedOut : 0);
    }

    const Rect field = FieldRect();
    fieldX_ = static_cast<u16>(field.x);
    // The window of a focused field follows the caret.
    const usize visible = std::max<i32>(metrics.valueWidth / FieldCharWidth - 1, 1);
    edit_.SetCaret(edit_.Caret());
    if (edit_.Caret() < firstVisible_)
        firstVisible_ = edit_.Caret();
    else if (edit_.Caret() >= firstVisible_ + visible)
        firstVisible_ = edit_.Caret() - visible + 1;
    firstVisible_ = std::min(firstVisible_, edit_.Text().size());

    const String shown = ShownText();
    const bool plain = ReadOnly() || !focus || edit_.PlainText();
    if (ReadOnly() || !focus)
        caretShown_ = false;
    const EditField look{
        .focused = edit_.Editing(),
        .plain = plain,
        .caret = static_cast<i32>(plain && !edit_.Editing() ? shown.size() : edit_.Caret() - firstVisible_),
        .showCaret = caretShown_,
        .themed = Has(layout, EditLayout::Themed),
        // Grayed only while the condition says so: the question's own colour is back once it lifts.
        .colourIndex = grayed ? GrayedColourIndex : colourIndex_,
    };
    return CreateEditFieldLayer(field.x, field.y, field.width, field.height, shown, fontWidth, fontHeight, look);
}

EFI_STATUS EditBoxControl::CommitText()
{
    const u16 width = ValueWidth();
    std::vector<u8> bytes(width, 0);
    const String& text = edit_.Text();
    std::memcpy(bytes.data(), text.data(), std::min<usize>(width, text.size() * sizeof(char16_t)));
    edit_.CaretToEnd();
    edit_.EndEdit();
    const SetupControlRecord head = record;
    const auto op = Opcode();
    const bool isString = op && op->Is(IfrOpcode::String);
    SnapshotControlValue(&head);
    if (!Report({.kind = ControlEventKind::ValueChanged,
                 .variableIndex = head.variableIndex,
                 .offset = ValueOffset(),
                 .value = Bytes(bytes.data(), bytes.size())}))
        return EFI_SUCCESS;
    // A driver that checks what was typed (a network driver its initiator's name, say) hears of a text as it hears
    // of a number, and a text that it refuses does not stay.
    if (isString && Has(head.flags, ControlFlags::CallsDriver))
        RunQuestionCallback(head, head.questionId, IfrValueType::String, QuestionCallback::Change);
    return EFI_SUCCESS;
}

EFI_STATUS EditBoxControl::HandleAction(ActionObject& action)
{
    if (action.IsTicks()) {
        // A read-only field has no caret to blink, but a value that its driver refreshes still follows it.
        bool blinked = false;
        if (focus && !ReadOnly() && blinkCountdown_ > 0 && --blinkCountdown_ == 0) {
            blinkCountdown_ = BlinkTicks;
            caretShown_ = !caretShown_;
            blinked = true;
        }
        if (refreshCountdown != 0 && !PageHasMarkedControl() && CountRefreshTick(action.ticks))
            return RefreshControlValue(record);
        return blinked ? EFI_SUCCESS : EFI_UNSUPPORTED;
    }
    if (action.IsPointer()) {
        edit_.BeginEdit();
        // Where the pointer is in what the field shows, which starts at its first visible character.
        const u16 index =
            CharIndexFromX(ShownText(), fontWidth, fontHeight, Layout().controls.editTextX + fieldX_, action.pointer.x);
        edit_.SetCaret(firstVisible_ + index);
        drawn = false;
        return EFI_SUCCESS;
    }
    if (!action.IsKey())
        return EFI_UNSUPPORTED;
    const EFI_STATUS status = HandleKey(action);
    if (status == EFI_SUCCESS)
        drawn = false;
    return status;
}

EFI_STATUS EditBoxControl::HandleKey(ActionObject& action)
{
    switch (action.Code()) {
    case ActionCode::Backspace:
        // The first edit key clears the old text.
        if (edit_.StartFreshEdit())
            return EFI_SUCCESS;
        return edit_.DeleteBackward() ? EFI_SUCCESS : EFI_UNSUPPORTED;
    case ActionCode::Delete:
        if (edit_.StartFreshEdit())
            return EFI_SUCCESS;
        return edit_.DeleteForward() ? EFI_SUCCESS : EFI_UNSUPPORTED;
    case ActionCode::Left:
    case ActionCode::Right:
        edit_.BeginEdit();
        edit_.MoveCaret(action.Code() == ActionCode::Left ? -1 : 1);
        return EFI_SUCCESS;
    case ActionCode::Up:
    case ActionCode::Down:
        edit_.EndEdit();
        return EFI_SUCCESS;
    case ActionCode::Enter:
        return CommitText();
    case ActionCode::Escape:
        if (edit_.Editing())
            edit_.Restore();
        return EFI_SUCCESS;
    case ActionCode::Home:
    case ActionCode::End:
        // Inside an edit they move the caret, and the page must not take them: its move to the first or last row
        // would take the focus, and with it what was typed. Outside one they are the page's.
        if (!edit_.Editing())
            return EFI_UNSUPPORTED;
        edit_.SetCaret(action.Code() == ActionCode::Home ? 0 : edit_.Text().size());
        return EFI_SUCCESS;
    default:
        break;
    }
    if (action.key.scanCode != ScanCode::Null || action.key.character == 0)
        return EFI_UNSUPPORTED;
    edit_.StartFreshEdit();
    edit_.Insert(action.key.character);
    return EFI_SUCCESS;
}

EFI_STATUS SetupNumericControl::Initialize(const SetupControlRecord* source)
{
    const auto op = source ? QuestionOpcodeOf(*source) : std::nullopt;
    const auto head = op ? op->Read<EfiIfrNumericHead>() : Error(EFI_UNSUPPORTED);
    const u8 flags = head ? head->flags : 0;
    const u8 width = IfrNumericWidth(flags);
    const u8 display = flags & IfrNumericDisplayMask;
    format_.base = display == IfrDisplayUintHex       ? NumericBase::Hex
                   : display == IfrDisplayUintDecimal ? NumericBase::Unsigned
                                                      : NumericBase::Signed;
    maxLength_ = static_cast<u16>(width == 1 ? OneByteLength : DigitsPerByte * width);
    if (format_.base == NumericBase::Signed)
        ++maxLength_;
    TRY(EditBoxControl::Initialize(source));
    maskChar_ = 0;
    record.valueWidth = ValueWidth();

    format_.width = width;
    if (op) {
        format_.minimum = GetQuestionMinimum(*op);
        format_.maximum = GetQuestionMaximum(*op);
        format_.step = NumericStep(*op);
    }
    format_.decimals = options_.decimals;
    format_.autoOption = options_.autoValue;
    format_.warnThreshold = options_.warnThreshold;
    layout |= EditLayout::RowIcon;
    if (const auto standard = ReadValue(width, true))
        format_.defaultValue = NumberFrom(standard->AsBytes());
    ShowValue(ShownValue());
    return EFI_SUCCESS;
}

u64 SetupNumericControl::ShownValue() const
{
    const auto cached = ReadValue(format_.width);
    u64 value = cached ? NumberFrom(cached->AsBytes()) : format_.defaultValue;
    if (!IsInRange(format_, value) && format_.width != 0)
        value = format_.defaultValue;
    return ClampToRange(format_, value) & WidthMask(format_.width);
}

void SetupNumericControl::ShowValue(u64 value)
{
    if (format_.autoOption && value == (format_.defaultValue & WidthMask(format_.width))) {
        edit_.SetText(LoadHiiString(Str::Auto));
        colourIndex_ = 0;
    } else {
        edit_.SetText(FormatNumericValue(format_, value));
        colourIndex_ = ReachesWarning(format_, value) ? WarningColourIndex : 0;
    }
    edit_.CaretToEnd();
}

EFI_STATUS SetupNumericControl::Draw()
{
    if (!edit_.Editing()) {
        if (!Shown(Condition()))
            return EFI_UNSUPPORTED;
        ShowValue(ShownValue());
    } else {
        const EnteredValue typed = EnterNumericText(format_, edit_.Text());
        colourIndex_ = ReachesWarning(format_, typed.value) ? WarningColourIndex : 0;
    }
    return EditBoxControl::Draw();
}

EFI_STATUS SetupNumericControl::HandleAction(ActionObject& action)
{
    if (action.IsTicks())
        return EditBoxControl::HandleAction(action);
    if (!action.IsKey() && !action.IsPointer())
        return EFI_UNSUPPORTED;
    const EFI_STATUS status = HandleKey(action);
    if (status == EFI_SUCCESS)
        drawn = false;
    return status;
}

EFI_STATUS SetupNumericControl::HandleKey(ActionObject& action)
{
    if (ReadOnly())
        return EFI_UNSUPPORTED;
    const ActionCode code = action.Code();
    if (action.IsPointer()) {
        if (code != ActionCode::Click)
            return EFI_UNSUPPORTED;
        const Rect field = FieldRect();
        if (action.pointer.x >= u32(field.x) && action.pointer.x < u32(field.x + field.width) &&
            action.pointer.y >= u32(field.y) && action.pointer.y < u32(field.y + field.height))
            return EditBoxControl::HandleAction(action);
        CommitOnLeave();
        return EFI_UNSUPPORTED;
    }

    const char16_t character = action.key.character;
    switch (code) {
    case ActionCode::Backspace:
    case ActionCode::Delete:
        return EditBoxControl::HandleAction(action);
    case ActionCode::Left:
    case ActionCode::Right:
        return edit_.Editing() ? EditBoxControl::HandleAction(action) : EFI_UNSUPPORTED;
    case ActionCode::Up:
    case ActionCode::Down:
    case ActionCode::PageUp:
    case ActionCode::PageDown:
        // The value typed so far is stored, and the frame moves on.
        CommitOnLeave();
        return EFI_UNSUPPORTED;
    case ActionCode::Escape:
        return edit_.Editing() ? EditBoxControl::HandleAction(action) : EFI_UNSUPPORTED;
    case ActionCode::Letter:
    case ActionCode::Digit: {
        const bool accepted =
            format_.autoOption
                ? IsLetter(character) || IsDigit(character)
                : (format_.base == NumericBase::Hex ? HexDigitValue(character).has_value() : IsDigit(character));
        return accepted ? EditBoxControl::HandleAction(action) : EFI_UNSUPPORTED;
    }
    case ActionCode::Increase:
    case ActionCode::Decrease: {
        if (edit_.Editing()) {
            if (format_.base != NumericBase::Signed)
                return EFI_UNSUPPORTED;
            return EditBoxControl::HandleAction(action);
        }
        if (format_.step == 0)
            return EFI_UNSUPPORTED;
        const auto stepped = StepNumericValue(format_, ShownValue(), code == ActionCode::Increase);
        if (!stepped)
            return EFI_SUCCESS;
        ShowValue(*stepped);
        return CommitValue(*stepped);
    }
    case ActionCode::Enter:
        return Enter();
    default:
        break;
    }
    if (format_.decimals != 0 && character == u'.' && action.key.scanCode == ScanCode::Null)
        return EditBoxControl::HandleAction(action);
    if (action.key.scanCode == ScanCode::Null && character != CarriageReturn)
        return CommitOnLeave();
    return EditBoxControl::HandleAction(action);
}

EFI_STATUS SetupNumericControl::Enter()
{
    const EnteredValue entered = EnterNumericText(format_, edit_.Text());
    if (entered.adjusted) {
        ShowHelpBubble(LoadHiiString(Str::InvalidInputAutoAdjusted));
    }
    edit_.EndEdit();
    edit_.SetPlainText(false);
    ShowValue(entered.value);
    return CommitValue(entered.value);
}

EFI_STATUS SetupNumericControl::CommitOnLeave()
{
    if (!edit_.Editing())
        return EFI_UNSUPPORTED;
    return Enter();
}

EFI_STATUS SetupNumericControl::CommitValue(u64 value)
{
    const SetupControlRecord head = record;
    const u8 width = format_.width;
    // The value from before the edit stays at hand, so that a value that the driver refuses does not stay.
    SnapshotControlValue(&head);
    if (!Report({.kind = ControlEventKind::ValueChanged,
                 .variableIndex = head.variableIndex,
                 .offset = ValueOffset(),
                 .value = Bytes(reinterpret_cast<const u8*>(&value), width)}))
        return EFI_SUCCESS;
    if (Has(head.flags, ControlFlags::CallsDriver)) {
        const auto op = QuestionOpcodeOf(head);
        const auto numeric = op ? op->Read<EfiIfrNumericHead>() : Error(EFI_UNSUPPORTED);
        const auto type = static_cast<IfrValueType>(numeric ? numeric->flags & IfrNumericSizeMask : 0);
        RunQuestionCallback(head, head.questionId, type, QuestionCallback::Change);
    }
    return EFI_SUCCESS;
}

EFI_STATUS SetupStringControl::Initialize(const SetupControlRecord* source)
{
    TRY(EditBoxControl::Initialize(source));
    maxLength_ = static_cast<u16>(ValueWidth() / sizeof(char16_t));
    const String text = edit_.Text();
    edit_.Reset(text, maxLength_ > 0 ? maxLength_ - 1u : 0u, false);
    maskChar_ = options_.masked ? MaskCharacter : 0;
    return EFI_SUCCESS;
}

EFI_STATUS SetupStringControl::Draw()
{
    if (!edit_.Editing()) {
        if (const auto value = ReadValue(ValueWidth()))
            edit_.SetText(StringFromBytes(value->AsBytes()));
    }
    return EditBoxControl::Draw();
}

EFI_STATUS SetupStringControl::CommitOnLeave()
{
    if (!edit_.Editing())
        return EFI_UNSUPPORTED;
    return CommitText();
}

EFI_STATUS SetupStringControl::HandleAction(ActionObject& action)
{
    if (action.IsTicks())
        return EditBoxControl::HandleAction(action);
    if (ReadOnly())
        return EFI_UNSUPPORTED;
    if (action.IsPointer()) {
        if (action.Code() != ActionCode::Click)
            return EFI_UNSUPPORTED;
        const Rect field = FieldRect();
        if (action.pointer.x >= u32(field.x) && action.pointer.x < u32(field.x + field.width) &&
            action.pointer.y >= u32(field.y) && action.pointer.y < u32(field.y + field.height))
            return EditBoxControl::HandleAction(action);
        CommitOnLeave();
        return EFI_UNSUPPORTED;
    }
    if (!action.IsKey())
        return EFI_UNSUPPORTED;
    switch (action.Code()) {
    case ActionCode::Escape:
        return edit_.Editing() ? EditBoxControl::HandleAction(action) : EFI_UNSUPPORTED;
    case ActionCode::Left:
    case ActionCode::Right:
        // Only inside an edit: otherwise they are the page's, which moves between its tabs with them.
        return edit_.Editing() ? EditBoxControl::HandleAction(action) : EFI_UNSUPPORTED;
    case ActionCode::Enter:
    case ActionCode::Backspace:
    case ActionCode::Letter:
    case ActionCode::Digit:
    case ActionCode::Home:
    case ActionCode::End:
    case ActionCode::Delete:
        return EditBoxControl::HandleAction(action);
    case ActionCode::Up:
    case ActionCode::Down:
    case ActionCode::PageUp:
    case ActionCode::PageDown:
        CommitOnLeave();
        return EFI_UNSUPPORTED;
    default:
        break;
    }
    const char16_t character = action.key.character;
    if (action.key.scanCode == ScanCode::Null && character >= FirstPrintable && character <= LastAscii)
        return EditBoxControl::HandleAction(action);
    return EFI_UNSUPPORTED;
}
