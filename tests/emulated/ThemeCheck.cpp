// A look at the theme on the real firmware: it hands the board's volume to the firmware, without starting the driver
// in it, so that the screen finds the theme's images there, and opens the setup screen with its background, bottom
// strip and help panel. test_theme.py compares what shows with the images that the build rendered.
#include "board/EmbeddedVolume.h"
#include "core/support/Firmware.h"
#include "core/support/Format.h"
#include "core/support/Pool.h"
#include "render/GraphicsScreen.h"
#include "render/Layer.h"
#include "runtime/Hardware.h"
#include "tests/emulated/CheckSupport.h"
#include "uefi/DxeServices.h"
#include "uefi/SimpleTextIn.h"

namespace {

using check::AddThemeVolume;
using check::Say;

}  // namespace

extern "C" EFI_STATUS EFIAPI ThemeCheckEntry(EfiHandle image, EfiSystemTable* systemTable)
{
    AttachToFirmware(image, systemTable);
    BootServices().SetWatchdogTimer(0, 0, 0, nullptr);
    if (const EFI_STATUS added = AddThemeVolume(); Failed(added)) {
        Say("theme: no volume: %r", added);
        return added;
    }
    if (const EFI_STATUS opened = OpenGraphicsScreen(); Failed(opened)) {
        Say("theme: not opened: %r", opened);
        return opened;
    }
    const EFI_STATUS strip = ShowBottomStripLayer();
    const EFI_STATUS help = ShowHelpFrameBackground();
    FlushLayers();
    const GraphicsContext& context = *Graphics();
    Say("theme: shown %dx%d strip %r help %r", context.width, context.height, strip, help);
    EfiSimpleTextInputProtocol* in = SystemTable().conIn;
    for (;;) {
        usize index = 0;
        BootServices().WaitForEvent(1, &in->waitForKey, &index);
    }
}
