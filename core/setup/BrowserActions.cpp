#include "core/setup/BrowserActions.h"

#include <algorithm>

#include "core/forms/Callback.h"
#include "core/setup/FormValues.h"
#include "core/support/Hooks.h"
#include "core/support/PasswordEncoding.h"
#include "core/variables/Saving.h"
#include "core/variables/SetupLinks.h"
#include "core/variables/VariableCache.h"
#include "strings/Saving.h"

namespace {

constinit u32 browserPage = 0;

bool AllZero(Bytes bytes)
{
    return std::all_of(bytes.begin(), bytes.end(), [](u8 byte) { return byte == 0; });
}

void Quit()
{
    if (SetupScreen* screen = CurrentSetupScreen())
        screen->Quit();
}

void GoToParentPage()
{
    if (SetupScreen* screen = CurrentSetupScreen())
        screen->GoToParentPage();
}

}  // namespace

void SetBrowserPage(u32 page)
{
    browserPage = page;
}

EFI_STATUS HandleBrowserActionRequest(BrowserActionRequest request)
{
    using enum BrowserActionRequest;
    SetupExitState& exit = SetupExit();
    switch (request) {
    case Reset: {
        const MessageBoxTemplate box{Str::QuitWithoutRereadingTitle, OwnPackage(), Str::QuitWithoutRereadingQuestion};
        SetupScreen* screen = CurrentSetupScreen();
        if (screen && screen->Confirm(box)) {
            exit.resetRequired = true;
            exit.somethingSaved = false;
            screen->Quit();
        }
        break;
    }
    case Submit: {
        const MessageBoxTemplate box{Str::SaveAndExitTitle, OwnPackage(), Str::SaveAndExitQuestion};
        if (SaveAllChanges(&box)) {
            exit.somethingSaved = true;
            Quit();
        }
        break;
    }
    case Exit:
        if (DiscardChangesAndExit())
            Quit();
        break;
    case FormSubmitExit:
    case FormApply:
        // A failed save stops at the page that failed; the driver's form is left all the same.
        SaveFormValues(browserPage);
        if (request == FormSubmitExit)
            GoToParentPage();
        break;
    case FormDiscardExit:
    case FormDiscard:
        // The callback that asked for this must not write its own value over what was reloaded.
        QuestionHandOver().formDiscarded = true;
        ReloadFormValues(browserPage);
        if (request == FormDiscardExit)
            GoToParentPage();
        break;
    default:
        break;
    }
    VisitedFormPages().Clear();
    return EFI_SUCCESS;
}

void InstallBrowserActions()
{
    SetActionRequestHandler(HandleBrowserActionRequest);
}

Result<Buffer> ReadPasswordVariable()
{
    if (VariableCount() > Variable::Passwords)
        if (auto current = VariableCache().CopyValue(Variable::Passwords);
            current && current->size() == PasswordRecordSize)
            return std::move(*current);
    return ReadSetupVariable(Variable::Passwords);
}

u32 GetPasswordInstalledMask()
{
    const auto record = ReadPasswordVariable();
    if (!record || record->size() != PasswordRecordSize)
        return 0;
    constexpr usize Field = EncodedPasswordsSize / 2;
    const Bytes bytes = record->AsBytes();
    return (AllZero(bytes.first(Field)) ? 0u : 1u) | (AllZero(bytes.subspan(Field, Field)) ? 0u : 2u);
}

String EncodePassword(StringView text)
{
    String encoded(text);
    if (!encoded.empty())
        CallHook(HookEncodePassword, DefaultEncodePassword, std::span(encoded));
    return encoded;
}
