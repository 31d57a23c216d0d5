// The popup window of the graphical screens: a rectangle in a layer of its own, with a body of blurred and tinted
// screen content, an optional solid panel inside it, an outline with a soft shadow, a title and a close button, over
// a blurred copy of the whole screen when it is the first of nested popups. It keeps what lay under it and puts that
// back when it goes. List boxes, message boxes, the date and time dialog and the password entry derive from it and
// draw their content over what its Draw paints.
#pragma once

#include <memory>

#include "Flags.h"
#include "core/support/Strings.h"
#include "render/Layer.h"
#include "ui/ControlBase.h"
#include "ui/widgets/Button.h"

enum class WindowStyle : u32 {
    None = 0,
    Glass = 0x01,         // The body is the screen under the window, blurred.
    Title = 0x02,         // With Glass.
    CloseButton = 0x08,   // With Glass.
    CloseAtPoint = 0x10,  // The close button stands at (closeX, closeY), not in the top-right corner.
    Tint = 0x20,          // The body is tinted in the tint colour.
    Panel = 0x40,         // A solid panel inside the body.
    Margins = 0x80,       // Outer margins with an outline and a shadow.
    Backdrop = 0x100,     // The whole screen is blurred behind the window.
    Default = Glass | Title | CloseButton | Tint | Panel | Margins | Backdrop,
};
FLAG_ENUM(WindowStyle);

class WindowBase : public ControlBase {
public:
    WindowBase() = default;
    // Puts back what the window covered.
    ~WindowBase() override;

    // The colours of the current mode, the default style and the title's font size.
    EFI_STATUS Initialize(const SetupControlRecord* record) override;
    // The first draw paints the window; later ones only queue its layer again, so that a change of size, colours or
    // title after it is not painted.
    EFI_STATUS Draw() override;
    // Only the close button's: EFI_ABORTED when it closed the window, EFI_UNSUPPORTED without it.
    EFI_STATUS HandleAction(ActionObject& action) override;
    EFI_STATUS SetFocus(bool) override { return EFI_SUCCESS; }
    virtual EFI_STATUS SetStyle(WindowStyle newStyle);

    // Where the window's layer lies: its rectangle, with the margins around it under WindowStyle::Margins.
    Rect LayerRect() const;
    // Puts the screen under the window back and drops the window's layer; the next Draw paints it anew. Harmless
    // when the window is not shown.
    void Hide();
    bool Shown() const { return layer_ != nullptr; }

    String title;
    u32 tintColour = 0;
    u32 borderColour = 0;
    u32 panelColour = 0;
    u32 titleColour = 0;
    u16 titleFontWidth = 0;
    u16 titleFontHeight = 0;
    u16 closeX = 0;
    u16 closeY = 0;
    WindowStyle style = WindowStyle::None;

protected:
    bool Has(WindowStyle bit) const { return (style & bit) != WindowStyle::None; }
    Layer* WindowLayer() { return layer_.get(); }

private:
    EFI_STATUS Paint();
    void PaintGlassBody(Surface pixels);
    void PaintTitle(Layer& layer);
    EFI_STATUS DrawCloseButton();

    std::unique_ptr<Layer> saved_;  // The screen under the window, or the whole screen before the backdrop.
    bool countsBackdrop_ = false;   // The window took part in the blurred backdrop's count.
    std::unique_ptr<Layer> layer_;
    std::unique_ptr<ButtonControl> closeButton_;
    bool closed_ = false;
};
