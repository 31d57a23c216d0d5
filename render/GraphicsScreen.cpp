#include "render/GraphicsScreen.h"

#include "core/support/EarlierLoad.h"
#include "core/support/Firmware.h"
#include "core/support/HiiStrings.h"
#include "core/support/Nvram.h"
#include "core/support/Protocols.h"
#include "render/Capture.h"
#include "render/EasyModeLink.h"
#include "render/layout/HelpHints.h"
#include "render/layout/LayoutTable.h"
#include "render/text/Fonts.h"
#include "render/text/TextRendering.h"
#include "strings/GraphicsScreen.h"
#include "uefi/SimpleTextOut.h"

namespace {

// The colour under the control list until the first flush has taken its snapshot; it never shows.
constexpr u32 SnapshotFill = 0x77FFFF;
constexpr i32 BackdropBlur = 5;

// Enough for the parts above the screen that keep what they drew.
constexpr usize CloseHandlerCount = 4;
constinit std::array<void (*)(), CloseHandlerCount> closeHandlers{};
// Draws the help frame's text of the focused control again, over a blurred backdrop.
using HelpTextRedraw = void (*)();
constinit HelpTextRedraw helpTextRedraw = nullptr;

struct ScreenLayers {
    std::unique_ptr<Layer> background;
    std::unique_ptr<Layer> backdrop;
    std::unique_ptr<Layer> bottomStrip;
    std::unique_ptr<Layer> mainFrameCapture;
    std::unique_ptr<Layer> helpPanel;
    std::unique_ptr<Layer> helpCapture;
    // Where the control list's snapshot stands, for taking it again after it was let go.
    Rect mainFrame;
    bool helpPanelEnabled = true;
};

ScreenLayers& Screen()
{
    static ScreenLayers layers;
    return layers;
}

// The image, or nothing when the layout has none or it cannot be read: the screen then goes without it.
LoadedImage LoadThemeImage(const Guid* image)
{
    if (!image)
        return {};
    return LoadImageByGuid(*image).value_or(LoadedImage{});
}

void ResetTextConsole()
{
    EfiSimpleTextOutputProtocol* out = SystemTable().conOut;
    if (!out)
        return;
    out->Reset(out, false);
    out->SetAttribute(out, PlainTextAttribute);
    out->ClearScreen(out);
    out->EnableCursor(out, false);
}

// The layers of an earlier screen whose context someone else freed are of no use to a new one.
void ReleaseScreenLayers()
{
    ScreenLayers& screen = Screen();
    screen.bottomStrip.reset();
    screen.background.reset();
    screen.mainFrameCapture.reset();
    screen.helpPanel.reset();
    ReleaseQrCodeHint();
    // The backdrop and the help snapshot hold a screen's worth of pixels: the next opening allocates them anew.
    screen.backdrop.reset();
    screen.helpCapture.reset();
}

}  // namespace

EFI_STATUS OpenGraphicsScreen()
{
    if (Graphics())
        return EFI_SUCCESS;
    ReleaseScreenLayers();
    ResetTextConsole();
    TRY(CreateGraphicsContext());
    GraphicsContext& context = *Graphics();
    SelectLayoutTable(context);
    SignalProtocolEvent(GraphicsSetupEventGuid);
    // A background that cannot be shown leaves the screen dark under the pages, which still work.
    static_cast<void>(ShowBackgroundLayer());
    if (context.layout) {
        context.fontWidth = context.layout->baseFontWidth;
        context.fontHeight = context.layout->baseFontHeight;
    }
    context.lineHeight = u16(context.fontHeight + 6);
    ApplyPlatformLang();
    // Without the easy-mode state easy mode stays off, and the advanced pages work.
    static_cast<void>(InitEasyModeState());
    // Without fonts the pages show no text, and still work.
    static_cast<void>(LoadFonts());
    return EFI_SUCCESS;
}

void ForgetGraphicsScreen()
{
    ForgetLeftByEarlierLoad(Screen());
    closeHandlers.fill(nullptr);
    ForgetEasyModeState();
    ForgetQrCodeHint();
    ForgetCaptureTarget();
    ForgetFonts();
    ForgetGraphicsContext();
}

