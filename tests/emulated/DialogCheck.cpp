// A look at the windows, boxes and dialogs on the real firmware: it hands the board's volume to the firmware for the
// theme, takes the board's key input and our strings, and shows each in turn, a message box during POST first, with
// no screen open. Each step says on the debug console what it shows and what the keys chose; test_dialogs.py reads
// that, presses the keys and takes the screenshots.
#include "board/EmbeddedVolume.h"
#include "board/services/KeyCodeInput.h"
#include "core/support/Firmware.h"
#include "core/support/Format.h"
#include "core/support/HiiStrings.h"
#include "core/support/Pool.h"
#include "post/PostServices.h"
#include "render/GraphicsScreen.h"
#include "render/Layer.h"
#include "runtime/Hardware.h"
#include "strings/Common.h"
#include "strings/Dialogs.h"
#include "strings/PostScreen.h"
#include "tests/emulated/CheckSupport.h"
#include "uefi/DxeServices.h"
#include "uefi/SimpleTextOut.h"
#include "ui/ActionObject.h"
#include "ui/dialogs/DateTimeDialog.h"
#include "ui/dialogs/HelpBubble.h"
#include "ui/dialogs/MessageBox.h"
#include "ui/dialogs/ModalLoop.h"
#include "ui/dialogs/PopupList.h"
#include "ui/dialogs/StringPopup.h"

namespace {

using check::AddThemeVolume;
using check::Say;

// Waits for Enter, so that the test can look at what shows.
void WaitForEnter()
{
    auto action = ActionObject::Create();
    if (!action)
        return;
    // Only a key whose character is a carriage return ends the wait. Failed reads, other keys and
    // actions that are not keys go round again, each time from a cleared action.
    for (;;) {
        (*action)->ClearAction();
        if (Succeeded((*action)->GetAction()) && (*action)->IsKey() && (*action)->key.character == u'\r')
            return;
    }
}

// Runs the same list twice, first with all 20 items and then with a count of 0, to show what an
// empty list answers. The line before each call tells the test when to press keys, and the line
// after it reports the outcome.
void ShowPopupLists()
{
    std::vector<PopupItem> items(20);
    // Even indexes read Enabled and odd ones a string from the seven ids that start at Sunday:
    // index 1 gives Sunday + 1, index 7 Sunday + 0, index 9 Sunday + 2. Those seven ids must stay
    // consecutive.
    for (usize i = 0; i < items.size(); ++i)
        items[i].text = static_cast<StringId>(i % 2 ? Str::Sunday + i % 7 : Str::Enabled);
    // The hidden item lies right after the starting selection 0, so the next visible one is index
    // 2.
    items[1].state = PopupItemHidden;
    u16 selection = 0;
    Say("dialogs: popup list");
    const EFI_STATUS chosen = RunPopupList(OwnStrings(), Str::Information, items.data(), u16(items.size()), &selection);
    Say("dialogs: popup list %r %d", chosen, selection);
    Say("dialogs: empty popup list");
    const EFI_STATUS empty = RunPopupList(OwnStrings(), Str::Information, items.data(), 0, &selection);
    Say("dialogs: empty popup list %r", empty);
}

// Needs an open graphics screen, because the context is dereferenced unchecked. The dialog and the
// flag its callback sets are locals, so the modal loop has to finish before this returns.
void ShowDateTimeDialog(bool alarm)
{
    DateTimeDialog dialog;
    const GraphicsContext& context = *Graphics();
    if (Failed(dialog.Initialize(nullptr)))
        return;
    // Places it low and to the right: on a 1920x1080 screen this is 1280, 1040.
    dialog.SetPosition(static_cast<u16>(context.width * 2 / 3), static_cast<u16>(context.height - 40));
    dialog.SetDimensions(200, 30);
    dialog.alarmMode = alarm;
    dialog.title = alarm ? u"Alarm" : u"Date and time";
    bool answered = false;
    // Ignores the time it is given and only records that the dialog delivered one, so the closing
    // line can tell an answer (1) from a dismissal (0).
    dialog.SetTimeCallback([&](DateTimeDialog&, const EfiTime*) {
        answered = true;
        return EFI_SUCCESS;
    });
    if (Failed(dialog.OpenDialog()))
        return;
    Say("dialogs: date and time%a", alarm ? " alarm" : "");
    RunModalLoop({.window = dialog, .done = [&] { return !dialog.expanded; }});
    Say("dialogs: date and time closed %d", answered ? 1 : 0);
}

}  // namespace

