// A check of the graphical screen on the real firmware, which the hosted tests cannot make: the display, its modes
// and its block transfer are the firmware's. It opens the setup screen at the display's size, draws a scene of every
// kind of shape and transparency into layers, and says on the debug console what it did; test_graphics_screen.py
// reads that and looks at the screen. Enter blurs the screen behind a popup and puts it back; Right and Left stand in
// for a pointer at the right or left edge, so that a display smaller than the screen pans.
#include "core/support/Firmware.h"
#include "core/support/Format.h"
#include "render/GraphicsScreen.h"
#include "render/Shapes.h"
#include "runtime/Hardware.h"
#include "tests/emulated/CheckSupport.h"
#include "uefi/SimpleTextIn.h"

namespace {

using check::Say;

constexpr i32 MarkerSize = 48;

// The screen's layers, kept for as long as the check runs.
struct Scene {
    std::unique_ptr<Layer> background;
    std::unique_ptr<Layer> markers[4];
    std::unique_ptr<Layer> shapes;
    std::unique_ptr<Layer> glass;
    std::unique_ptr<Layer> dashes;
    std::unique_ptr<Layer> popup;
    u32 pointerX = 0;
    u32 pointerY = 0;
};

Result<std::unique_ptr<Layer>> MakeLayer(Rect rect, u32 fill)
{
    std::unique_ptr<Layer> layer;
    TRY(CreateLayer(layer));
    layer->x = rect.x;
    layer->y = rect.y;
    layer->callback = LayerCallback::ClearDirtyAfterBlit;
    layer->SetPixels(TRY(PixelImage::Allocate(rect.width, rect.height, fill)));
    return layer;
}

EFI_STATUS DrawScene(Scene& scene)
{
    GraphicsContext& context = *Graphics();
    const i32 width = context.width;
    const i32 height = context.height;

    // A dark, calm background, darker towards the bottom.
    scene.background = TRY(MakeLayer(context.Bounds(), 0));
    Surface background = scene.background->Pixels();
    for (i32 y = 0; y < height; ++y) {
        const u32 shade = u32(0x30 - 0x20 * y / height);
        DrawHLine(background, 0, y, width, shade << 16 | (shade + 0x18) << 8 | (shade + 0x20));
    }
    scene.background->composition.keyEnabled = false;
    QueueLayer(*scene.background);
    context.backgroundLayer = scene.background.get();

    // A marker in each corner of the virtual screen: red, green, blue and white.
    const u32 colours[] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF};
    for (i32 i = 0; i < 4; ++i) {
        const i32 x = i % 2 ? width - MarkerSize : 0;
        const i32 y = i / 2 ? height - MarkerSize : 0;
        scene.markers[i] = TRY(MakeLayer({x, y, MarkerSize, MarkerSize}, colours[i]));
        QueueLayer(*scene.markers[i]);
    }

    // A panel of shapes, its corners transparent.
    scene.shapes = TRY(MakeLayer({width / 2 - 300, height / 2 - 200, 600, 400}, KeyColour));
    Surface shapes = scene.shapes->Pixels();
    DrawRoundedRect(shapes, {0, 0, 600, 400}, 24, 0x1897A3);
    FillToBoundary(shapes, {0, 0, 600, 400}, 0x14778A, 0x1897A3);
    DrawChamferRect(shapes, {40, 40, 200, 120}, 16, 0x00FCFF);
    FloodFill(shapes, 140, 100, 0x0E4F5C, 0x00FCFF);
    DrawRect(shapes, {280, 40, 120, 120}, 0xFFFFFF);
    DrawCrossMark(shapes.Sub({290, 50, 100, 100}), 0xFFFFFF);
    DrawArc(shapes, 500, 100, 60, Quadrants::All, 0xFFD24A);
    DrawTriangle(shapes, 60, 360, 160, 200, 260, 360, 0xFFFFFF);
    for (i32 i = 0; i < 8; ++i) {
        DrawLine(shapes, 300, 360, 300 + 36 * i, 220, 0xFFFFFF);
        DrawAALine(shapes, 580, 360, 320 + 36 * i, 200, 0xFFFFFF);
    }
    QueueLayer(*scene.shapes);

