#include "ui/widgets/ProgressBar.h"

#include "core/support/Format.h"
#include "render/GraphicsContext.h"
#include "render/text/TextRendering.h"

namespace {

constexpr u32 FilledColour = 0x14778A;
constexpr u32 EmptyColour = 0x343434;
constexpr u32 SheenColour = 0xAAAAAA;
constexpr u32 TextColour = 0xF5F5F5;

// The sheen grows towards the bottom in ten bands; the top band has none.
u32 SheenAlpha(i32 row, i32 band)
{
    constexpr std::array<u32, 9> Alphas = {150, 130, 120, 90, 70, 50, 30, 10, 5};
    for (i32 k = 0; k < i32(Alphas.size()); ++k) {
        if (row > (9 - k) * band)
            return Alphas[usize(k)];
    }
    return 0;
}

}  // namespace

ProgressBarControl::~ProgressBarControl() = default;

EFI_STATUS ProgressBarControl::Initialize(const SetupControlRecord* record)
{
    TRY(ControlBase::Initialize(record));
    TRY(CreateLayer(layer_));
    if (const GraphicsContext* context = Graphics()) {
        fontWidth = u16(std::max(context->fontWidth, u16(3)) - 2);
        fontHeight = u16(std::max(context->fontHeight, u16(3)) - 2);
    }
    return EFI_SUCCESS;
}

EFI_STATUS ProgressBarControl::SetPosition(u16 newX, u16 newY)
{
    if (layer_) {
        layer_->x = newX;
        layer_->y = newY;
    }
    return ControlBase::SetPosition(newX, newY);
}

EFI_STATUS ProgressBarControl::SetDimensions(u16 newWidth, u16 newHeight)
{
    return ControlBase::SetDimensions(newWidth, newHeight);
}

EFI_STATUS ProgressBarControl::SetProgress(u32 total, u32 done)
{
    done = std::min(done, total);
    if (total == total_ && done == done_)
        return EFI_SUCCESS;
    total_ = total;
    done_ = done;
    drawn = false;
    return EFI_SUCCESS;
}

EFI_STATUS ProgressBarControl::Draw()
{
    if (!layer_)
        return EFI_NOT_READY;
    if (layer_->Width() != width || layer_->Height() != height) {
        layer_->SetPixels(TRY(PixelImage::Allocate(width, height)));
        layer_->callback = LayerCallback::ClearDirtyAfterBlit;
        QueueLayer(*layer_);
        painted_ = false;
    }
    if (drawn) {
        layer_->dirty = true;
        return EFI_SUCCESS;
    }
    drawn = true;
    // A bar that was never painted is painted whatever its numbers, so that it does not stay transparent.
    if (painted_ && total_ == drawnTotal_ && done_ == drawnDone_)
        return EFI_ABORTED;
    drawnTotal_ = total_;
    drawnDone_ = done_;
    Paint();
    painted_ = true;
    layer_->dirty = true;
    return EFI_SUCCESS;
}

void ProgressBarControl::Paint()
{
    Surface pixels = layer_->Pixels();
    const i32 w = pixels.width;
    const i32 h = pixels.height;
    // Without a total there is nothing done yet.
    const u64 filled = total_ == 0 ? 0 : u64{done_} * u64(w) / total_;
    const i32 band = h / 10;
    for (i32 row = 0; row < h; ++row) {
        const u32 alpha = SheenAlpha(row, band);
        const u32 lit = alpha == 0 ? FilledColour : AlphaBlendPixel(SheenColour, FilledColour, alpha);
        u32* line = pixels.Row(row);
        for (i32 column = 0; column < w; ++column)
            PaintPixel(line[column], u64(column) < filled ? lit : EmptyColour);
    }
    const u64 percent = total_ == 0 ? 0 : u64{done_} * 100 / total_;
    const String text = FormatString(8, u"%ld%%", percent);
    Result<TextImage> image = RenderStringImage(text, fontWidth, fontHeight, KeyColour, TextColour);
    if (image)
        BlendBufferRect(image->pixels.View(), true, pixels, (w - image->Width()) / 2, (h - image->Height()) / 2);
}
