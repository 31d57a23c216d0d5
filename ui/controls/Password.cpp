#include "ui/controls/Password.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "ActionCode.h"
#include "core/forms/Callback.h"
#include "core/forms/IfrQuestions.h"
#include "core/support/Firmware.h"
#include "core/support/HiiStrings.h"
#include "core/support/Hooks.h"
#include "core/support/PasswordEncoding.h"
#include "core/variables/VariableCache.h"
#include "render/GraphicsContext.h"
#include "render/text/TextMeasure.h"
#include "render/text/TextRendering.h"
#include "strings/Controls.h"
#include "uefi/SimpleTextOut.h"
#include "ui/ActionObject.h"
#include "ui/dialogs/MessageBox.h"
#include "ui/dialogs/ModalLoop.h"
#include "ui/widgets/Button.h"

namespace {

constexpr u8 BlinkTicks = 5;
constexpr char16_t MaskCharacter = u'*';
constexpr i32 TitleGap = 19;

// A buffer of characters that is overwritten when it goes.
class SecretChars {
public:
    explicit SecretChars(usize count) : chars_(count, u'\0') {}
    ~SecretChars() { WipeBytes({reinterpret_cast<u8*>(chars_.data()), chars_.size() * sizeof(char16_t)}); }
    SecretChars(const SecretChars&) = delete;
    SecretChars& operator=(const SecretChars&) = delete;

    std::span<char16_t> Chars() { return chars_; }
    Bytes AsBytes(usize count) const { return {reinterpret_cast<const u8*>(chars_.data()), count}; }

private:
    std::vector<char16_t> chars_;
};

// A typed password that is overwritten when it goes.
struct Secret {
    String text;
    ~Secret() { WipeString(text); }
};

}  // namespace

PasswordEntryDialog::~PasswordEntryDialog()
{
    edit_.Wipe();
}

EFI_STATUS PasswordEntryDialog::Open(StringView titleText, usize maxLength, bool masked, StringView initial)
{
    TRY(WindowBase::Initialize(nullptr));
    title = String(titleText);
    masked_ = masked;
    edit_.Reset(initial, maxLength, masked);
    blinkCountdown_ = BlinkTicks;
    confirmed_.reset();
    const GraphicsContext* graphics = Graphics();
    if (graphics) {
        fontWidth_ = graphics->fontWidth;
        fontHeight_ = graphics->fontHeight;
    }

    const LayoutTable& layout = graphics && graphics->layout ? *graphics->layout : LayoutTable1024;
    const PasswordDialogLayout& dialog = layout.passwordDialog;
    // Room for the title and for the longest entry that the field takes, within the screen.
    const i32 titleWidth = GetStringPixelWidth(title, titleFontWidth, titleFontHeight);
    const i32 entryWidth = GetStringPixelWidth(String(std::min<usize>(maxLength, 40), u'W'), fontWidth_, fontHeight_);
    const i32 screenWidth = graphics ? graphics->width : 1024;
    const i32 screenHeight = graphics ? graphics->height : 768;
    const i32 windowWidth =
        std::clamp<i32>(dialog.extraWidth + std::max({titleWidth, entryWidth, i32{layout.messageBox.minimumWidth}}), 1,
                        screenWidth - 2 * dialog.fieldInset);
    const i32 lineHeight = graphics ? graphics->lineHeight : layout.controls.editFieldHeight;
    const i32 windowHeight = dialog.topMargin + dialog.titleHeight + dialog.fieldGap + dialog.bottomMargin +
                             std::max<i32>(lineHeight, layout.controls.editFieldHeight);
    SetDimensions(static_cast<u16>(windowWidth), static_cast<u16>(windowHeight));
    SetPosition(static_cast<u16>(std::max(0, (screenWidth - windowWidth) / 2)),
                static_cast<u16>(std::max(0, (screenHeight - windowHeight) / 2)));
    return EFI_SUCCESS;
}

Rect PasswordEntryDialog::FieldRect() const
{
    const GraphicsContext* graphics = Graphics();
    const LayoutTable& layout = graphics && graphics->layout ? *graphics->layout : LayoutTable1024;
    const PasswordDialogLayout& dialog = layout.passwordDialog;
    return {x + dialog.fieldInset, y + dialog.topMargin + dialog.titleHeight + TitleGap,
            std::max<i32>(i32{width} - 2 * dialog.fieldInset, 1), layout.controls.editFieldHeight};
}

String PasswordEntryDialog::ShownText() const
{
    return masked_ ? String(edit_.Text().size(), MaskCharacter) : edit_.Text();
}

EFI_STATUS PasswordEntryDialog::Draw()
{
    TRY(WindowBase::Draw());
    const Rect field = FieldRect();
    const String shown = ShownText();
    // The caret's place in what shows: a plain entry shows the end that holds the caret.
    const usize room = static_cast<usize>(std::max<i32>(field.width / 8 - 1, 1));
    const usize first = edit_.Caret() > room ? edit_.Caret() - room : 0;
    const EditField look{
        .focused = edit_.Editing(),
        .plain = edit_.PlainText() || shown.empty(),
        .caret = static_cast<i32>(edit_.Caret() - first),
        .showCaret = caretShown_,
        .themed = false,
        .colourIndex = 0,
    };
    return CreateEditFieldLayer(field.x, field.y, field.width, field.height, StringView(shown).substr(first),
                                fontWidth_, fontHeight_, look);
}