    // Translucent glass across the panel's edge, and a dashed rule with alpha of its own.
    scene.glass = TRY(MakeLayer({width / 2 + 200, height / 2 - 250, 240, 160}, 0xFFFFFF));
    scene.glass->composition.alphaEnabled = true;
    scene.glass->composition.alpha = 96;
    scene.glass->composition.smoothEdges = true;
    QueueLayer(*scene.glass);
    scene.dashes = TRY(MakeLayer({width / 2 - 300, height / 2 + 220, 600, 4}, 0));
    for (i32 y = 0; y < 4; ++y)
        FillDashedRow({scene.dashes->Pixels().Row(y), 600}, 0x00FCFF);
    scene.dashes->composition.perPixelAlpha = true;
    QueueLayer(*scene.dashes);
    FlushLayers();
    return EFI_SUCCESS;
}

EFI_STATUS TogglePopup(Scene& scene, std::unique_ptr<Layer>& saved)
{
    GraphicsContext& context = *Graphics();
    if (saved) {
        UnlinkLayer(*scene.popup);
        ReleaseBlurredBackdrop();
        QueueLayer(std::move(saved));
        FlushLayers();
        Say("screen: restored");
        return EFI_SUCCESS;
    }
    saved = ShowBlurredBackdrop();
    if (!scene.popup) {
        scene.popup = TRY(MakeLayer({context.width / 2 - 160, context.height / 2 - 60, 320, 120}, 0x14778A));
        DrawRoundedRect(scene.popup->Pixels(), {0, 0, 320, 120}, 12, 0x00FCFF);
    }
    scene.popup->dirty = true;
    QueueLayer(*scene.popup);
    FlushLayers();
    Say("screen: blurred %a", saved ? "with the screen saved" : "without a saved screen");
    return EFI_SUCCESS;
}

void MovePointer(Scene& scene, bool right)
{
    GraphicsContext& context = *Graphics();
    scene.pointerX = right ? u32(context.width - 1) : 0;
    scene.pointerY = right ? u32(context.height - 1) : 0;
    context.pointerLink.x = &scene.pointerX;
    context.pointerLink.y = &scene.pointerY;
    FlushLayers();
    Say("screen: pan %d %d", context.panX, context.panY);
}

}  // namespace

extern "C" EFI_STATUS EFIAPI ScreenCheckEntry(EfiHandle image, EfiSystemTable* systemTable)
{
    AttachToFirmware(image, systemTable);
    BootServices().SetWatchdogTimer(0, 0, 0, nullptr);
    if (const EFI_STATUS opened = OpenGraphicsScreen(); Failed(opened)) {
        Say("screen: not opened: %r", opened);
        return opened;
    }
    const GraphicsContext& context = *Graphics();
    Say("screen: open %dx%d view %dx%d pan %d", context.width, context.height, context.ViewWidth(),
        context.ViewHeight(), context.panMode ? 1 : 0);
    Scene scene;
    if (const EFI_STATUS drawn = DrawScene(scene); Failed(drawn)) {
        Say("screen: not drawn: %r", drawn);
        return drawn;
    }
    Say("screen: drawn");
    std::unique_ptr<Layer> saved;
    EfiSimpleTextInputProtocol* in = SystemTable().conIn;
    for (;;) {
        usize index = 0;
        BootServices().WaitForEvent(1, &in->waitForKey, &index);
        EfiInputKey key{};
        if (Failed(in->ReadKeyStroke(in, &key)))
            continue;
        if (key.unicodeChar == u'\r')
            TogglePopup(scene, saved);
        else if (key.scanCode == ScanCode::Right || key.scanCode == ScanCode::Left)
            MovePointer(scene, key.scanCode == ScanCode::Right);
    }
}
