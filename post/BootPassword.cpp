/*
 * Prompts for the password, grants this POST an access level and stops the machine when the prompt
 * grants none. The check first rules out the cases that need no prompt: a level already set,
 * nothing installed, a policy that does not ask, or a registered USB key. The prompt then hands
 * each entry to the matcher, which compares it with the two halves of the stored record. Installed
 * passwords and matches are both bit masks, 1 for the user and 2 for the administrator, so that
 * one can be cut down by the other.
 */
#include "post/BootPassword.h"

#include <array>

#include "Flags.h"
#include "SetupVariable.h"
#include "core/setup/BrowserActions.h"
#include "core/setup/FunctionKeys.h"
#include "core/support/ByteReader.h"
#include "core/support/Event.h"
#include "core/support/Firmware.h"
#include "core/support/HiiStrings.h"
#include "core/support/Hooks.h"
#include "core/support/PasswordEncoding.h"
#include "core/support/PostState.h"
#include "core/support/Protocols.h"
#include "core/support/StatusCodes.h"
#include "core/variables/VariableCache.h"
#include "post/PostScreen.h"
#include "post/TextShadowScreen.h"
#include "post/UsbKeys.h"
#include "render/GraphicsScreen.h"
#include "strings/Controls.h"
#include "strings/PostFlow.h"
#include "uefi/SimpleTextIn.h"
#include "uefi/SimpleTextOut.h"
#include "ui/dialogs/MessageBox.h"
#include "ui/dialogs/StringPopup.h"

FLAG_ENUM(EmptyAllowed);

namespace {

constexpr usize PasswordCharacters = EncodedPasswordsSize / 2 / sizeof(char16_t);
constexpr usize PromptAttempts = 3;
constexpr u16 MaxTypedCharacters = 16;

constexpr NvVariable SetupSettings{u"Setup", SetupVariableGuid};

enum class PasswordPolicy : u8 { BeforeSetup = 1, EveryBoot = 2 };

// A password field of the record: 16 characters, zero-padded.
using PasswordField = std::array<char16_t, PasswordCharacters>;

// Longer text is cut off at the field's length and shorter text leaves zeros behind it, so that
// whole fields can be compared; a full field has no terminator.
PasswordField FieldOf(StringView text)
{
    PasswordField field{};
    std::copy_n(text.begin(), std::min(text.size(), field.size()), field.begin());
    return field;
}

// Letters a to z only: the field was written in that form by boards that stored passwords plainly.
PasswordField UpperCased(StringView typed)
{
    PasswordField field = FieldOf(typed);
    for (char16_t& c : field) {
        if (c >= u'a' && c <= u'z')
            c = static_cast<char16_t>(c - u'a' + u'A');
    }
    return field;
}

PasswordField Encoded(StringView typed)
{
    PasswordField field = FieldOf(typed);
    CallHook(HookEncodePassword, DefaultEncodePassword, std::span(field));
    return field;
}

// Compares as many bytes as are stored, so the stored part must not be longer than the field.
bool FieldEquals(Bytes stored, const PasswordField& field)
{
    return std::equal(stored.begin(), stored.end(), reinterpret_cast<const u8*>(field.data()));
}

void Wipe(PasswordField& field)
{
    // Volatile keeps the compiler from dropping writes to an array that is not read again.
    volatile char16_t* c = field.data();
    for (usize i = 0; i < field.size(); ++i)
        c[i] = 0;
}

bool ShouldAsk(bool force)
{
    if (force)
        return true;
    const bool setupRequested = Post().setupRequested;
    const auto setup = ReadVariableAlloc(SetupSettings);
    // A variable too short to reach the policy byte counts like a missing one.
    const auto byte = setup ? ReadAt<u8>(setup->AsBytes(), offsetof(SetupVariable, passwordPolicy))
                            : Result<u8>(Error(EFI_NOT_FOUND));
    // Without the board's settings the policy is unknown: setup still asks, since it is where passwords are changed.
    if (!byte)
        return setupRequested;
    const auto policy = static_cast<PasswordPolicy>(*byte);
    // Policy 2 asks at each boot, policy 1 only on the way to setup; with another value only a
    // forced check asks.
    return policy == PasswordPolicy::EveryBoot || (policy == PasswordPolicy::BeforeSetup && setupRequested);
}

[[noreturn]] void StopTheMachine()
{
    EfiSimpleTextInputProtocol* in = SystemTable().conIn;
    for (;;) {
        if (!in) {
            Stall(Seconds(1));
            continue;
        }
        usize index = 0;
        BootServices().WaitForEvent(1, &in->waitForKey, &index);
        EfiInputKey key{};
        // Reading the key takes it out of the input queue; otherwise the next wait would return at
        // once for the same key.
        in->ReadKeyStroke(in, &key);
    }
}

// The user's entry, or an error when the user left the box.
// Esc, like a window that cannot be shown, ends the prompt: the caller then stops the machine.
Result<String> AskForPassword()
{
    String typed;
    TRY(RunPopupString(Str::EnterPassword, MaxTypedCharacters, true, typed));
    return typed;
}

void ShowInvalidPassword(StringView message, bool retry)
{
    constexpr u8 WithoutButtons = 0;
    constexpr u8 WithOk = 1;
    ShowMessageBox(LoadHiiString(Str::InvalidPassword), message, retry ? WithOk : WithoutButtons);
}

}  // namespace

