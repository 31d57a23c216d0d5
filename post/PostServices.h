// The operations of the POST services protocol that write on the POST screen: message lines in the text POST
// screen's message area, its cursor and attribute, a string drawn on the logo screen, the switch from the logo to
// the text screen, and a progress bar on the logo screen. Other drivers call them during POST; so does the engine.
#pragma once

#include "uefi/GraphicsOutput.h"
#include "uefi/Status.h"

namespace Events {

inline constexpr Guid TextPostScreen = "B4D311E6-721D-4051-956D-2410C1D789AA"_guid;

}  // namespace Events

EFI_STATUS EFIAPI PrintPostMessageLine(const char16_t* text);
// Mode 1 goes on behind the last message; there is no other mode.
EFI_STATUS EFIAPI PrintPostMessageLineEx(const char16_t* text, u8 mode);
EFI_STATUS EFIAPI DrawPostString(const char16_t* text, usize x, usize y, u32 placement, u32 foreground, u32 background);
EFI_STATUS EFIAPI SwitchLogoToTextScreen();
EFI_STATUS EFIAPI SetPostCursor(usize column, usize row);
EFI_STATUS EFIAPI GetPostCursor(usize* column, usize* row);
// Both answer EFI_UNSUPPORTED, as callers in the field expect, though they work.
EFI_STATUS EFIAPI ConfigurePostProgressBar(usize x, usize y, usize width, usize height, usize steps);
EFI_STATUS EFIAPI StepPostProgressBar();
// Over the text POST screen the box stands on a copy of the whole screen, which comes back afterwards.
EFI_STATUS EFIAPI ShowPostMessageBox(const char16_t* title, const char16_t* message, u8 type, u8* result);
EFI_STATUS EFIAPI ShowPostInfoBox(const char16_t* title, const char16_t* message, usize seconds, EfiEvent* closeTimer);
EFI_STATUS EFIAPI SetPostMessageAttribute(u8 attribute);
// Not before the POST wait: the popup needs the screen that POST has set up by then.
EFI_STATUS EFIAPI RunPostPopupList(HiiHandle package, StringId title, usize reserved, const void* items, u16 count,
                                   u16* selection);
EFI_STATUS EFIAPI ShowPostMessageBoxEx(const char16_t* title, const char16_t* message, const char16_t* legend,
                                       u32 style, u8 type, const StringId* options, u16 optionCount, const void* keys,
                                       u16 keyCount, u8* result, void* pressedKey);
EFI_STATUS EFIAPI ShowPostProgressBox(u8 action, const char16_t* title, const char16_t* message, usize legendOrValue,
                                      usize percent, void** box, void* pressedKey);
EFI_STATUS EFIAPI GetPostMessageAttribute(u8* attribute);
EFI_STATUS EFIAPI ReservedPostService();

// The bar on the logo screen. It is drawn only once the logo screen is up, and only if it was configured before.
struct PostProgressBarState {
    usize x = 0;
    usize y = 0;
    usize width = 0;  // A whole number of steps.
    usize height = 0;
    EfiGraphicsOutputBltPixel background{};
    EfiGraphicsOutputBltPixel border{};
    EfiGraphicsOutputBltPixel fill{};
    usize stepWidth = 0;
    usize filledWidth = 0;
    bool shown = false;
    bool configured = false;
};

PostProgressBarState& PostProgressBar();
// The logo screen is up: a bar configured before it takes its first step.
void ShowPostProgressBar();
