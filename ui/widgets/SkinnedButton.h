// The board maker's panel and button: a rectangle painted from up to three state images (normal, highlighted,
// pressed) that it renders once from its owner's colours, each a flat styled box, a gradient box or a two-band
// button face. It can lay its text over the image, with a drop shadow, blend the image translucently over what lay
// under it on the screen, and show a label tag, a bubble at a fixed place of the screen that repeats the text. The
// pointer highlights it, a click or Enter fires it. The drop-down list, and the panels and tiles of easy mode and the
// tools, derive from it and read and write its fields directly.
#pragma once

#include <array>
#include <functional>
#include <memory>

#include "Flags.h"
#include "core/support/Strings.h"
#include "render/Layer.h"
#include "ui/ControlBase.h"

// Owners set these after Initialize, which leaves FlatBoxes alone.
enum class SkinStyle : u32 {
    None = 0,
    Text = 0x0001,
    TextShadow = 0x0002,  // The text with a shadow in shadowColour.
    // The box of the state images: filled, with an outline (and with Outlined | InnerOutlined a second one inside
    // it); or a horizontal or vertical gradient over the whole box; or solid in the outline colour.
    Outlined = 0x0010,
    InnerOutlined = 0x0020,
    FlatBoxes = 0x0040,  // Styled boxes; without it the gradient kind applies.
    HorizontalGradient = 0x0100,
    VerticalGradient = 0x0200,
    Translucent = 0x0400,  // The image is blended over the saved screen with `alpha`; a move repaints.
    Solid = 0x0800,
    LabelTag = 0x1000,
};
FLAG_ENUM(SkinStyle);

// The first matching bit of each axis decides, in this order; without one the text starts at the edge.
enum class SkinTextAlign : u32 {
    None = 0,
    CentreX = 0x01,
    Right = 0x02,
    AtTextX = 0x04,
    Bottom = 0x10,
    CentreY = 0x20,
    AtTextY = 0x40,
};
FLAG_ENUM(SkinTextAlign);

enum class SkinState : u32 {
    None = 0,
    Highlighted = 0x1,  // The pointer is over it.
    Pressed = 0x2,
    Disabled = 0x4,  // Handles nothing.
    All = 0xFFFFFFFF,
};
FLAG_ENUM(SkinState);

// How a state image is painted without SkinStyle::FlatBoxes.
enum class SkinGradient : u16 {
    None = 0,
    Box = 1,      // A gradient box from fill to gradientMiddle.
    TwoBand = 2,  // Upper band fill to gradientMiddle, lower band gradientMiddle to gradientEnd.
};

// The colours of one state, 0x00RRGGBB.
struct SkinColours {
    u32 outline = 0;
    u32 innerOutline = 0;
    u32 fill = 0;  // The gradient's start.
    u32 gradientMiddle = 0;
    u32 gradientEnd = 0;
    u32 text = 0;
};
// Normal, highlighted, pressed.
using SkinColourSet = std::array<SkinColours, 3>;

class SkinnedButton : public ControlBase {
public:
    // Called with the action that fired the button.
    using PressCallback = std::function<void(SkinnedButton& button, ActionObject& action)>;

    // EFI_OUT_OF_RESOURCES when the pool has no room for it.
    static Result<std::unique_ptr<SkinnedButton>> Create();
    SkinnedButton() = default;
    // Puts back the screen under the tag and under the button.
    ~SkinnedButton() override;

    // Owners pass no record. Style becomes FlatBoxes and the tag takes the layout's place and size.
    EFI_STATUS Initialize(const SetupControlRecord* record) override;
    // Repaints only when the drawn flag is clear, but marks the layer dirty every time.
    EFI_STATUS Draw() override;
    EFI_STATUS HandleAction(ActionObject& action) override;
    // Moves the layer with it; a translucent button repaints at its new place.
    EFI_STATUS SetPosition(u16 newX, u16 newY) override;

    void SetCallback(PressCallback callback) { press_ = std::move(callback); }
    // state = (state & keep) | set; a change repaints.
    virtual EFI_STATUS SetState(SkinState keep, SkinState set);
    virtual void SetText(String newText);
    virtual void SetTextPosition(u16 newX, u16 newY);
    virtual void SetFontSize(u16 newWidth, u16 newHeight);
    // Also makes the shadow black.
    virtual void SetColors(const SkinColourSet& colours);
    // Renders the state images that the count needs (1, 2 or 3) at the button's current size. An image whose buffer
    // cannot be had stays empty, and Draw leaves the layer as it is for it. An image whose rows are all alike (a flat
    // box, a horizontal gradient) is kept as its first row, which Draw repeats: a full-screen panel of one colour
    // holds a row of pixels, not a screen of them.
    virtual EFI_STATUS SetImageMode(u16 count, SkinGradient kind);
    // An image of the owner's in place of a rendered one, at the button's size; the next Draw shows it.
    void SetStateImage(usize index, PixelImage image);

    SkinState State() const { return state_; }
    bool Has(SkinState bit) const { return (state_ & bit) != SkinState::None; }
    const String& Text() const { return text_; }
    Layer* GetLayer() { return layer_.get(); }
    Layer* TagLayer() { return tagLayer_.get(); }
    const PixelImage& StateImage(usize index) const { return images_[index]; }

    SkinStyle style = SkinStyle::None;
    SkinTextAlign textAlign = SkinTextAlign::None;
    SkinColourSet colours{};
    u32 shadowColour = 0;
    u16 fontWidth = 0;
    u16 fontHeight = 0;
    u16 textX = 0;
    u16 textY = 0;
    u16 imageCount = 0;
    SkinGradient gradient = SkinGradient::None;
    u16 alpha = 255;  // With SkinStyle::Translucent, 0..255.
    u16 tagX = 0;
    u16 tagY = 0;
    u16 tagMinimumWidth = 0;
    u16 tagHeight = 0;
    // Runs at the start of every repaint, so that owners and derived classes can bring their fields up to date.
    std::function<void(SkinnedButton& button)> preDrawHook;
    // Cleared at the start of every HandleAction; owners' callbacks set it to tell which button fired.
    bool clicked = false;

protected:
    bool Has(SkinStyle bit) const { return (style & bit) != SkinStyle::None; }
    bool LooksHighlighted() const { return Has(SkinState::Highlighted) || focus; }
    // The colour group of the text in the current state.
    const SkinColours& CurrentColours() const;
    // Fires the button: EFI_UNSUPPORTED without a callback.
    EFI_STATUS Fire(ActionObject& action);
    // What a translucent button blends its image over: the screen under it, copied when it was first drawn. A
    // derived button that blends over a picture of its own (KeepsScreenUnder false) paints that here instead.
    virtual void PaintUnderneath(Surface pixels) const;
    virtual bool KeepsScreenUnder() const { return true; }

    std::unique_ptr<Layer> background_;  // The screen under the button, put back by the destructor.
    std::unique_ptr<Layer> layer_;

private:
    EFI_STATUS CreateOwnLayer();
    void PaintText(Surface pixels);
    void ShowTag();

    String text_;
    std::unique_ptr<Layer> tagLayer_;
    std::unique_ptr<Layer> tagBackground_;
    std::array<PixelImage, 3> images_;
    // Not 0: the image is one row that stands for this many alike rows.
    std::array<i32, 3> repeatedRows_{};
    SkinState state_ = SkinState::None;
    PressCallback press_;
};
