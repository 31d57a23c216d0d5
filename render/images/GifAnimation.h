// Animated GIFs on the POST screen. Converting a GIF composes its first two frames and keeps what it takes to go on;
// StartGifAnimation then lets a one-shot timer draw each further frame after its delay, from the first again after
// the last, until the logo screen goes.
#pragma once

#include <memory>

#include "core/support/Event.h"
#include "core/support/Scoped.h"
#include "render/images/BltImage.h"
#include "render/images/GifDecoder.h"

class GifAnimation;

// What an animation needs of the POST screen that shows it.
class AnimationScreen {
public:
    // While the logo screen is up (the boot has not gone on to setup, a menu or a boot), frames go on.
    virtual bool ShowsLogo() = 0;
    // Whether the user has asked for setup already.
    virtual bool SetupRequested() = 0;
    // Draws the rectangle `changed` of the animation's canvas, at the canvas's place on the screen: the place that
    // the first draw of the whole image gave it for the animation's placement and offsets.
    virtual void DrawFrame(const GifAnimation& animation, const FrameRect& changed) = 0;
    // Blanks the logo screen; the animations have been stopped by then.
    virtual void ClearLogoScreen() = 0;

protected:
    ~AnimationScreen() = default;
};

class GifAnimation : Pinned {
public:
    struct Placement {
        u32 code;  // Where on the screen, as the POST screen's placement codes say.
        usize x;
        usize y;
    };

    GifAnimation(AnimationScreen& screen, Placement placement, Buffer gif, PoolArray<BltPixel> pixels,
                 std::unique_ptr<GifDecoder> decoder, usize firstFrame, u32 delay);

    const Placement& Where() const { return placement_; }
    const BltImage& Canvas() const { return canvas_; }
    // The delay in milliseconds before the next frame; 0 after the last.
    u32 Delay() const { return delay_; }
    bool Running() const { return static_cast<bool>(timer_); }

    // Draws the next frames onto the canvas, up to the next one that has a delay.
    EFI_STATUS AdvanceFrame();

private:
    friend bool StartGifAnimation(AnimationScreen&, GifAnimation::Placement, BltImage&, Buffer&);

    EFI_STATUS Start();
    void Tick();
    void Arm();

    AnimationScreen& screen_;
    Placement placement_;
    Buffer gif_;
    BltImage canvas_;
    std::unique_ptr<GifDecoder> decoder_;
    usize firstFrame_;
    u32 delay_;
    FrameRect changed_;
    Event timer_;
};

// Decodes a GIF onto a canvas of its logical screen's size. `delay` is that of the first frame, 0 for a still image;
// an animated one comes back with its first two frames composed. EFI_UNSUPPORTED for a malformed or cut file.
EFI_STATUS ConvertGifToBlt(Bytes gif, BltImage& image, u32& delay);

// Sets the GIF converted last running, when it has more frames to show. The animation then owns the image and the
// file, which must be the ones of that conversion, and this returns true; otherwise both stay with the caller. When
// the user has asked for setup already, the logo screen is cleared instead.
bool StartGifAnimation(AnimationScreen& screen, GifAnimation::Placement placement, BltImage& image, Buffer& gif);

// Stops and frees every animation.
void StopGifAnimations();
// Drops what an earlier load of the driver left running: its timers and memory were that load's firmware's.
void ForgetGifAnimations();

usize RunningGifAnimationCount();