void CloseGraphicsScreen()
{
    if (Graphics()) {
        for (void (*release)() : closeHandlers) {
            if (release)
                release();
        }
    }
    FreeEasyModeState();
    ReleaseScreenLayers();
    if (!Graphics())
        return;
    FreeGraphicsContext();
    FreeFonts();
}

void AtGraphicsScreenClose(void (*release)())
{
    for (auto& slot : closeHandlers) {
        if (slot == release)
            return;
        if (!slot) {
            slot = release;
            return;
        }
    }
}

void ApplyPlatformLang()
{
    GraphicsContext* context = Graphics();
    if (!context || !context->layout)
        return;
    const Result<Buffer> value = ReadVariableAlloc(Nv::PlatformLang);
    if (!value)
        return;
    const std::string_view code = AsciiFromBytes(value->AsBytes());
    for (const LanguageFontRow& row : context->layout->languages) {
        if (code == row.language) {
            context->languageFontWidth = row.fontWidth;
            context->languageFontHeight = row.fontHeight;
            return;
        }
    }
}

namespace {

// The theme's picture with its two overlays, into the background layer.
void PaintBackground()
{
    const GraphicsContext* context = Graphics();
    const LayoutTable* layout = context ? context->layout : nullptr;
    Screen().background->SetPixels(LoadThemeImage(layout ? &layout->images.background : nullptr).pixels);
    if (layout) {
        DrawImageOntoBackground(layout->images.firstOverlay, layout->screen.firstOverlayX,
                                layout->screen.firstOverlayY);
        DrawImageOntoBackground(layout->images.secondOverlay, layout->screen.secondOverlayX,
                                layout->screen.secondOverlayY);
    }
}

}  // namespace

bool IsScreenBackground(const Layer* layer)
{
    return layer && layer == Screen().background.get();
}

void PaintBackgroundAgain()
{
    if (!Screen().background)
        return;
    PaintBackground();
    Screen().background->dirty = true;
}

EFI_STATUS ShowBackgroundLayer()
{
    GraphicsContext* context = Graphics();
    if (!context)
        return EFI_NOT_READY;
    ScreenLayers& screen = Screen();
    if (screen.background) {
        screen.background->dirty = true;
        return EFI_SUCCESS;
    }
    TRY(CreateLayer(screen.background));
    Layer& background = *screen.background;
    background.x = 0;
    background.y = 0;
    background.composition.keyEnabled = false;
    background.callback = LayerCallback::ClearDirtyAfterBlit;
    PaintBackground();
    if (background.Width() > 0) {
        QueueLayer(background);
        context->backgroundLayer = &background;
    }

    TRY(CreateLayer(screen.backdrop));
    Layer& backdrop = *screen.backdrop;
    backdrop.x = 0;
    backdrop.y = 0;
    backdrop.composition.keyEnabled = false;
    backdrop.callback = LayerCallback::ClearDirtyAfterBlit;
    QueueLayer(backdrop);
    // It has no pixels and shows nothing until a popup blurs the screen into it: a screen's worth of pixels is held
    // only while a popup shows.
    backdrop.dirty = false;
    context->backdropLayer = &backdrop;
    return EFI_SUCCESS;
}

void DrawImageOntoBackground(const Guid& image, i32 x, i32 y)
{
    Layer* background = Screen().background.get();
    if (!background || background->Width() == 0)
        return;
    const LoadedImage loaded = LoadThemeImage(&image);
    BlendBufferRect(loaded.pixels.View(), loaded.hasAlpha, background->Pixels(), x, y);
}

EFI_STATUS ShowBottomStripLayer()
{
    GraphicsContext* context = Graphics();
    if (!context)
        return EFI_NOT_READY;
    ScreenLayers& screen = Screen();
    if (screen.bottomStrip) {
        screen.bottomStrip->dirty = true;
        return EFI_SUCCESS;
    }
    TRY(CreateLayer(screen.bottomStrip));
    Layer& strip = *screen.bottomStrip;
    strip.SetPixels(LoadThemeImage(CurrentLayout() ? &CurrentLayout()->images.bottomStrip : nullptr).pixels);
    const i32 bottom =
        screen.background && screen.background->Height() > 0 ? screen.background->Height() : context->height;
    strip.x = 0;
    strip.y = bottom - strip.Height();
    strip.callback = LayerCallback::ClearDirtyAfterBlit;
    if (strip.Width() > 0)
        QueueLayer(strip);
    return EFI_SUCCESS;
}

