// The percentage bar of the progress message boxes: a horizontal bar in a layer of its own, filled from the left in
// proportion to done / total under a soft vertical sheen, with the percentage centred on it. The owner sets the two
// numbers and draws; the bar repaints only when they changed.
#pragma once

#include <memory>

#include "render/Layer.h"
#include "ui/ControlBase.h"

class ProgressBarControl : public ControlBase {
public:
    ProgressBarControl() = default;
    ~ProgressBarControl() override;

    // Creates the layer and takes a font two pixels smaller than the screen's.
    EFI_STATUS Initialize(const SetupControlRecord* record) override;
    // EFI_SUCCESS after a repaint or when the bar only shows again; EFI_ABORTED when it was to repaint and the
    // numbers equal those of the last repaint.
    EFI_STATUS Draw() override;
    EFI_STATUS SetFocus(bool) override { return EFI_UNSUPPORTED; }
    EFI_STATUS SetPosition(u16 x, u16 y) override;
    EFI_STATUS SetDimensions(u16 width, u16 height) override;
    EFI_STATUS SetAttributes(u8, u8) override { return EFI_UNSUPPORTED; }

    // Done is held to total. The same two numbers again change nothing.
    EFI_STATUS SetProgress(u32 total, u32 done);

    u32 Total() const { return total_; }
    u32 Done() const { return done_; }
    Layer* GetLayer() { return layer_.get(); }

    u16 fontWidth = 0;
    u16 fontHeight = 0;

private:
    void Paint();

    std::unique_ptr<Layer> layer_;
    u32 total_ = 0;
    u32 done_ = 0;
    u32 drawnTotal_ = 0;
    u32 drawnDone_ = 0;
    bool painted_ = false;
};
