// The screens that the firmware-update paths share: the F6 check of POST, the screen that every flashing step opens
// first, the line of the image search that shows where it looks, the one progress popup (which the platform's flash
// engine drives too while it programs), the list of images to choose from, and the confirmation of the update over
// the internet.
#pragma once

#include "core/support/Strings.h"
#include "uefi/Status.h"

struct BootFlowRow;

// The POST key check of the update from disk: F6, whatever the character and shift state, hands the update-from-disk
// boot flow its handler.
bool CheckFlashHotkey(char16_t character, u16 scanCode, u32 shiftState, EFI_STATUS (**handler)(const BootFlowRow&));

// Before any flashing screen: a 128 by 40 console, the logo cleared, the graphical screen open. The caller closes it
// with CloseGraphicsScreen.
void OpenFlashScreen();

// What the progress popup says when it is given no message.
enum class ProgressKind : u8 {
    Message = 0,         // The message given.
    FirmwareUpdate = 1,  // Also every kind not listed.
    Fallsafe = 2,
    MeUpdate = 3,
};

// Replaces any popup by one with the bar at 0 of 100. A message, when given, wins over the kind.
EFI_STATUS ShowProgressPopup(const char16_t* title, const char16_t* message, u8 kind);
// Redraws only when the percentage changes; nothing without a popup.
void SetProgressPercent(u32 percent);
// Closes the popup when one is shown.
void DestroyProgressPopup();
bool ProgressPopupShown();
// Where the popup's bar stands; 0 without one.
u32 ProgressPopupPercent();
// What the popup says; empty without one.
String ProgressPopupMessage();

// The confirmation of an update over the internet, with the version line and the server's description (or a text of
// our own without one). EFI_SUCCESS when the user chose "Update", EFI_ABORTED otherwise and without a title.
EFI_STATUS ConfirmInternetUpdate(const char16_t* title, const char16_t* versionLine, const char* description);
