#include "render/images/GifAnimation.h"

#include <vector>

namespace {

// What the last conversion of an animated GIF leaves for StartGifAnimation.
struct PendingAnimation {
    std::unique_ptr<GifDecoder> decoder;
    const u8* data;
    usize size;
    const BltPixel* pixels;
    usize firstFrame;
    u32 delay;
};

struct Animations {
    std::unique_ptr<PendingAnimation> pending;
    // Only started animations are here, so that stopping them never frees an image that someone else still uses.
    std::vector<std::unique_ptr<GifAnimation>> running;
};

// The animations' timers notify at TPL_NOTIFY; the main flow holds them off while it changes this.
Animations& AllAnimations()
{
    static Animations animations;
    return animations;
}

}  // namespace

GifAnimation::GifAnimation(AnimationScreen& screen, Placement placement, Buffer gif, PoolArray<BltPixel> pixels,
                           std::unique_ptr<GifDecoder> decoder, usize firstFrame, u32 delay)
    : screen_(screen),
      placement_(placement),
      gif_(std::move(gif)),
      canvas_{decoder->Width(), decoder->Height(), {}, std::move(pixels)},
      decoder_(std::move(decoder)),
      firstFrame_(firstFrame),
      delay_(delay)
{
}

EFI_STATUS GifAnimation::AdvanceFrame()
{
    // Back at the start, the global colour table is the active one again.
    if (decoder_->Position() == firstFrame_)
        TRY(decoder_->ReadHeader(gif_));
    delay_ = TRY(decoder_->DecodeFrames(canvas_));
    changed_ = decoder_->Drawn();
    return EFI_SUCCESS;
}

EFI_STATUS GifAnimation::Start()
{
    timer_ = TRY(Event::CreateTimer([this] { Tick(); }, Tpl::Notify));
    return EFI_SUCCESS;
}

void GifAnimation::Arm()
{
    if (Failed(timer_.SetTimer(TimerType::Relative, Milliseconds(delay_))))
        timer_.Close();  // The image stays as it was drawn last.
}

void GifAnimation::Tick()
{
    if (!screen_.ShowsLogo()) {
        AnimationScreen& screen = screen_;
        StopGifAnimations();  // This animation too: nothing of it may be touched after this.
        screen.ClearLogoScreen();
        return;
    }
    if (Failed(AdvanceFrame())) {
        timer_.Close();
        return;
    }
    screen_.DrawFrame(*this, changed_);
    Arm();
    if (delay_ == 0)
        decoder_->Seek(firstFrame_);
}

EFI_STATUS ConvertGifToBlt(Bytes gif, BltImage& image, u32& delay)
{
    AllAnimations().pending.reset();
    auto decoder = TRY(TryMake<GifDecoder>());
    if (Failed(decoder->ReadHeader(gif)))
        return EFI_UNSUPPORTED;
    TRY(PrepareBltImage(image, decoder->Width(), decoder->Height()));
    const usize firstFrame = decoder->Position();
    const auto first = decoder->DecodeFrames(image);
    if (!first)
        return EFI_UNSUPPORTED;
    delay = *first;
    if (delay == 0)
        return EFI_SUCCESS;
    // The second frame is drawn over the first at once; a file that fails there is shown as far as it got.
    const auto second = decoder->DecodeFrames(image);
    if (!second)
        return EFI_SUCCESS;
    AllAnimations().pending = TRY(TryMake<PendingAnimation>(std::move(decoder), gif.data(), gif.size(),
                                                            image.Pixels().data(), firstFrame, *second));
    return EFI_SUCCESS;
}

bool StartGifAnimation(AnimationScreen& screen, GifAnimation::Placement placement, BltImage& image, Buffer& gif)
{
    Animations& animations = AllAnimations();
    std::unique_ptr<PendingAnimation> pending;
    {
        const RaisedTpl guard(Tpl::Notify);
        pending = std::move(animations.pending);
    }
    if (!pending || pending->delay == 0 || pending->data != gif.data() || pending->size != gif.size() ||
        image.owned.empty() || pending->pixels != image.owned.data())
        return false;
    auto animation = TryMake<GifAnimation>(screen, placement, std::move(gif), std::move(image.owned),
                                           std::move(pending->decoder), pending->firstFrame, pending->delay);
    if (!animation)
        return false;
    image = {};
    GifAnimation& started = **animation;
    const bool created = !Failed(started.Start());
    {
        const RaisedTpl guard(Tpl::Notify);
        animations.running.push_back(std::move(*animation));
    }
    if (created && screen.SetupRequested()) {
        StopGifAnimations();
        screen.ClearLogoScreen();
    } else if (created) {
        started.Arm();
    }
    return true;
}

void StopGifAnimations()
{
    const RaisedTpl guard(Tpl::Notify);
    AllAnimations().running.clear();
}

void ForgetGifAnimations()
{
    // Released, not destroyed: destroying would close the earlier firmware's events and free its pool.
    Animations& animations = AllAnimations();
    static_cast<void>(animations.pending.release());
    for (auto& animation : animations.running)
        static_cast<void>(animation.release());
    std::construct_at(&animations);
}

usize RunningGifAnimationCount()
{
    return AllAnimations().running.size();
}