// Attaching comes first, since everything after it goes through the firmware's tables. The volume,
// strings and key input follow, before any box needs them, and a failure in one ends the check
// with its status.
extern "C" EFI_STATUS EFIAPI DialogCheckEntry(EfiHandle image, EfiSystemTable* systemTable)
{
    AttachToFirmware(image, systemTable);
    // A timeout of 0 turns off the firmware's watchdog, which would otherwise reset the machine
    // during a long wait for keys.
    BootServices().SetWatchdogTimer(0, 0, 0, nullptr);
    if (const EFI_STATUS added = AddThemeVolume(); Failed(added)) {
        Say("dialogs: no volume: %r", added);
        return added;
    }
    if (const EFI_STATUS strings = RegisterOwnStrings(); Failed(strings)) {
        Say("dialogs: no strings: %r", strings);
        return strings;
    }
    if (const EFI_STATUS keys = InstallKeyCodeInput(); Failed(keys)) {
        Say("dialogs: no key input: %r", keys);
        return keys;
    }

    // During POST no screen is open: the box opens one and puts the console back.
    SystemTable().conOut->OutputString(SystemTable().conOut, u"POST: the text console before the box\r\n");
    u8 result = NoResult;
    Say("dialogs: post box");
    const EFI_STATUS post = ShowPostMessageBox(u"Warning", u"A message box during POST, with no screen open.",
                                               u8(MessageBoxType::OkCancel), &result);
    // The screen figure is 0 when the box has left no graphics context behind.
    Say("dialogs: post box %r %d screen %d", post, result, Graphics() ? 1 : 0);
    WaitForEnter();

    if (const EFI_STATUS opened = OpenGraphicsScreen(); Failed(opened)) {
        Say("dialogs: not opened: %r", opened);
        return opened;
    }
    static_cast<void>(ShowBottomStripLayer());
    static_cast<void>(ShowHelpFrameBackground());
    FlushLayers();
    const GraphicsContext& context = *Graphics();
    Say("dialogs: screen %dx%d", context.width, context.height);

    Say("dialogs: question");
    ShowMessageBox(u"Save & Exit", u"Save configuration changes and exit setup?\r\nThe machine restarts afterwards.",
                   u8(MessageBoxType::YesNo), &result);
    Say("dialogs: question %d", result);

    const StringId options[] = {Str::Enabled, Str::Disabled, Str::Apply};
    Say("dialogs: choice");
    ShowMessageBoxEx(u"Boot mode", u"Choose with Left and Right, then Enter.", u"Esc: leave as it is", 0,
                     u8(MessageBoxType::Choice), options, 3, nullptr, 0, &result, nullptr);
    Say("dialogs: choice %d", result);

    String name = u"Disk";
    Say("dialogs: string");
    const EFI_STATUS named = RunPopupString(Str::Apply, 20, false, name);
    Say("dialogs: string %r %s", named, name.c_str());

    ShowPopupLists();
    ShowDateTimeDialog(false);
    ShowDateTimeDialog(true);

    // The bubble is drawn only if one exists, and flushed before the line goes out, so that it is
    // on the display when the test reacts.
    static_cast<void>(ShowHelpBubble(u"Invalid input, auto adjusted!"));
    if (HelpBubble* bubble = ShownHelpBubble())
        static_cast<void>(bubble->Draw());
    FlushLayers();
    Say("dialogs: help bubble");
    WaitForEnter();
    ReleaseHelpBubble();
    static_cast<void>(ShowHelpFrameBackground());
    FlushLayers();

    // Open, Update and Close all take the address of this one pointer, which ties the three calls
    // to the same box.
    MessageBoxWindow* progress = nullptr;
    ShowProgressBox(u8(ProgressBoxAction::Open), u"Copying", u"Copying the driver folder to the USB disk...", 0, 0,
                    &progress, nullptr);
    ShowProgressBox(u8(ProgressBoxAction::Update), nullptr, nullptr, 0, 40, &progress, nullptr);
    Say("dialogs: progress");
    WaitForEnter();
    ShowProgressBox(u8(ProgressBoxAction::Close), nullptr, nullptr, 0, 0, &progress, nullptr);

    ShowTimedInfoBox(u"Information", u"This box closes by itself in two seconds.", 2, nullptr);
    Say("dialogs: timed box");
    // Stall counts in microseconds, so this looks every 10 ms until the box has gone.
    while (TimedInfoBoxShown())
        BootServices().Stall(10000);
    Say("dialogs: timed box closed");
    WaitForEnter();
    Say("dialogs: done");
    // The entry point does not return after a full run, so the last screen stays up and further
    // presses of Enter just start another wait.
    for (;;)
        WaitForEnter();
}
