// The protocol through which the firmware's boot phase hands the machine to the driver, and through which the
// platform's other drivers write on the POST screen. None of its operations takes the protocol itself.
#pragma once

#include "uefi/Status.h"

struct PostServicesProtocol {
    static constexpr Guid Id = "8A91B1E1-56C7-4ADC-ABEB-1C2CA1729EFF"_guid;

    // Returns only when a boot flow asks for it, or when called while it runs.
    EFI_STATUS(EFIAPI* RunPostToBoot)();
    EFI_STATUS(EFIAPI* PrintPostMessageLine)(const char16_t* text);
    EFI_STATUS(EFIAPI* PrintPostMessageLineEx)(const char16_t* text, u8 mode);
    EFI_STATUS(EFIAPI* DrawPostString)(const char16_t* text, usize x, usize y, u32 placement, u32 foreground,
                                       u32 background);
    EFI_STATUS(EFIAPI* ShowPostMessageBox)(const char16_t* title, const char16_t* message, u8 type, u8* result);
    EFI_STATUS(EFIAPI* SwitchLogoToTextScreen)();
    EFI_STATUS(EFIAPI* SetPostCursor)(usize column, usize row);
    EFI_STATUS(EFIAPI* GetPostCursor)(usize* column, usize* row);
    EFI_STATUS(EFIAPI* ConfigurePostProgressBar)(usize x, usize y, usize width, usize height, usize steps);
    EFI_STATUS(EFIAPI* StepPostProgressBar)();
    // The state itself, not a status. The arguments are not read.
    u64(EFIAPI* GetPostState)(usize, usize, usize, usize);
    EFI_STATUS(EFIAPI* ShowPostInfoBox)(const char16_t* title, const char16_t* message, usize seconds,
                                        EfiEvent* closeTimer);
    EFI_STATUS(EFIAPI* SetPostMessageAttribute)(u8 attribute);
    EFI_STATUS(EFIAPI* RunPostPopupList)(HiiHandle package, StringId title, usize reserved, const void* items,
                                         u16 count, u16* selection);
    // These two pass their arguments on to the message box and the progress box of the screen objects. A key binding
    // is 8 bytes: scan code (u16), character (u16), shift state pattern (u32). The progress box is the caller's to
    // hold from opening (action 1) to closing (action 3).
    EFI_STATUS(EFIAPI* ShowPostMessageBoxEx)(const char16_t* title, const char16_t* message, const char16_t* legend,
                                             u32 style, u8 type, const StringId* options, u16 optionCount,
                                             const void* keys, u16 keyCount, u8* result, void* pressedKey);
    EFI_STATUS(EFIAPI* ShowPostProgressBox)(u8 action, const char16_t* title, const char16_t* message,
                                            usize legendOrValue, usize percent, void** box, void* pressedKey);
    EFI_STATUS(EFIAPI* GetPostMessageAttribute)(u8* attribute);
    EFI_STATUS(EFIAPI* ReservedPostService)();
};
static_assert(sizeof(PostServicesProtocol) == 18 * sizeof(void*));
