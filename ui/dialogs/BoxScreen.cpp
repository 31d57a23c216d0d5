#include "ui/dialogs/BoxScreen.h"

#include "render/GraphicsContext.h"
#include "render/layout/LayoutTable.h"
#include "render/text/Fonts.h"

namespace {

void UseLayoutFonts(GraphicsContext& context)
{
    SelectLayoutTable(context);
    if (context.layout) {
        context.fontWidth = context.layout->baseFontWidth;
        context.fontHeight = context.layout->baseFontHeight;
    }
    context.lineHeight = u16(context.fontHeight + 6);
}

EfiGraphicsOutputBltPixel* BltPixels(PixelImage& image)
{
    return reinterpret_cast<EfiGraphicsOutputBltPixel*>(image.Pixels().data());
}

}  // namespace

BoxScreen::BoxScreen()
{
    status_ = Open();
}

EFI_STATUS BoxScreen::Open()
{
    if (GraphicsContext* context = Graphics()) {
        if (!context->layout) {
            // The boot picker's screen has no layout of its own; it gets one while the box stands.
            lent_ = context;
            UseLayoutFonts(*context);
        }
        if (!Fonts())
            static_cast<void>(LoadFonts());
        return context->layout ? EFI_SUCCESS : EFI_UNSUPPORTED;
    }
    EfiGraphicsOutputProtocol* display = FindScreenDisplay();
    if (!display || !display->mode || !display->mode->info)
        return EFI_NOT_READY;
    const EfiGraphicsOutputModeInformation& mode = *display->mode->info;
    display_ = TRY(PixelImage::Allocate(i32(mode.horizontalResolution), i32(mode.verticalResolution), 0));
    TRY(display->Blt(display, BltPixels(display_), BltOperation::VideoToBltBuffer, 0, 0, 0, 0, usize(display_.Width()),
                     usize(display_.Height()), 0));
    TRY(CreateGraphicsContext(*display, GraphicsContext::Shape::AtLeast1024x768));
    GraphicsContext& context = *Graphics();
    opened_ = &context;
    UseLayoutFonts(context);
    // Without fonts the box shows no text, and its keys still work.
    static_cast<void>(LoadFonts());
    // The compositor starts from what the display shows, so that the box stands over it.
    PutBufferRect(display_.View(), context.screenCopy.View(), 0, 0);
    PutBufferRect(display_.View(), context.backBuffer.View(), 0, 0);
    return EFI_SUCCESS;
}

BoxScreen::~BoxScreen()
{
    if (lent_ && Graphics() == lent_)
        lent_->layout = nullptr;
    if (!opened_ || Graphics() != opened_)
        return;
    FreeGraphicsContext();
    FreeFonts();
    if (EfiGraphicsOutputProtocol* display = FindScreenDisplay(); display && !display_.Empty())
        display->Blt(display, BltPixels(display_), BltOperation::BufferToVideo, 0, 0, 0, 0, usize(display_.Width()),
                     usize(display_.Height()), 0);
}
