// A check of the pointer and the screen capture on the real firmware, where the tablet is a USB device that only the
// board's pointer service reads. It opens the setup screen at the display's size, draws a window with its frame and
// shadow over a gradient, starts the pointer and says on the debug console where it is and what its buttons did;
// F12 captures the screen onto the USB stick. On a display smaller than the screen every move is flushed, as the
// setup loop does each turn, so that the view pans after the pointer. test_pointer.py moves the tablet, looks at the
// screen and reads the capture back.
#include "board/services/MousePointer.h"
#include "core/support/Firmware.h"
#include "core/support/Format.h"
#include "core/support/Pool.h"
#include "render/Capture.h"
#include "render/Frames.h"
#include "render/GraphicsScreen.h"
#include "render/Pointer.h"
#include "runtime/Hardware.h"
#include "tests/emulated/CheckSupport.h"
#include "uefi/SimpleTextIn.h"

namespace {

using check::ConnectAllControllers;
using check::Say;

struct Scene {
    std::unique_ptr<Layer> background;
    std::unique_ptr<Layer> window;
};

EFI_STATUS DrawScene(Scene& scene)
{
    GraphicsContext& context = *Graphics();
    TRY(CreateLayer(scene.background));
    PixelImage background;
    TRY(DrawGradientBox({.width = context.width,
                         .height = context.height,
                         .style = BoxStyle::WholeRect | BoxStyle::VerticalGradient,
                         .startColour = 0x10303C,
                         .endColour = 0x06121A},
                        background, context.width, context.height));
    scene.background->SetPixels(std::move(background));
    scene.background->composition.keyEnabled = false;
    scene.background->callback = LayerCallback::ClearDirtyAfterBlit;
    QueueLayer(*scene.background);
    context.backgroundLayer = scene.background.get();

    // A window: its body a two-band face inside the outline, and the shadow around it.
    TRY(CreateLayer(scene.window));
    PixelImage window = TRY(PixelImage::Allocate(423, 323, KeyColour));
    PixelImage face = TRY(PixelImage::Allocate(400, 300, KeyColour));
    TRY(DrawTwoBandButtonImage(face.View(), 400, 300, BoxStyle::RoundedOutline,
                               {.outline = 0x1897A3,
                                .topStart = 0x1C5A66,
                                .topEnd = 0x14778A,
                                .bottomStart = 0x0E3A44,
                                .bottomEnd = 0x0A2830}));
    PutBufferRect(face.View(), window.View(), WindowMarginLeft, WindowMarginTop);
    DrawWindowOutline(window.View());
    scene.window->x = context.width / 2 - 211;
    scene.window->y = context.height / 2 - 161;
    scene.window->SetPixels(std::move(window));
    scene.window->callback = LayerCallback::ClearDirtyAfterBlit;
    QueueLayer(*scene.window);
    FlushLayers();
    return EFI_SUCCESS;
}

}  // namespace

extern "C" EFI_STATUS EFIAPI PointerCheckEntry(EfiHandle image, EfiSystemTable* systemTable)
{
    AttachToFirmware(image, systemTable);
    BootServices().SetWatchdogTimer(0, 0, 0, nullptr);
    ConnectAllControllers();
    Say("pointer: service %r", InstallMousePointer());
    if (const EFI_STATUS opened = OpenGraphicsScreen(); Failed(opened)) {
        Say("pointer: no screen: %r", opened);
        return opened;
    }
    Scene scene;
    if (const EFI_STATUS drawn = DrawScene(scene); Failed(drawn)) {
        Say("pointer: not drawn: %r", drawn);
        return drawn;
    }
    StartPointer();
    Say("pointer: linked %r", LinkMousePosition(Graphics()->pointerLink));
    PointerState state;
    ReadPointerState(state);
    const GraphicsContext& context = *Graphics();
    Say("pointer: view %dx%d of %dx%d", context.ViewWidth(), context.ViewHeight(), context.width, context.height);
    Say("pointer: drawn");
    EfiSimpleTextInputProtocol* in = SystemTable().conIn;
    EfiEvent timer = nullptr;
    BootServices().CreateEvent(EventType::Timer, Tpl::Application, nullptr, nullptr, &timer);
    BootServices().SetTimer(timer, TimerType::Periodic, 100000);
    for (;;) {
        const EfiEvent events[] = {in->waitForKey, timer};
        usize index = 0;
        BootServices().WaitForEvent(2, events, &index);
        EfiInputKey key{};
        if (index == 0 && Succeeded(in->ReadKeyStroke(in, &key)) && key.scanCode == ScanCode::F12) {
            // The pointer stays where it is, and so in the capture too.
            Say("pointer: captured %r", CaptureScreen());
        }
        if (Failed(ReadPointerState(state)))
            continue;
        if (state.moved)
            Say("pointer: at %d %d", state.x, state.y);
        if (state.moved && context.panMode) {
            const u32 panX = context.panX;
            const u32 panY = context.panY;
            FlushLayers();
            if (context.panX != panX || context.panY != panY)
                Say("pointer: pan %d %d", context.panX, context.panY);
        }
        if (state.event != PointerEvent::None)
            Say("pointer: event %d at %d %d", u32(state.event), state.x, state.y);
    }
}
