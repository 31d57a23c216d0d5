// The frame of the board maker's full-size tool pages: a large panel at the layout's place below the page header,
// a horizontal gradient or a flat colour with a soft coloured glow along its top and bottom edges, a title with a
// drop shadow (and an embossed line under it), and a close button drawn as a framed cross whose click ends the
// owner's loop. The fan tuning page, the support request and the profile page derive from it and draw on top.
#pragma once

#include <memory>

#include "Flags.h"
#include "core/support/Strings.h"
#include "render/Layer.h"
#include "ui/widgets/Button.h"

enum class PopupWindowStyle : u32 {
    None = 0,
    Title = 0x01,
    CloseButton = 0x02,
    CloseAtPoint = 0x04,  // The close button at (closeX, closeY).
    TitleLine = 0x08,     // An embossed line under the title.
    Gradient = 0x10,      // The body runs from fillColour to gradientEndColour; otherwise it is flat.
    Default = Title | CloseButton | Gradient,
};
FLAG_ENUM(PopupWindowStyle);

class PopupWindow : public ControlBase {
public:
    static Result<std::unique_ptr<PopupWindow>> Create();
    // Counts in the screen's open popups, whose backdrop is blurred.
    PopupWindow();
    // Puts back the screen under the window.
    ~PopupWindow() override;

    // The layout's rectangle, the default style and colours, the title's place and font.
    EFI_STATUS Initialize(const SetupControlRecord* record) override;
    EFI_STATUS Draw() override;
    // Only the close button's: EFI_ABORTED when it was pressed; EFI_UNSUPPORTED without one.
    EFI_STATUS HandleAction(ActionObject& action) override;
    EFI_STATUS SetFocus(bool) override { return EFI_SUCCESS; }
    // The window always lies at the layout's place and has its size.
    EFI_STATUS SetPosition(u16, u16) override;
    EFI_STATUS SetDimensions(u16, u16) override;

    // The next Draw shows it.
    void SetTitle(String newTitle);
    void SetTitlePosition(u16 newX, u16 newY);
    void SetTitleFont(u16 newWidth, u16 newHeight);
    void SetWindowColors(u32 fill, u32 gradientEnd, u32 third);

    const String& Title() const { return title_; }
    Layer* WindowLayer() { return layer_.get(); }
    Layer* TitleLayer() { return titleLayer_.get(); }
    Layer* TitleLine() { return titleLine_.get(); }
    ButtonControl* CloseButton() { return closeButton_.get(); }

    PopupWindowStyle style = PopupWindowStyle::None;
    u32 fillColour = 0;
    u32 gradientEndColour = 0;
    u32 thirdColour = 0;
    u16 titleX = 0;
    u16 titleY = 0;
    u16 titleFontWidth = 0;
    u16 titleFontHeight = 0;
    u16 closeX = 0;
    u16 closeY = 0;
    bool closed = false;

protected:
    bool Has(PopupWindowStyle bit) const { return (style & bit) != PopupWindowStyle::None; }

private:
    EFI_STATUS BuildLayer();
    void DrawTitle();
    void DrawTitleLine();
    EFI_STATUS DrawCloseButton();

    String title_;
    bool titleBuilt_ = false;
    bool countedAsPopup_ = false;
    std::unique_ptr<Layer> background_;
    std::unique_ptr<Layer> layer_;
    std::unique_ptr<Layer> titleLayer_;
    std::unique_ptr<Layer> titleLine_;
    std::unique_ptr<ButtonControl> closeButton_;
};
