// Text on the graphical screens: lines rendered into images, laid out in buffers with alignment and a background
// box, and put on the screen as one-shot layers, with colour and position escapes, the "..." cut of a line that is
// too wide, and the text-entry field with its caret. Sizes of 0 are the screen's font size.
#pragma once

#include <optional>
#include <vector>

#include "Flags.h"
#include "render/BoxStyle.h"
#include "render/Pixels.h"
#include "render/text/TextMeasure.h"

enum class TextFlags : u32 {
    None = 0,
    Left = 0x0001,  // The default.
    Centred = 0x0002,
    Right = 0x0004,
    Top = 0x0008,
    Bottom = 0x0010,
    Middle = 0x0020,  // The default.
    Wrap = 0x0040,
    LineList = 0x0080,  // The text is a list of lines already.
    SingleLine = 0x0100,
    BlendOntoBuffer = 0x0200,
    Inset = 0x0400,             // Text starts two pixels in; a new layer is two pixels wider.
    CentrePositioned = 0x0800,  // Positioned colour runs are centred in their space, on a dark grey by default.
    BoxRect = 0x1000,           // A background box in the background colour...
    BoxRounded = 0x2000,
    BoxTopRounded = 0x4000,
    BoxBottomRounded = 0x8000,
    AnyBox = BoxRect | BoxRounded | BoxTopRounded | BoxBottomRounded,
};
FLAG_ENUM(TextFlags);

struct BoxColours {
    u32 outline = 0;
    u32 innerOutline = 0;
    u32 fill = 0;
    u32 fillStep = 0;  // Added to each channel of a gradient from row to row.
};

// The 16 text colours by console colour index.
extern const std::array<u32, 16> TextColorTable;

// A transparent image of the key colour.
Result<PixelImage> AllocateImageBuffer(i32 width, i32 height);

// Paints a box into the buffer; only the first of the outline shapes is drawn, Fill wins over the gradients and
// GradientDown over GradientUp.
void DrawStyledBox(const BoxColours& colours, i32 radius, BoxStyle style, Surface pixels);
Result<PixelImage> DrawStyledBox(const BoxColours& colours, i32 radius, BoxStyle style, i32 width, i32 height);

// One line over `background`: every pixel takes the blend of the text colour onto it and keeps its coverage. The key
// colour as background leaves the text colour.
Result<TextImage> RenderStringImage(StringView text, u16 fontWidth, u16 fontHeight, u32 background, u32 colour);

// Lays a line, a wrapped text or a line list out in a new buffer of width x height (lines fontHeight + 6 apart); a
// single line widens the buffer to itself and heightens it to one line, a wrap into height 0 takes the height of its
// lines. A real background colour fills the buffer.
Result<PixelImage> RenderTextBuffer(StringView text, u16 fontWidth, u16 fontHeight, TextFlags flags, u32 background,
                                    u32 colour, i32 width, i32 height);
// The same into the caller's buffer, blended onto it with BlendOntoBuffer or a box.
EFI_STATUS RenderTextBuffer(StringView text, u16 fontWidth, u16 fontHeight, TextFlags flags, u32 background, u32 colour,
                            Surface buffer);

// A one-shot layer at (x, y) with the text laid out in it. Nothing for an empty text. Without a background the
// glyphs' coverage is the layer's alpha; with one the layer is opaque.
EFI_STATUS CreateTextLayer(i32 x, i32 y, i32 width, i32 height, StringView text, u16 fontWidth, u16 fontHeight,
                           u32 background, u32 colour, TextFlags flags);
// With SingleLine a text wider than the box keeps what fits four characters short, and "...".
EFI_STATUS DrawTextLine(i32 x, i32 y, i32 width, i32 height, StringView text, u16 fontWidth, u16 fontHeight,
                        TextFlags flags, u32 colour, u32 background);
// The text of nearly every screen: wrapped to the width (unless SingleLine), each line in a box of the layout's line
// height, with colour escapes choosing console colours and position escapes placing what follows at a screen column.
EFI_STATUS DrawText(i32 x, i32 y, i32 width, i32 height, StringView text, u16 fontWidth, u16 fontHeight,
                    TextFlags flags, u32 colour, u32 background);

// A run of text in one colour, placed at x or right after the run before it.
struct ColorSegment {
    String text;
    u32 background = KeyColour;
    u32 colour = 0;
    std::optional<i32> x;
};
// The runs between the escapes of the text; none when the text holds no escape.
std::vector<ColorSegment> SplitColorSegments(StringView text, u16 fontWidth, u16 fontHeight, u32 background,
                                             u32 colour);
// A layer for each run, side by side in the box.
EFI_STATUS DrawTextSegments(std::vector<ColorSegment> segments, i32 x, i32 y, i32 width, i32 height, u16 fontWidth,
                            u16 fontHeight, TextFlags flags);

// The field of a text entry: plain (a grey box) or themed (the theme's field image), its text shown normally or as
// selected, and a caret before character `caret`.
struct EditField {
    bool focused = false;
    bool plain = true;  // Not selected.
    i32 caret = 0;
    bool showCaret = false;
    bool themed = false;
    u8 colourIndex = 0;  // A console colour for a themed field's text; 0 for the usual one.
};
EFI_STATUS CreateEditFieldLayer(i32 x, i32 y, i32 width, i32 height, StringView text, u16 fontWidth, u16 fontHeight,
                                const EditField& field);

// The caret position nearest to screen column x for a text that starts at originX: the length of the text right of
// its end, and of a point left of the origin.
u16 CharIndexFromX(StringView text, u16 fontWidth, u16 fontHeight, u32 originX, u32 x);

// The well-formed position escape at the start of the text: ESC '{' code, decimal numbers separated by ';', '#'.
struct PositionEscape {
    char16_t code = 0;
    std::vector<u32> values;
    usize length = 0;  // From the ESC to the '#', both included.
};
std::optional<PositionEscape> ParsePositionEscape(StringView text);
// Whether the text holds a colour or position escape.
bool HoldsTextEscape(StringView text);
