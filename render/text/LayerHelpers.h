// One call for each small drawing that a screen puts up as a one-shot layer (a styled box, a line, a separator bar, a
// row icon, an image named in a help text), for text in console colours or in the colours of a setup control, and
// for the cutting of texts into lines and colour runs.
#pragma once

#include <optional>

#include "render/text/TextRendering.h"

EFI_STATUS CreateBoxLayer(i32 x, i32 y, i32 width, i32 height, const BoxColours& colours, i32 radius, BoxStyle style);
// Over the bounding box of the two points; only the line shows.
EFI_STATUS CreateLineLayer(i32 x0, i32 y0, i32 x1, i32 y1, u32 colour);
// A bar four rows high in the layout's separator colours, centred in a row of `height`.
EFI_STATUS CreateSeparatorLayer(i32 x, i32 y, i32 width, i32 height);
// The theme's row icon, centred in a row of `rowHeight`; loaded once while the screen is open.
EFI_STATUS CreateRowIconLayer(i32 x, i32 y, i32 rowHeight);
// For a help text of "FFSGUID:" and a GUID, that image of the firmware volumes; EFI_UNSUPPORTED for any other text.
EFI_STATUS CreateImageLayerFromGuidText(i32 x, i32 y, StringView text);

// XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX in either case; nothing for any other text.
std::optional<Guid> ParseGuidText(StringView text);

// In the console colours of an attribute: foreground in the low nibble, background in the high one; equal nibbles
// mean no background.
EFI_STATUS DrawTextWithAttribute(i32 x, i32 y, StringView text, u16 fontWidth, u16 fontHeight, u8 attribute);

// A setup control's prompt or value: grey when grayed out, the focus colours when focused, else white.
inline constexpr u32 ControlGrayedOut = 0x1000;
// The text of a grayed-out control, wherever it is drawn.
inline constexpr u32 GrayedTextColour = 0x828282;
EFI_STATUS DrawControlText(i32 x, i32 y, i32 width, i32 height, StringView text, u16 fontWidth, u16 fontHeight,
                           bool focused, u32 controlFlags);

// Lines first to last (from 0, ended by LF) with the LF behind each of them that has one.
String GetTextLines(StringView text, u16 first, u16 last);
// The text without its escapes; the text itself when it holds none.
String StripColorEscapes(StringView text, u16 fontWidth, u16 fontHeight);
// The first colour run without its trailing blanks; the text itself when it holds no escape.
String GetFirstSegmentText(StringView text, u16 fontWidth, u16 fontHeight);
