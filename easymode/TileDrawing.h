// The drawing pieces that the easy-mode tiles (and the board tools' pages over the easy page) share: the two-tone
// separator line, text and icons painted into a panel's pixels, the one-flush overlay layer, and the pre-composed
// and gradient-skinned images of the buttons drawn over the page.
#pragma once

#include <array>

#include "core/support/Strings.h"
#include "easymode/EasyPageLayout.h"
#include "render/Layer.h"
#include "ui/widgets/Button.h"

// The copper of the tiles' titles and labels.
inline constexpr u32 CopperText = 0x9E724E;
// The separators under the tiles' titles: a grey line over a black one.
inline constexpr std::array<u32, 2> TitleSeparatorColours{0xBE656565, 0xFF000000};
// Where a tile's panel icon stands, and how far the line under its title stays from the tile's sides.
inline constexpr i32 PanelIconX = 6;
inline constexpr i32 PanelIconY = 2;
inline constexpr i32 TitleLineInset = 3;

// A line two pixels high: row y in colours[0], row y + 1 in colours[1], whole pixels.
void DrawTwoToneLine(Surface pixels, i32 x, i32 y, i32 width, const std::array<u32, 2>& colours);
// One line of text blended into the pixels by its glyphs' coverage.
void DrawTextInto(Surface pixels, i32 x, i32 y, StringView text, FontSize font, u32 colour);
// An image file painted into the pixels at (x, y), blended by its alpha when it has one.
void DrawImageInto(Surface pixels, i32 x, i32 y, const Guid& image);

// A layer queued on top: with pixels of width x height (transparent) when both are non-zero, for the caller to draw
// into. EFI_UNSUPPORTED when the pixels cannot be had.
EFI_STATUS CreateOverlayLayer(std::unique_ptr<Layer>& layer, LayerCallback callback, i32 x, i32 y, u16 width,
                              u16 height);

// A button's normal and focused images: each theme image blended over the page's background under the button.
// Returns the images' size; a file that cannot be read leaves its image empty.
FontSize ComposeButtonImages(ButtonControl& button, const Guid& normal, const Guid& focused);

// The gradient skin of the easy mode's buttons, over `background` (the button's size) at `transparency` percent;
// without a background, or at 0 percent, opaque. A three-state button gets its third look too.
void ApplyEasyButtonSkin(ButtonControl& button, const PixelImage* background, u16 transparency);
// Gradient bars (from pair[0] to pair[1]) painted into the button's normal and focused images at (x, y); nothing
// when they do not fit.
void DrawButtonColourBars(ButtonControl& button, i32 x, i32 y, i32 width, i32 height, i32 gradientStart,
                          const std::array<u32, 2>& normalPair, const std::array<u32, 2>& focusedPair);