EFI_STATUS ShowMainFrameBackground(const Rect& frame)
{
    if (!Graphics())
        return EFI_NOT_READY;
    ScreenLayers& screen = Screen();
    if (!screen.mainFrameCapture) {
        std::unique_ptr<Layer> capture;
        TRY(CreateLayer(capture));
        capture->x = frame.x;
        capture->y = frame.y;
        capture->composition.alphaEnabled = true;
        capture->composition.alpha = 0;
        capture->callback = LayerCallback::CaptureBackgroundAfterCompose;
        capture->SetPixels(TRY(PixelImage::Allocate(frame.width, frame.height, SnapshotFill)));
        screen.mainFrameCapture = std::move(capture);
        screen.mainFrame = frame;
        QueueLayer(*screen.mainFrameCapture);
    } else if (Layer& capture = *screen.mainFrameCapture; capture.Width() == 0) {
        // Let go while the easy page covered it: taken again at the next flush, in its place in the list, as at the
        // first call.
        capture.SetPixels(TRY(PixelImage::Allocate(screen.mainFrame.width, screen.mainFrame.height, SnapshotFill)));
        capture.Reset();
        capture.composition.alphaEnabled = true;
        capture.composition.alpha = 0;
        capture.callback = LayerCallback::CaptureBackgroundAfterCompose;
    } else {
        // The snapshot covers what the frame drew since, and the frame's new layers come above it.
        screen.mainFrameCapture->callback = LayerCallback::ClearDirtyAfterBlit;
        screen.mainFrameCapture->dirty = true;
    }
    // The favourites' buttons beside the frame are the page add-on's of the favourites. A switch that cannot be
    // drawn leaves the page without it.
    static_cast<void>(CreateEasyModeSwitchButton());
    return ShowBottomStripLayer();
}

EFI_STATUS ShowHelpFrameBackground()
{
    if (!Graphics())
        return EFI_NOT_READY;
    ScreenLayers& screen = Screen();
    if (screen.helpPanel) {
        screen.helpPanel->dirty = true;
        if (Layer* capture = screen.helpCapture.get(); capture && capture->Width() == 0) {
            // Let go while the easy page covered it, as the control list's snapshot.
            capture->SetPixels(TRY(PixelImage::Allocate(screen.helpPanel->Width(), screen.helpPanel->Height())));
            capture->Reset();
            capture->callback = LayerCallback::CaptureBackgroundAfterCompose;
        } else if (capture) {
            capture->dirty = true;
        }
        static_cast<void>(ShowQrCodeHint());  // Without its image the help goes without the code.
        return DrawHelpTitle(Graphics()->fontWidth, Graphics()->fontHeight);
    }
    std::unique_ptr<Layer> panel;
    TRY(CreateLayer(panel));
    LoadedImage image = LoadThemeImage(CurrentLayout() ? &CurrentLayout()->images.helpPanel : nullptr);
    panel->x = CurrentLayout() ? CurrentLayout()->screen.helpPanelX : 0;
    panel->y = CurrentLayout() ? CurrentLayout()->screen.helpPanelY : 0;
    panel->composition.perPixelAlpha = image.hasAlpha;
    panel->callback = LayerCallback::ClearDirtyAfterBlit;
    panel->SetPixels(std::move(image.pixels));

    std::unique_ptr<Layer> capture;
    TRY(CreateLayer(capture));
    capture->x = panel->x;
    capture->y = panel->y;
    capture->callback = LayerCallback::CaptureBackgroundAfterCompose;
    capture->SetPixels(TRY(PixelImage::Allocate(panel->Width(), panel->Height())));
    screen.helpPanel = std::move(panel);
    screen.helpCapture = std::move(capture);
    if (screen.helpPanel->Width() > 0) {
        QueueLayer(*screen.helpCapture);
        QueueLayer(*screen.helpPanel);
    }
    static_cast<void>(ShowQrCodeHint());
    return DrawHelpTitle(Graphics()->fontWidth, Graphics()->fontHeight);
}

