/*
 * Remembers whether the console is in text or graphics mode and answers queries about it through a
 * protocol. The mode is a plain variable shared by GetMode and SetMode; setting it draws nothing
 * here.
 */
#include "board/services/ConsoleScreenMode.h"

#include "board/DebugLog.h"
#include "core/support/Protocols.h"
#include "uefi/GraphicsOutput.h"

namespace {

constinit ScreenMode currentMode = ScreenMode::Text;

EFI_STATUS EFIAPI GetMode(ConsoleScreenModeProtocol*, ScreenMode* mode, bool* graphicsExists, bool* inputLocked)
{
    if (!mode)
        return EFI_INVALID_PARAMETER;
    *mode = currentMode;
    // The mode is required, but either of the other two outputs may be null. Graphics is looked up
    // at each call, so an output installed later is still seen.
    if (graphicsExists)
        *graphicsExists = FindProtocol<EfiGraphicsOutputProtocol>() != nullptr;
    if (inputLocked)
        *inputLocked = false;
    return EFI_SUCCESS;
}

EFI_STATUS EFIAPI SetMode(ConsoleScreenModeProtocol*, ScreenMode mode)
{
    if (mode != ScreenMode::Text && mode != ScreenMode::Graphics)
        return EFI_INVALID_PARAMETER;
    // Setting the mode it already has succeeds without a log line.
    if (mode != currentMode)
        BoardLog("console: %a mode", mode == ScreenMode::Text ? "text" : "graphics");
    currentMode = mode;
    return EFI_SUCCESS;
}

// Nothing on this board locks the console's input.
EFI_STATUS EFIAPI LockInput(ConsoleScreenModeProtocol*, const char16_t*)
{
    return EFI_UNSUPPORTED;
}

constinit ConsoleScreenModeProtocol Service{.GetMode = GetMode, .SetMode = SetMode, .LockInput = LockInput};

}  // namespace

EFI_STATUS InstallConsoleScreenMode()
{
    // The console has the screen until someone switches it to graphics.
    currentMode = ScreenMode::Text;
    return StatusOf(InstallProtocol(Service));
}