void PasswordEntryDialog::Finish(bool confirmed)
{
    if (!confirmed && edit_.Editing())
        edit_.Restore();
    edit_.EndEdit();
    confirmed_ = confirmed;
}

EFI_STATUS PasswordEntryDialog::HandleAction(ActionObject& action)
{
    const EFI_STATUS window = WindowBase::HandleAction(action);
    if (window == EFI_SUCCESS)
        return EFI_SUCCESS;
    if (window == EFI_ABORTED) {
        Finish(false);
        return EFI_SUCCESS;
    }

    if (action.IsTicks()) {
        if (--blinkCountdown_ == 0) {
            blinkCountdown_ = BlinkTicks;
            caretShown_ = !caretShown_;
        }
        return EFI_SUCCESS;
    }
    const ActionCode code = action.Code();
    if (action.IsPointer()) {
        // What the pointer means counts as the key would: a right click cancels, a double click confirms.
        if (code == ActionCode::Escape || code == ActionCode::Enter) {
            Finish(code == ActionCode::Enter);
            return EFI_SUCCESS;
        }
        const Rect field = FieldRect();
        const bool inField = action.pointer.x >= u32(field.x) && action.pointer.x < u32(field.x + field.width) &&
                             action.pointer.y >= u32(field.y) && action.pointer.y < u32(field.y + field.height);
        if (code == ActionCode::Click && inField) {
            edit_.BeginEdit();
            const GraphicsContext* graphics = Graphics();
            const u16 textX = graphics && graphics->layout ? graphics->layout->controls.textInsetX : 0;
            edit_.SetCaret(CharIndexFromX(ShownText(), fontWidth_, fontHeight_, field.x + textX, action.pointer.x));
        }
        return EFI_SUCCESS;
    }
    if (!action.IsKey())
        return EFI_UNSUPPORTED;

    switch (code) {
    case ActionCode::Backspace:
        if (!edit_.StartFreshEdit())
            edit_.DeleteBackward();
        return EFI_SUCCESS;
    case ActionCode::Delete:
        if (!edit_.StartFreshEdit())
            edit_.DeleteForward();
        return EFI_SUCCESS;
    case ActionCode::Left:
    case ActionCode::Right:
        edit_.BeginEdit();
        edit_.MoveCaret(code == ActionCode::Left ? -1 : 1);
        return EFI_SUCCESS;
    case ActionCode::Up:
    case ActionCode::Down:
        return EFI_SUCCESS;
    case ActionCode::Home:
        edit_.SetCaret(0);
        return EFI_SUCCESS;
    case ActionCode::End:
        edit_.CaretToEnd();
        return EFI_SUCCESS;
    case ActionCode::Enter:
        Finish(true);
        return EFI_SUCCESS;
    case ActionCode::Escape:
        Finish(false);
        return EFI_SUCCESS;
    default:
        break;
    }

    const char16_t character = action.key.character;
    const bool typed = character != 0 && (!masked_ || (character >= 32 && character <= 126));
    if (typed) {
        edit_.StartFreshEdit();
        edit_.Insert(character);  // A full entry ignores it.
        return EFI_SUCCESS;
    }
    const KeyPosition key = action.key.position;
    if (character == 0 && (action.key.scanCode == ScanCode::Null || key == KeyPosition::CapsLock ||
                           key == KeyPosition::NumLock || key == KeyPosition::ScrollLock))
        return EFI_SUCCESS;
    CallHook(HookUnhandledKey);
    return EFI_SUCCESS;
}

bool PasswordEntryDialog::Run(String& entry)
{
    const EFI_STATUS status = RunModalLoop({.window = *this, .done = [this] { return confirmed_.has_value(); }});
    Hide();
    if (Failed(status) || !confirmed_.value_or(false))
        return false;
    entry = edit_.Text();
    return true;
}

namespace {

// Asks for one password in its own window; false when the user cancelled.
bool AskPassword(StringId titleId, usize maxLength, Secret& entry)
{
    // The console's cursor is as visible afterwards as it was before, whatever the window did with it. Only a
    // cursor that changed is set again: a console that is told to show its cursor draws it over the setup screen.
    EfiSimpleTextOutputProtocol* console = SystemTable().conOut;
    const bool cursorVisible = console && console->mode && console->mode->cursorVisible;
    auto dialog = TryMake<PasswordEntryDialog>();
    if (!dialog || Failed((*dialog)->Open(LoadHiiString(titleId), maxLength, true)))
        return false;
    const bool confirmed = (*dialog)->Run(entry.text);
    if (console && (!console->mode || console->mode->cursorVisible != cursorVisible))
        console->EnableCursor(console, cursorVisible);
    return confirmed;
}

void Refuse(StringId message)
{
    ShowMessageBoxByIds(Str::ErrorTitle, message, static_cast<u8>(MessageBoxType::Ok));
}

void UpperCase(String& text)
{
    std::ranges::transform(text, text.begin(), ToUpper);
}

}  // namespace

