#include "core/setup/BrowserActions.h"

#include <algorithm>

#include "core/forms/Callback.h"
#include "core/setup/FormValues.h"
#include "core/variables/Saving.h"
#include "core/variables/SetupLinks.h"
#include "core/variables/VariableCache.h"
#include "strings/Saving.h"

namespace {

constinit u32 browserPage = 0;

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
