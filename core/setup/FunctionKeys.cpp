#include "core/setup/FunctionKeys.h"

#include <array>

#include "PostServicesProtocol.h"
#include "core/setup/SetupLoop.h"
#include "core/support/HiiStrings.h"
#include "core/support/Hooks.h"
#include "core/support/Protocols.h"
#include "core/variables/Saving.h"
#include "render/Capture.h"
#include "render/EasyModeLink.h"
#include "strings/Saving.h"
#include "strings/SetupLoop.h"
#include "ui/ApplicationObject.h"
#include "ui/dialogs/MessageBox.h"

namespace {

// The first page is the one without a form: these keys have nothing to act on there.
bool OnAFormPage(const ApplicationObject& application)
{
    return application.currentPage != 0;
}

void Capture(ApplicationObject&, HotkeyObject&)
{
    static_cast<void>(CaptureScreen());
}

void DoNothing(ApplicationObject&, HotkeyObject&) {}

using KeyAction = void (*)();
constinit KeyAction favouriteKeyAction = nullptr;

void ToggleFavourite(ApplicationObject&, HotkeyObject&)
{
    if (favouriteKeyAction)
        favouriteKeyAction();
}

constexpr u32 UsedOnFormPagesOnly = 1;

constinit std::array<HotkeyRow, 10> rows{{
    {ScanCode::F12, 0, 0, Capture, 0},
    {ScanCode::F10, 0, 0, HandleSaveAndExitKey, 0},
    {ScanCode::F7, 0, 0, HandleDiscardKey, UsedOnFormPagesOnly},
    {ScanCode::F9, 0, 0, HandleLoadDefaultsKey, UsedOnFormPagesOnly},
    {ScanCode::F1, 0, 0, HandleHelpKey, UsedOnFormPagesOnly},
    {ScanCode::Escape, 0, 0, HandleEscapeKey, 0},
    {ScanCode::F12, 0, 0, SignalF12Event, 0},  // Reached only when the first row is switched off.
    {ScanCode::F11, 0, 0, DoNothing, 0},
    {ScanCode::F6, 0, 0, ToggleEasyModeHandler, 0},
    {ScanCode::F5, 0, 0, ToggleFavourite, 0},
}};

}  // namespace

std::span<HotkeyRow> FunctionKeyTable()
{
    return rows;
}

void DisableFunctionKey(ScanCode key)
{
    for (HotkeyRow& row : rows)
        if (row.scanCode == key)
            row.scanCode = NoFunctionKey;
}

void SetFavouriteKeyAction(void (*action)())
{
    favouriteKeyAction = action;
}

void HandleSaveAndExitKey(ApplicationObject& application, HotkeyObject&)
{
    application.quit = SaveChangesAndExit();
}

void HandleDiscardKey(ApplicationObject& application, HotkeyObject&)
{
    if (OnAFormPage(application))
        DiscardChanges(true);
}

void HandleLoadDefaultsKey(ApplicationObject& application, HotkeyObject&)
{
    if (!OnAFormPage(application))
        return;
    const MessageBoxTemplate box{Str::LoadDefaultsTitle, OwnPackage(), Str::LoadDefaultsQuestion};
    CallHook(HookLoadDefaults, DefaultLoadDefaults, VariableCache().StandardDefaults(), box);
}

void HandleHelpKey(ApplicationObject& application, HotkeyObject&)
{
    if (OnAFormPage(application))
        ShowMessageBoxFromTemplate({Str::GeneralHelpTitle, OwnPackage(), Str::GeneralHelpKeys}, HelpBoxType, true);
}

void HandleEscapeKey(ApplicationObject& application, HotkeyObject&)
{
    if (!InSendForm()) {
        application.quit = DiscardChangesAndExit();
        return;
    }
    // A driver's forms end with Esc only once their changes are saved or discarded: the driver's caller gets no
    // reset, so nothing may be left half done.
    if (!VariableCache().changesPending) {
        application.quit = true;
        return;
    }
    if (PostServicesProtocol* post = FindProtocol<PostServicesProtocol>()) {
        const String warning = LoadHiiString(Str::ChangesPendingWarning);
        post->ShowPostMessageBox(u"Warning!!!", warning.c_str(), 1, nullptr);
    }
}

void SignalF12Event(ApplicationObject&, HotkeyObject&)
{
    SignalProtocolEvent(F12PressedEvent);
}
