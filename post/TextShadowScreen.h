// Everything that is written to the text console (POST messages, the text boot menu, the password prompt, the text
// message boxes) is drawn into a shadow copy of the screen first; a flush then sends only the cells that differ from
// what the console shows. The firmware's console is slow, colour escapes inside strings choose attributes, and the POST
// message area gets a cursor, wrapping and scrolling of its own.
#pragma once

#include <array>

#include "core/support/Pool.h"
#include "core/support/Scoped.h"
#include "core/support/Strings.h"

// Rows x columns never exceed this.
inline constexpr usize ShadowCells = 5120;

struct [[gnu::packed]] ShadowScreenCopy {
    std::array<char, 4> signature;  // "SACT" in the drawn copy.
    std::array<u8, ShadowCells> attributes;
    std::array<char16_t, ShadowCells> characters;  // Cell index = row x columns + column.
};
static_assert(sizeof(ShadowScreenCopy) == 15364);
static_assert(offsetof(ShadowScreenCopy, characters) == 5124);

struct TextScreenSize {
    usize rows = 40;
    usize columns = 128;
};
// The size that setup and the POST screens ask for, and what the screen falls back to in mode 0, which every
// console has.
inline constexpr TextScreenSize SetupTextSize{.rows = 40, .columns = 128};
inline constexpr TextScreenSize StandardTextSize{.rows = 24, .columns = 80};

// Where POST messages go, with their own cursor. Rows are inclusive; the right column is a limit.
struct PostMessageArea {
    usize top = 0;
    usize bottom = StandardTextSize.rows;
    usize left = 0;
    usize right = StandardTextSize.columns;
    usize cursorColumn = 0;
    usize cursorRow = 0;
    bool started = false;
    u8 attribute = 0;  // Of new messages; 0 keeps the cells' attributes.
};

inline constexpr usize CleanRow = 65535;

struct TextShadowScreen : Pinned {
    PoolPtr<ShadowScreenCopy> drawn;
    PoolPtr<ShadowScreenCopy> onScreen;  // What the console shows.
    TextScreenSize size;
    usize firstDirtyRow = CleanRow;
    usize lastDirtyRow = CleanRow;
    PostMessageArea messages;
};

TextShadowScreen& ShadowScreen();

// The text size; a size of more than ShadowCells cells is refused (the size stays).
TextScreenSize TextSize();
void SetTextSize(usize rows, usize columns);

// Both copies anew: the on-screen copy zeroed, the drawn copy cleared with attribute 7.
EFI_STATUS CreateShadowScreens();
void ClearShadowScreen(u8 attribute);
// The shadow screen and the console, and every row marked dirty.
void ClearTextScreen(u8 attribute);
// Resets the console and sets the mode of the text size; 24 x 80 in mode 0 when that mode cannot be set.
void SetConsoleTextMode();
// Widens the dirty range to cover the rows.
void MarkShadowRowsDirty(usize first, usize last);
void FlushShadowScreen();
// Every cell of the rows, one by one: the flush's fallback without memory.
EFI_STATUS FlushShadowRowsSlow(usize firstRow, usize lastRow);

// Into the drawn copy; marks nothing dirty. Attribute 0 keeps the cells' attributes unless an escape sets one.
void DrawStringAt(usize column, usize row, StringView text, u8 attribute);
void PutShadowCell(char16_t character, usize cell);
// The text broken into lines of at most `width` columns, each ended by LF and opened by the colour escape in force.
Result<String> WrapText(StringView text, usize width, usize& lineCount);
// A frame of box-drawing characters with its left side at column 17.
void DrawTextBoxFrame(usize topRow, usize width, usize height);

// ESC '{' code field ';' field ... '#': the code's low byte and one number for each field, at most `values.size()`.
// The index of the '#'; 0 when the text is no such escape.
usize ParseBraceEscape(StringView text, u8& code, std::span<u32> values);

// The POST message area. In line mode a message starts a line of its own and wraps at the area's right limit; in
// continue mode it goes on behind the last one.
EFI_STATUS PrintPostMessage(StringView text, bool lineMode);
void ScrollMessageArea();
// The area starts below the sign-on lines at `topRow`; lines printed before keep their place when they fit.
void StartPostMessageArea(usize topRow);
// Lays out the rows above the cursor anew at the narrower width.
void ShrinkShadowScreenWidth(usize newColumns);
// The area at rows 0 to 24 and columns 0 to 80, with the cursor at the top left.
void ResetPostMessageArea();
