// The push button of every graphical screen: the header's tabs and back arrow, the clock and language buttons, the
// scroll bar's arrows, and the buttons of dialogs, message boxes and tool pages. It owns one layer the size of the
// button and paints into it either a styled box with an optional content image and a one-line label, or one of up to
// three full-size state images. A click, a pointer click or Enter reaches its owner through the press callback.
#pragma once

#include <array>
#include <functional>
#include <memory>

#include "Flags.h"
#include "render/BoxStyle.h"
#include "render/Layer.h"
#include "ui/ControlBase.h"

// State bits; SetState sets them, and the pointer sets and clears Highlighted.
enum class ButtonState : u32 {
    None = 0,
    Highlighted = 0x1,  // The pointer is over the button, or its owner marks it as the current one.
    Selected = 0x2,     // The third look, e.g. the current tab.
    Disabled = 0x4,     // Ignores every action and is drawn blurred.
    BlurBox = 0x20000,  // The box is blurred before the label and image go onto it.
    All = 0xFFFFFFFF,
};
FLAG_ENUM(ButtonState);

// A style word: the low 16 bits are the box's BoxStyle; the bits above place the content image and the label.
enum class ButtonStyle : u32 {
    None = 0,
    ImageLeft = 1u << 20,
    ImageRight = 1u << 21,
    ImageOverText = 1u << 22,  // Image above the text, both at the bottom.
    TextOverImage = 1u << 23,
    ImageCentred = 1u << 24,
    TextAtOrigin = 1u << 26,   // The label at (textX, textY).
    Normal = 0x01008200,       // Rounded outline, gradient fill, content centred.
    Highlighted = 0x0100A200,  // The same with the inner outline.
};
FLAG_ENUM(ButtonStyle);

constexpr BoxStyle BoxStyleOf(ButtonStyle style)
{
    return static_cast<BoxStyle>(u32(style) & 0xFFFF);
}

// What SetImage gives the button.
enum class ButtonImageMode : u16 {
    Content = 0,      // A caller's image over the box, which stays the caller's.
    ContentFile = 1,  // An image file over the box.
    OneState = 2,     // Full-size state images: the button takes their size.
    TwoStates = 3,    // Normal and highlighted.
    ThreeStates = 4,  // Normal, highlighted and selected.
    DownArrow = 5,    // Glyphs that the button draws itself in its glyph colour.
    UpArrow = 6,
    LeftArrow = 7,
    RightArrow = 8,
    Cross = 9,
    BackArrow = 10,         // Two state images shared through the graphics context; becomes TwoStates.
    TwoStatesSized = 11,    // The owner fills the state images itself; becomes TwoStates.
    ThreeStatesSized = 12,  // Likewise; becomes ThreeStates.
};

// An image drawn over a button's box; pixels of the key colour are transparent.
struct ButtonImage {
    PixelImage pixels;
    bool hasAlpha = false;

    i32 Width() const { return pixels.Width(); }
    i32 Height() const { return pixels.Height(); }
};

class ButtonControl : public ControlBase {
public:
    // Called with the action that pressed the button; the owner decides what a press does.
    using PressCallback = std::function<void(ButtonControl& button, ActionObject& action)>;

    ButtonControl() = default;
    ~ButtonControl() override;

    // Creates the layer and takes the default colours and the screen's font size.
    EFI_STATUS Initialize(const SetupControlRecord* record) override;
    EFI_STATUS Draw() override;
    EFI_STATUS HandleAction(ActionObject& action) override;
    EFI_STATUS SetPosition(u16 x, u16 y) override;
    EFI_STATUS SetDimensions(u16 width, u16 height) override;

    void SetCallback(PressCallback callback) { press_ = std::move(callback); }
    // The style words of the normal, highlighted and selected look; a drawn button keeps its pixels until another
    // change.
    void SetTextColors(ButtonStyle normal, ButtonStyle highlighted, ButtonStyle selected);
    // Modes 1-4 and 10: image files by GUID, one for mode 1 and 2, two for 3 and 10, three for 4. A file that cannot
    // be read leaves an empty image; only an own image record that cannot be allocated fails.
    EFI_STATUS SetImage(ButtonImageMode mode, std::span<const Guid> files);
    // Mode 0: the caller's image, which must outlive the button or its next image.
    EFI_STATUS SetImage(const ButtonImage& image);
    // Modes 5-9: the glyph, drawn now in the glyph colour.
    EFI_STATUS SetImage(ButtonImageMode glyph);
    // Modes 11 and 12: state images of this size that the owner fills through StateImage().
    EFI_STATUS SetImage(ButtonImageMode mode, u16 width, u16 height);
    // The label is not copied: it must stay alive until the button is destroyed or given another one.
    void SetText(const char16_t* text);
    // state = (state & keep) | set.
    void SetState(ButtonState keep, ButtonState set);
    void SetFillColors(u32 outline, u32 innerOutline, u32 glyph, u32 disabledFill, u32 highlightFill, u32 selectedFill,
                       u32 normalFill, u32 textColour, u32 highlightTextColour);

    ButtonState State() const { return state_; }
    bool Has(ButtonState bit) const { return (state_ & bit) != ButtonState::None; }
    ButtonImageMode ImageMode() const { return imageMode_; }
    const char16_t* Text() const { return text_; }
    PixelImage& StateImage(usize index) { return stateImages_[index]; }
    Layer* GetLayer() { return layer_.get(); }

    // Free for the owner; the page header keeps each tab button's index here.
    u32 tag = 0;
    // The label's origin inside the button, used with ButtonStyle::TextAtOrigin.
    u16 textX = 0;
    u16 textY = 0;
    u16 fontWidth = 0;
    u16 fontHeight = 0;
    // Cleared at the start of every HandleAction; a press callback may set it, so that the owner can tell afterwards
    // which of its buttons fired.
    bool pressedMark = false;

private:
    bool LooksHighlighted() const { return Has(ButtonState::Highlighted) || focus; }
    bool HasStateImages() const;
    EFI_STATUS Press(ActionObject& action);
    void PaintBox();
    void PlaceContent(Surface pixels, ButtonStyle style);

    PressCallback press_;
    const char16_t* text_ = nullptr;
    const ButtonImage* image_ = nullptr;
    std::unique_ptr<ButtonImage> ownImage_;
    std::array<PixelImage, 3> stateImages_;
    ButtonImageMode imageMode_ = ButtonImageMode::Content;
    ButtonState state_ = ButtonState::None;
    std::array<ButtonStyle, 3> styles_{ButtonStyle::Normal, ButtonStyle::Highlighted, ButtonStyle::Normal};
    std::unique_ptr<Layer> layer_;

    u32 outlineColour_ = 0x3F3F3F;
    u32 innerOutlineColour_ = 0xB2EFFF;
    u32 glyphColour_ = 0x3F3F3F;
    u32 textColour_ = 0xC8C8C8;
    u32 highlightTextColour_ = 0xF0F0F0;
    u32 disabledFill_ = 0x260003;
    u32 highlightFill_ = 0x015267;
    u32 selectedFill_ = 0x490004;
    u32 normalFill_ = 0x2A2A2A;
};

// Create, Initialize without a record, the callback, the position, and the label when there is one. The caller sets
// the size (SetDimensions or an image mode) before the first Draw.
Result<std::unique_ptr<ButtonControl>> CreateButton(ButtonControl::PressCallback callback, u16 x, u16 y,
                                                    const char16_t* label = nullptr);
