// The screen under a box that is shown while no graphical screen is open, as during POST: for the length of a scope
// it opens one over what the display shows, so that the box looks as it does in setup, and afterwards closes it and
// puts back what the display showed. A screen that someone else opened, setup's above all, is left as it is.
#pragma once

#include "core/support/Scoped.h"
#include "render/Pixels.h"

class GraphicsContext;
struct LayoutTable;

class [[nodiscard]] BoxScreen : Pinned {
public:
    BoxScreen();
    ~BoxScreen();

    // EFI_SUCCESS when a screen with a layout stands; else why none could be opened.
    EFI_STATUS Status() const { return status_; }

private:
    EFI_STATUS Open();

    EFI_STATUS status_ = EFI_SUCCESS;
    GraphicsContext* opened_ = nullptr;  // The screen that this scope opened and closes.
    GraphicsContext* lent_ = nullptr;    // A screen without a layout, which gets one for the box.
    PixelImage display_;                 // What the display showed before.
};
