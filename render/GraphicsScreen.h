// Opening and closing the graphical setup screen, and the fixed layers that every page of it stands on: the theme's
// background, the strip along the bottom, the snapshots behind the control list and the help panel, and the blurred
// backdrop behind popups. The setup loop, the boot menu and the board maker's tools open and close it; each opening
// creates the graphics context anew.
#pragma once

#include "render/GraphicsContext.h"

// Signalled when the graphical screen has opened, for the board maker's drivers that draw on it.
constexpr Guid GraphicsSetupEventGuid = "48A2C01F-2C5D-49F0-948E-065DF7A66737"_guid;

// Resets the text console, creates the context, picks the layout of the resolution, shows the background and loads
// the fonts. A screen that cannot be opened leaves no context and says why; opening an open screen does nothing.
EFI_STATUS OpenGraphicsScreen();
// Releases what the opening and the screens built; closing a closed screen does nothing.
void CloseGraphicsScreen();
// At a new load of the image: the layers and handlers of a screen that an earlier load left open are dropped with
// that load's memory, not freed.
void ForgetGraphicsScreen();
// The screens' parts that keep layers and images of the open screen beyond a draw (the page header) register what
// releases them; closing the screen runs each before the context goes. Registering one twice keeps one.
void AtGraphicsScreenClose(void (*release)());

// The font size of the platform language, from the layout's list of languages; without a row for it the sizes stay.
void ApplyPlatformLang();

// Each creates its layer at the first call and only sets it dirty at later ones.
EFI_STATUS ShowBackgroundLayer();
// Whether `layer` is the background that ShowBackgroundLayer made, whose picture PaintBackgroundAgain can make anew.
bool IsScreenBackground(const Layer* layer);
// The background's picture made anew from the theme, for a screen that showed a picture of its own in the layer and
// let the first one go rather than keep a screen's worth of pixels. A picture that cannot be read leaves it dark.
void PaintBackgroundAgain();
EFI_STATUS ShowBottomStripLayer();
// For the control-list frame: at its first flush a layer photographs the background under the frame, and later
// calls repaint that snapshot over whatever the frame drew since.
EFI_STATUS ShowMainFrameBackground(const Rect& frame);
// For the help frame: the help panel image over a snapshot of the background under it, and the panel's title.
EFI_STATUS ShowHelpFrameBackground();
// A screen that covers the frames (the easy page) lets their snapshots go, a screen's worth of pixels between
// them; the next ShowMainFrameBackground and ShowHelpFrameBackground take them again, as at their first call.
void ReleaseFrameSnapshots();
// The help panel's title, in white, in the box that the layout gives it.
EFI_STATUS DrawHelpTitle(u16 fontWidth, u16 fontHeight);

// Blurs what the screen shows behind the first of nested popups, and hands back a layer that puts the screen back when
// queued (it frees itself after that flush): null for the popups inside it, which only count. The window that asked
// calls ReleaseBlurredBackdrop when it goes.
std::unique_ptr<Layer> ShowBlurredBackdrop();
void ReleaseBlurredBackdrop();
// The pages' help frame registers what draws its focused control's help text again as a layer; the blurred backdrop
// calls it after the help panel, with the help hint and the title, so that the help stays sharp behind a popup.
void SetBackdropHelpTextRedraw(void (*redraw)());
// The board tools hide the setup help panel from the backdrops over their own full-screen pages.
void SetHelpPanelEnabled(bool enabled);
bool HelpPanelEnabled();

// Draws an image of the firmware volumes into the background's pixels at (x, y), blending an image with alpha;
// nothing when it cannot be read.
void DrawImageOntoBackground(const Guid& image, i32 x, i32 y);
