// The console's screen mode: whether the screen belongs to the text console or to whoever draws graphics on it.
#pragma once

#include "uefi/Status.h"

enum class ScreenMode : u32 { Text = 0, Graphics = 1 };

struct ConsoleScreenModeProtocol {
    static constexpr Guid Id = "F42F7782-012E-4C12-9956-49F94304F721"_guid;

    // `graphicsExists` and `inputLocked` may be null.
    EFI_STATUS(EFIAPI* GetMode)(ConsoleScreenModeProtocol* self, ScreenMode* mode, bool* graphicsExists,
                                bool* inputLocked);
    EFI_STATUS(EFIAPI* SetMode)(ConsoleScreenModeProtocol* self, ScreenMode mode);
    EFI_STATUS(EFIAPI* LockInput)(ConsoleScreenModeProtocol* self, const char16_t* password);
};
static_assert(sizeof(ConsoleScreenModeProtocol) == 24);
