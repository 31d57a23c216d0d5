/*
 * A text console is kept as a grid of cells, each a character with its attribute, and is painted
 * on a display when there is one. OutputString records each character in the transcript and hands
 * it to Put, which moves the cursor, changes the cells and calls Draw or Scroll. SetMode sets the
 * grid's size and clears it through ClearScreen, so cells_ has columns_ * rows_ entries and the
 * cursor lies inside them. Row and Shows read the cells and work without a display.
 */
#include "tests/firmware/SimpleTextOutput.h"

#include "tests/firmware/Glyphs.h"
#include "tests/firmware/GraphicsOutput.h"

namespace hosted {

namespace {

// The colours of the attribute's sixteen values.
constexpr EfiGraphicsOutputBltPixel Palette[16] = {
    {0x00, 0x00, 0x00, 0}, {0x98, 0x00, 0x00, 0}, {0x00, 0x98, 0x00, 0}, {0x98, 0x98, 0x00, 0},
    {0x00, 0x00, 0x98, 0}, {0x98, 0x00, 0x98, 0}, {0x00, 0x98, 0x98, 0}, {0x98, 0x98, 0x98, 0},
    {0x30, 0x30, 0x30, 0}, {0xFF, 0x00, 0x00, 0}, {0x00, 0xFF, 0x00, 0}, {0xFF, 0xFF, 0x00, 0},
    {0x00, 0x00, 0xFF, 0}, {0xFF, 0x00, 0xFF, 0}, {0x00, 0xFF, 0xFF, 0}, {0xFF, 0xFF, 0xFF, 0},
};

}  // namespace

TextConsole::TextConsole(Display* display) : display_(display)
{
    // The instance comes first because SetMode finds the console through its owner field, and the
    // attribute must be set by then because clearing fills the cells with it.
    instance_ = {{Reset, OutputString, TestString, QueryMode, SetMode, SetAttribute, ClearScreen, SetCursorPosition,
                  EnableCursor, &mode_},
                 this};
    mode_.maxMode = static_cast<i32>(Modes().size());
    mode_.attribute = 0x07;
    mode_.cursorVisible = true;
    SetMode(&instance_.protocol, 0);
}

TextConsole& TextConsole::Of(EfiSimpleTextOutputProtocol* self)
{
    return *reinterpret_cast<Instance*>(self)->owner;
}

// 80 x 25 always; 80 x 50 and the whole screen in the font's cells when the display is large enough.
std::vector<std::pair<usize, usize>> TextConsole::Modes() const
{
    std::vector<std::pair<usize, usize>> modes{{80, 25}};
    if (display_) {
        const usize columns = display_->Width() / GlyphWidth;
        const usize rows = display_->Height() / GlyphHeight;
        // A display too low for 50 rows keeps mode 1 as {0, 0}, so that the whole screen is still
        // mode 2. With room for 100 by 31 cells the list is {80, 25}, {0, 0}, {100, 31}; QueryMode
        // and SetMode refuse the middle one.
        modes.emplace_back(rows >= 50 ? std::pair<usize, usize>{80, 50} : std::pair<usize, usize>{0, 0});
        if (columns > 80 || rows > 25)
            modes.emplace_back(columns, rows);
    }
    return modes;
}

std::u16string TextConsole::Row(usize row) const
{
    std::u16string text;
    for (usize column = 0; column < columns_; ++column)
        text += cells_.at(row * columns_ + column).character;
    // On a blank row the search gives npos, and npos + 1 wraps to 0, so the whole text is erased.
    text.erase(text.find_last_not_of(u' ') + 1);
    return text;
}

// Rows are searched one at a time without their trailing spaces, so text that wraps onto the next
// row is not found.
bool TextConsole::Shows(std::u16string_view text) const
{
    for (usize row = 0; row < rows_; ++row) {
        if (Row(row).find(text) != std::u16string::npos)
            return true;
    }
    return false;
}

void TextConsole::Draw(usize column, usize row)
{
    if (!display_)
        return;
    const Cell& cell = cells_[row * columns_ + column];
    // The low four bits choose the foreground and the next three the background: 0x1F draws
    // Palette[15] on Palette[1].
    const auto foreground = Palette[cell.attribute & 0x0F];
    const auto background = Palette[(cell.attribute >> 4) & 0x07];
    for (usize y = 0; y < GlyphHeight; ++y) {
        for (usize x = 0; x < GlyphWidth; ++x) {
            // A wide glyph shows its left half in the cell.
            const bool set = GlyphBit(cell.character, x, y);
            display_->Put(static_cast<u32>(column * GlyphWidth + x), static_cast<u32>(row * GlyphHeight + y),
                          set ? foreground : background);
        }
    }
}

void TextConsole::Scroll()
{
    // Dropping the first row moves the others up by one, and the resize adds a blank last row in
    // the current attribute. This comes before the drawing, since Draw reads the cells.
    cells_.erase(cells_.begin(), cells_.begin() + static_cast<std::ptrdiff_t>(columns_));
    cells_.resize(columns_ * rows_, Cell{u' ', static_cast<usize>(mode_.attribute)});
    if (display_)
        display_->ScrollUp(static_cast<u32>(rows_ * GlyphHeight), GlyphHeight);
    for (usize column = 0; column < columns_; ++column)
        Draw(column, rows_ - 1);
}

void TextConsole::Put(char16_t character)
{
    // The cursor is worked on in local copies and written back at the end, after any wrap or
    // scroll has brought it inside the grid.
    auto column = static_cast<usize>(mode_.cursorColumn);
    auto row = static_cast<usize>(mode_.cursorRow);
    switch (character) {
    case u'\r':
        column = 0;
        break;
    case u'\n':
        // A line feed keeps the column; only a carriage return goes back to column 0.
        if (++row == rows_) {
            Scroll();
            row = rows_ - 1;
        }
        break;
    case u'\b':
        // Backspace moves the cursor without erasing the cell, and stops at the start of the row.
        if (column > 0)
            --column;
        break;
    default:
        // Other control characters neither print nor move the cursor, though OutputString has
        // already put them in the transcript.
        if (character < 0x20)
            break;
        cells_[row * columns_ + column] = {character, static_cast<usize>(mode_.attribute)};
        Draw(column, row);
        // Writing the last cell of a row moves on to the next one.
        if (++column == columns_) {
            column = 0;
            if (++row == rows_) {
                Scroll();
                row = rows_ - 1;
            }
        }
    }
    mode_.cursorColumn = static_cast<i32>(column);
    mode_.cursorRow = static_cast<i32>(row);
}

EFI_STATUS EFIAPI TextConsole::Reset(EfiSimpleTextOutputProtocol* self, bool)
{
    TextConsole& console = Of(self);
    // The attribute is reset before the mode is set, so that the cleared screen takes the default
    // colours.
    console.mode_.attribute = 0x07;
    return SetMode(self, 0);
}

EFI_STATUS EFIAPI TextConsole::OutputString(EfiSimpleTextOutputProtocol* self, const char16_t* string)
{
    if (!string)
        return EFI_INVALID_PARAMETER;
    TextConsole& console = Of(self);
    for (; *string; ++string) {
        console.transcript_ += *string;
        console.Put(*string);
    }
    return EFI_SUCCESS;
}

EFI_STATUS EFIAPI TextConsole::TestString(EfiSimpleTextOutputProtocol*, const char16_t* string)
{
    if (!string)
        return EFI_INVALID_PARAMETER;
    // As the stock firmware's console: glyphs for Latin-1 and the box-drawing and block characters only.
    for (; *string; ++string) {
        if (*string > 0xFF && !(*string >= 0x2500 && *string <= 0x25FF))
            return EFI_UNSUPPORTED;
    }
    return EFI_SUCCESS;
}

EFI_STATUS EFIAPI TextConsole::QueryMode(EfiSimpleTextOutputProtocol* self, usize mode, usize* columns, usize* rows)
{
    const auto modes = Of(self).Modes();
    if (!columns || !rows)
        return EFI_INVALID_PARAMETER;
    // The second test catches the placeholder for a mode that the display has no room for. The
    // outputs are untouched on failure.
    if (mode >= modes.size() || modes[mode].first == 0)
        return EFI_UNSUPPORTED;
    *columns = modes[mode].first;
    *rows = modes[mode].second;
    return EFI_SUCCESS;
}

EFI_STATUS EFIAPI TextConsole::SetMode(EfiSimpleTextOutputProtocol* self, usize mode)
{
    TextConsole& console = Of(self);
    const auto modes = console.Modes();
    if (mode >= modes.size() || modes[mode].first == 0)
        return EFI_UNSUPPORTED;
    console.mode_.mode = static_cast<i32>(mode);
    // The size must be stored before ClearScreen, which allocates the cells from it. Setting the
    // current mode again clears the screen too, while a refused mode leaves everything as it was.
    console.columns_ = modes[mode].first;
    console.rows_ = modes[mode].second;
    return ClearScreen(self);
}

EFI_STATUS EFIAPI TextConsole::SetAttribute(EfiSimpleTextOutputProtocol* self, usize attribute)
{
    if (attribute > 0x7F)
        return EFI_UNSUPPORTED;
    // Only later writes and clears use the new attribute; each cell already written keeps its own.
    Of(self).mode_.attribute = static_cast<i32>(attribute);
    return EFI_SUCCESS;
}

EFI_STATUS EFIAPI TextConsole::ClearScreen(EfiSimpleTextOutputProtocol* self)
{
    TextConsole& console = Of(self);
    console.cells_.assign(console.columns_ * console.rows_, Cell{u' ', static_cast<usize>(console.mode_.attribute)});
    if (console.display_) {
        // The fill covers the whole display, including any margin outside the mode's cells.
        console.display_->Fill(0, 0, console.display_->Width(), console.display_->Height(),
                               Palette[(console.mode_.attribute >> 4) & 0x07]);
    }
    console.mode_.cursorColumn = 0;
    console.mode_.cursorRow = 0;
    return EFI_SUCCESS;
}

EFI_STATUS EFIAPI TextConsole::SetCursorPosition(EfiSimpleTextOutputProtocol* self, usize column, usize row)
{
    TextConsole& console = Of(self);
    // Put indexes the cells by the cursor without checking it, so a position outside the grid is
    // refused here. In 80 x 25 the last one accepted is column 79, row 24.
    if (column >= console.columns_ || row >= console.rows_)
        return EFI_UNSUPPORTED;
    console.mode_.cursorColumn = static_cast<i32>(column);
    console.mode_.cursorRow = static_cast<i32>(row);
    return EFI_SUCCESS;
}

EFI_STATUS EFIAPI TextConsole::EnableCursor(EfiSimpleTextOutputProtocol* self, bool visible)
{
    // The flag is only recorded in the mode; Draw paints no cursor.
    Of(self).mode_.cursorVisible = visible;
    return EFI_SUCCESS;
}

}  // namespace hosted