AccessLevel MatchTypedPassword(StringView typed, EmptyAllowed emptyAllowed)
{
    const u32 installed = GetPasswordInstalledMask();
    u32 matched = 0;
    if (const auto record = ReadPasswordVariable(); record && record->size() == PasswordRecordSize) {
        constexpr usize Field = EncodedPasswordsSize / 2;
        const Bytes user = record->AsBytes().first(Field);
        const Bytes administrator = record->AsBytes().subspan(Field, Field);
        PasswordField upper = UpperCased(typed);
        PasswordField encoded = Encoded(typed);
        if (FieldEquals(user, upper) || FieldEquals(user, encoded))
            matched = 1;
        // Compared last, so a password found in both fields gives the administrator's bit. The
        // mask below removes a match with a password that is not installed: matched 2 with
        // installed 1 leaves 0.
        if (FieldEquals(administrator, upper) || FieldEquals(administrator, encoded))
            matched = 2;
        Wipe(upper);
        Wipe(encoded);
    }
    u32 level = matched & installed;
    // An empty entry that matched nothing installed can still gain a level, if the caller allows
    // it for a password that is not installed. The administrator's test comes second and wins when
    // both apply.
    if (typed.empty() && level == 0) {
        if ((installed & 1) == 0 && Has(emptyAllowed, EmptyAllowed::User))
            level = 1;
        if ((installed & 2) == 0 && Has(emptyAllowed, EmptyAllowed::Administrator))
            level = 2;
    }
    // Both bits matched only when both fields hold the same password: the higher level counts.
    return level >= 2 ? AccessLevel::Administrator : static_cast<AccessLevel>(level);
}

AccessLevel PromptPassword(EmptyAllowed emptyAllowed, usize& attemptsLeft)
{
    SignalProtocolEvent(Events::PasswordPrompt);
    SendStatusCode(StatusCodeKind::Progress, StatusCode::PasswordPrompt);
    // Keys pressed during POST are read and dropped, so that none of them answers the prompt.
    CallHook(HookCheckPostHotkeys);
    if (EfiSimpleTextInputProtocol* in = SystemTable().conIn)
        in->Reset(in, false);
    SetTextSize(SetupTextSize.rows, SetupTextSize.columns);
    ClearLogoScreen();
    OpenGraphicsScreen();
    const u32 installed = GetPasswordInstalledMask();

    AccessLevel level = AccessLevel::Undecided;
    while (attemptsLeft > 0) {
        auto typed = AskForPassword();
        // Leaving the box ends the prompt without counting off an attempt and leads to the failure
        // branch.
        if (!typed)
            break;
        level = MatchTypedPassword(*typed, emptyAllowed);
        WipeString(*typed);
        --attemptsLeft;
        if (level != AccessLevel::Undecided)
            break;
        // With three attempts the retry box follows the first and second wrong entries; the third
        // goes straight to the stop message.
        if (attemptsLeft > 0)
            ShowInvalidPassword(LoadHiiString(Str::PressEnterToRetry), true);
    }

    if (level == AccessLevel::Undecided) {
        SignalProtocolEvent(Events::PasswordFailed);
        SendStatusCode(StatusCodeKind::MajorError, StatusCode::ReadyToBoot);
        ShowInvalidPassword(LoadHiiString(Str::SystemStop), false);
    } else {
        ClearTextScreen(u8{PlainTextAttribute});
        FlushShadowScreen();
        // With only the user's password installed, mask 1, a user's login is raised to the
        // administrator's level. That level is set before the login event is signalled, so that
        // the event's handlers can already read it.
        if ((installed & 2) == 0)
            level = AccessLevel::Administrator;
        SetAccessLevel(level);
        SignalProtocolEvent(level == AccessLevel::Administrator ? Events::AdminLogin : Events::UserLogin);
    }
    SignalProtocolEvent(Events::PasswordPromptDone);
    CloseGraphicsScreen();
    return level;
}

void CheckBootPassword(bool force)
{
    if (CurrentAccessLevel() != AccessLevel::Undecided || (GetPasswordInstalledMask() & 3) == 0)
        return;
    if (!ShouldAsk(force))
        return;
    if (IsRegisteredUsbKeyPresent()) {
        SetAccessLevel(AccessLevel::Administrator);
        return;
    }
    usize attempts = PromptAttempts;
    if (PromptPassword(EmptyAllowed::None, attempts) != AccessLevel::Undecided)
        return;
    StopTheMachine();
}

void RestrictSetupForUser()
{
    const u32 installed = GetPasswordInstalledMask();
    // Read before the level may be raised below: with only a user password installed and no prompt
    // made, F9 is disabled although the level then becomes the administrator's.
    const AccessLevel level = CurrentAccessLevel();
    // Whoever did not log in as the administrator may not load the defaults, also when no prompt asked at all.
    if (level != AccessLevel::Administrator && installed != 0)
        DisableFunctionKey(ScanCode::F9);
    if (level == AccessLevel::Undecided && (installed & 2) == 0)
        SetAccessLevel(AccessLevel::Administrator);
}