EFI_STATUS SetupPasswordControl::SetDimensions(u16 newWidth, u16 newHeight)
{
    SetDimensionsWithRowMargins(newWidth, newHeight);
    return EFI_SUCCESS;
}

EFI_STATUS SetupPasswordControl::Draw()
{
    const ConditionState state = Condition();
    if (!Shown(state))
        return EFI_UNSUPPORTED;
    const String prompt = PromptText();
    if (prompt.empty())
        return EFI_OUT_OF_RESOURCES;
    drawn = true;
    DrawPrompt(prompt, state == ConditionState::GrayedOut);
    return EFI_SUCCESS;
}

EFI_STATUS SetupPasswordControl::HandleAction(ActionObject& action)
{
    if (action.IsTicks() || ReadOnly())
        return EFI_UNSUPPORTED;
    // The action is read before any window opens: the windows share it.
    const ActionCode code = action.Code();
    if (action.IsKey()) {
        if (code != ActionCode::Enter)
            return EFI_UNSUPPORTED;
    } else if (action.IsPointer()) {
        const bool inRow = action.pointer.x >= x && action.pointer.x < u32{x} + Layout().controls.promptWidth &&
                           action.pointer.y >= y && action.pointer.y < u32{y} + height;
        if (!inRow || (code != ActionCode::Enter && code != ActionCode::Click))
            return EFI_UNSUPPORTED;
    } else {
        return EFI_UNSUPPORTED;
    }
    ChangePassword();
    return EFI_SUCCESS;
}

u16 SetupPasswordControl::MinSize() const
{
    const auto op = Opcode();
    return op ? static_cast<u16>(GetQuestionMinimum(*op)) : 0;
}

u16 SetupPasswordControl::MaxSize() const
{
    const auto op = Opcode();
    return op ? static_cast<u16>(GetQuestionMaximum(*op)) : 0;
}

bool SetupPasswordControl::IgnoresCase() const
{
    return record.variableIndex == Variable::Passwords || record.variableIndex == Variable::SecondPasswords;
}

bool SetupPasswordControl::HasPassword() const
{
    return ControlHasStringValue(record);
}

bool SetupPasswordControl::CheckPassword(StringView entered) const
{
    const usize size = MaxSize();
    auto stored = ReadValue(static_cast<u16>(2 * size));
    if (!stored)
        return false;
    SecretChars typed(size + 1);
    std::ranges::copy(entered.substr(0, size), typed.Chars().begin());
    if (IgnoresCase())
        std::ranges::transform(typed.Chars().first(size), typed.Chars().begin(), ToUpper);
    // Stored encoded over the whole field, as the boot prompt compares it: an empty password stays empty.
    if (IsEncodedPasswordQuestion(record) && !entered.empty())
        CallHook(HookEncodePassword, DefaultEncodePassword, typed.Chars().first(size));
    const bool equal = std::ranges::equal(typed.AsBytes(2 * size), stored->AsBytes());
    WipeBytes(stored->AsBytes());
    return equal;
}

void SetupPasswordControl::ChangePassword()
{
    const usize maxSize = MaxSize();
    if (HasPassword()) {
        Secret typed;
        if (!AskPassword(Str::EnterCurrentPassword, maxSize, typed))
            return;
        if (!CheckPassword(typed.text)) {
            Refuse(Str::InvalidPassword);
            return;
        }
    }

    Secret entered;
    if (!AskPassword(Str::CreateNewPassword, maxSize, entered))
        return;
    if (IgnoresCase())
        UpperCase(entered.text);
    const usize length = entered.text.size();
    if (length != 0 && (length < MinSize() || length > maxSize)) {
        Refuse(Str::InvalidInputRange);
        return;
    }

    Secret confirmation;
    if (!AskPassword(Str::ConfirmNewPassword, maxSize, confirmation))
        return;
    if (IgnoresCase())
        UpperCase(confirmation.text);
    if (confirmation.text != entered.text) {
        Refuse(Str::InvalidPassword);
        return;
    }

    // The driver may replace its forms while it is told: only the copy of the record is read after that.
    const SetupControlRecord head = record;
    SecretChars value(maxSize);
    std::ranges::copy(entered.text.substr(0, maxSize), value.Chars().begin());
    if (Has(head.flags, ControlFlags::CallsDriver)) {
        WipeString(QuestionHandOver().pendingPassword);
        QuestionHandOver().pendingPassword = entered.text;
    }
    SnapshotControlValue(&head);
    if (!Report({.kind = ControlEventKind::PasswordChanged,
                 .variableIndex = head.variableIndex,
                 .offset = ValueOffset(),
                 .value = value.AsBytes(2 * maxSize)}))
        return;
    if (Has(head.flags, ControlFlags::CallsDriver)) {
        RunQuestionCallback(head, head.questionId, IfrValueType::Number8, QuestionCallback::Change);
        WipeString(QuestionHandOver().pendingPassword);
        if (Gone())
            return;
    }
    classFlag = 0;
    drawn = false;
}