EFI_STATUS DrawHelpTitle(u16 fontWidth, u16 fontHeight)
{
    const LayoutTable* layout = CurrentLayout();
    if (!layout)
        return EFI_SUCCESS;
    const Rect& box = layout->screen.helpTitle;
    // A title that cannot be drawn leaves the panel without it.
    static_cast<void>(CreateTextLayer(box.x, box.y, box.width, box.height, LoadHiiString(Str::HelpTitle), fontWidth,
                                      fontHeight, KeyColour, 0xFFFFFF,
                                      static_cast<TextFlags>(layout->screen.helpTitleFlags)));
    return EFI_SUCCESS;
}

std::unique_ptr<Layer> ShowBlurredBackdrop()
{
    GraphicsContext* context = Graphics();
    ScreenLayers& screen = Screen();
    if (!context || !screen.backdrop)
        return nullptr;
    if (context->backdropPopupCount != 0) {
        ++context->backdropPopupCount;
        return nullptr;
    }
    // Only the outermost popup blurs; the ones inside it count, so that each can release.
    context->backdropPopupCount = 1;
    auto saved = CreateLayerFromScreen(context->Bounds());
    if (!saved)
        return nullptr;
    // The backdrop is blurred where the compositor composes, once what waits to be drawn is drawn: beside the copy
    // that puts the screen back, a second screen's worth took setup's pool over its budget at 1920 x 1080. The
    // backdrop borrows the composed screen, and composing it lays it onto itself.
    FlushLayers();
    Layer& backdrop = *screen.backdrop;
    backdrop.BorrowPixels(context->backBuffer.View());
    // The easy-mode screen has no help panel to keep.
    const bool keepsHelp = !IsEasyModeActive() && screen.helpPanel && screen.helpPanel->Width() > 0 &&
                           screen.helpCapture && screen.helpCapture->Width() > 0 && screen.helpPanelEnabled;
    if (keepsHelp) {
        // The help panel is put back unblurred, and its texts are drawn again as layers above the backdrop, so
        // that the help stays sharp and legible behind the popup.
        const Layer& panel = *screen.helpPanel;
        PutBufferRect(screen.helpCapture->Pixels(), backdrop.Pixels(), panel.x, panel.y);
        BlendBufferRect(panel.Pixels(), panel.composition.perPixelAlpha, backdrop.Pixels(), panel.x, panel.y);
    }
    if (Failed(BoxBlur(backdrop.Pixels(), BackdropBlur, BackdropBlur))) {
        // The popup goes on over the screen as it is, which the compositor composes again.
        backdrop.SetPixels({});
        PutBufferRect((*saved)->Pixels(), context->backBuffer.View(), 0, 0);
        return std::move(*saved);
    }
    backdrop.dirty = true;
    if (keepsHelp) {
        static_cast<void>(ShowQrCodeHint());  // Without its image the help goes without the code.
        if (helpTextRedraw)
            helpTextRedraw();
        static_cast<void>(DrawHelpTitle(context->fontWidth, context->fontHeight));
    }
    FlushLayers();
    // Once composed, the blur stays on the screen until the popup puts back what it saved, and nothing composes the
    // backdrop again meanwhile: its screen's worth of pixels goes now.
    backdrop.SetPixels({});
    return std::move(*saved);
}

void ReleaseFrameSnapshots()
{
    ScreenLayers& screen = Screen();
    for (Layer* capture : {screen.mainFrameCapture.get(), screen.helpCapture.get()}) {
        if (capture) {
            capture->SetPixels({});
            capture->dirty = false;
        }
    }
}

void SetBackdropHelpTextRedraw(void (*redraw)())
{
    helpTextRedraw = redraw;
}

void ReleaseBlurredBackdrop()
{
    GraphicsContext* context = Graphics();
    if (!context || context->backdropPopupCount == 0)
        return;
    // The last popup took the blur with it: the saved screen that it queued covers the backdrop.
    if (--context->backdropPopupCount == 0 && Screen().backdrop)
        Screen().backdrop->SetPixels({});
}

void SetHelpPanelEnabled(bool enabled)
{
    Screen().helpPanelEnabled = enabled;
}

bool HelpPanelEnabled()
{
    return Screen().helpPanelEnabled;
}
