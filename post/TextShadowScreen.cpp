#include "post/TextShadowScreen.h"

#include <algorithm>

#include "core/support/Firmware.h"
#include "core/support/TextColumns.h"
#include "core/support/TextEscapes.h"
#include "render/Pointer.h"
#include "render/TextMode.h"
#include "uefi/SimpleTextOut.h"

namespace {

constexpr u8 DefaultAttribute = u8{PlainTextAttribute};
// A cell put up on its own is white.
constexpr u8 PutCellAttribute = static_cast<u8>(TextAttribute(TextColor::White, TextColor::Black));
constexpr char16_t Blank = u' ';
// Marks inside texts that take no cell.
constexpr char16_t WidthlessMarkA = 0xFFF0;
constexpr char16_t WidthlessMarkB = 0xFFF1;
// A run of at most this many cells is cheaper to write whole than to cut.
constexpr usize ShortRun = 10;
constexpr std::array<u8, 8> ForegroundCodes = ForegroundColourCodes;
constexpr std::array<u8, 8> BackgroundCodes = BackgroundColourCodes;
// An attribute's background stands in its high nibble, its foreground in the low one, whose top bit makes it bright.
constexpr u32 BackgroundShift = 4;
constexpr u8 ForegroundBits = 0x0F;
constexpr u8 BackgroundBits = 0xF0;
constexpr u32 BrightShift = 3;
constexpr u8 BrightBit = 1 << BrightShift;

constinit TextShadowScreen shadow;

EfiSimpleTextOutputProtocol* Console()
{
    return SystemTable().conOut;
}

u8 ColorIndex(const std::array<u8, 8>& codes, u8 code)
{
    const auto found = std::ranges::find(codes, code);
    return found == codes.end() ? 0 : static_cast<u8>(found - codes.begin());
}

// What an ESC '[' escape makes of the attribute that the text was drawn with.
u8 ApplyColorEscape(const ColorEscape& escape, u8 attribute)
{
    if (escape.last)
        attribute = static_cast<u8>((ColorIndex(BackgroundCodes, *escape.last) << BackgroundShift) |
                                    (attribute & ForegroundBits));
    if (escape.second)
        attribute = static_cast<u8>((attribute & BackgroundBits) | ColorIndex(ForegroundCodes, *escape.second));
    if (escape.first)
        attribute = static_cast<u8>((attribute & ~BrightBit) | (*escape.first << BrightShift));
    return attribute;
}

usize Columns()
{
    return shadow.size.columns;
}

usize Rows()
{
    return shadow.size.rows;
}

// The cells that the current size uses; never more than the copies hold.
usize UsedCells()
{
    return std::min(Rows() * Columns(), ShadowCells);
}

// Where the flush expects the console's cursor, so that it sets it only when a write would not leave it there.
struct CursorGuess {
    usize column = 0;
    usize row = 0;
    bool known = false;
};

class RowWriter {
public:
    RowWriter(EfiSimpleTextOutputProtocol& console, PoolArray<char16_t>& line) : console_(console), line_(line) {}

    void WriteRow(usize row, usize end)
    {
        row_ = row;
        base_ = row * Columns();
        for (usize column = 0; column < end;) {
            const u8 attribute = shadow.drawn->attributes[base_ + column];
            usize runEnd = column;
            while (runEnd < end && shadow.drawn->attributes[base_ + runEnd] == attribute)
                ++runEnd;
            WriteChangedPart(column, runEnd);
            column = runEnd;
        }
    }

private:
    bool SameAttributes(usize from, usize to) const
    {
        // A run may end at the last cell of the screen: its end is one past the array, which only data() may name.
        const u8* drawn = shadow.drawn->attributes.data() + base_;
        return std::equal(drawn + from, drawn + to, shadow.onScreen->attributes.data() + base_ + from);
    }
    bool Differs(usize cell) const
    {
        return shadow.drawn->characters[base_ + cell] != shadow.onScreen->characters[base_ + cell];
    }
    bool WideNew(usize cell) const { return IsWideGlyph(shadow.drawn->characters[base_ + cell]); }
    bool WideOld(usize cell) const { return IsWideGlyph(shadow.onScreen->characters[base_ + cell]); }

    // A long run of unchanged attributes is cut down to the part that changed.
    void WriteChangedPart(usize from, usize to)
    {
        while (to - from > ShortRun && SameAttributes(from, to)) {
            usize first = from;
            while (first < to && !Differs(first))
                ++first;
            if (first == to)
                return;
            usize last = to - 1;
            while (!Differs(last))
                --last;
            // Half of a wide character must not stay behind on the console.
            if (WideOld(last) && WideNew(last))
                last = std::min(last + 2, to - 1);
            else if (WideOld(last))
                last = std::min(last + 1, to - 1);
            if (first - from > ShortRun) {
                from = first;
                continue;
            }
            if (to - last > ShortRun) {
                usize cut = last + 1;
                if (WideNew(last) && cut < to)
                    ++cut;
                to = cut;
            }
            break;
        }
        Write(from, to);
    }

    void Write(usize from, usize to)
    {
        usize count = 0;
        for (usize cell = from; cell < to; ++cell) {
            const char16_t character = shadow.drawn->characters[base_ + cell];
            line_[count++] = character == u'\0' ? Blank : character;
            if (IsWideGlyph(character))
                ++cell;
        }
        line_[count] = u'\0';
        const u8 attribute = shadow.drawn->attributes[base_ + from];
        if (!attributeSet_ || attribute != attribute_) {
            console_.SetAttribute(&console_, attribute);
            attribute_ = attribute;
            attributeSet_ = true;
        }
        if (!cursor_.known || cursor_.column != from || cursor_.row != row_ || (from == 0 && row_ == 0))
            console_.SetCursorPosition(&console_, from, row_);
        console_.OutputString(&console_, line_.data());
        cursor_ = to >= Columns() ? CursorGuess{0, row_ + 1, true} : CursorGuess{to, row_, true};
    }

    EfiSimpleTextOutputProtocol& console_;
    PoolArray<char16_t>& line_;
    usize row_ = 0;
    usize base_ = 0;
    CursorGuess cursor_;
    u8 attribute_ = 0;
    bool attributeSet_ = false;
};

// The pointer's text row, when a pointer runs.
std::optional<usize> PointerRow()
{
    MousePointerProtocol* pointer = RunningPointer();
    if (!pointer)
        return std::nullopt;
    u32 x = 0;
    u32 y = 0;
    u32 z = 0;
    pointer->GetPosition(pointer, &x, &y, &z);
    return y / FirmwareFontHeight;
}

bool RowChanged(usize row)
{
    const usize base = row * Columns();
    const usize end = base + Columns();
    return !std::equal(shadow.drawn->attributes.data() + base, shadow.drawn->attributes.data() + end,
                       shadow.onScreen->attributes.data() + base) ||
           !std::equal(shadow.drawn->characters.data() + base, shadow.drawn->characters.data() + end,
                       shadow.onScreen->characters.data() + base);
}

void BlankCells(usize from, usize to, std::optional<u8> attribute)
{
    to = std::min(to, ShadowCells);
    for (usize cell = from; cell < to; ++cell) {
        shadow.drawn->characters[cell] = Blank;
        if (attribute)
            shadow.drawn->attributes[cell] = *attribute;
    }
}

void MoveCell(usize to, usize from)
{
    shadow.drawn->characters[to] = shadow.drawn->characters[from];
    shadow.drawn->attributes[to] = shadow.drawn->attributes[from];
}

}  // namespace

TextShadowScreen& ShadowScreen()
{
    return shadow;
}

TextScreenSize TextSize()
{
    return shadow.size;
}

void SetTextSize(usize rows, usize columns)
{
    if (rows == 0 || columns == 0 || rows > ShadowCells / columns)
        return;
    shadow.size = {rows, columns};
}

EFI_STATUS CreateShadowScreens()
{
    PoolPtr<ShadowScreenCopy> drawn(static_cast<ShadowScreenCopy*>(AllocZeroedPool(sizeof(ShadowScreenCopy))));
    PoolPtr<ShadowScreenCopy> onScreen(static_cast<ShadowScreenCopy*>(AllocZeroedPool(sizeof(ShadowScreenCopy))));
    if (!drawn || !onScreen)
        return EFI_OUT_OF_RESOURCES;
    shadow.drawn = std::move(drawn);
    shadow.onScreen = std::move(onScreen);
    ClearShadowScreen(DefaultAttribute);
    return EFI_SUCCESS;
}

void ClearShadowScreen(u8 attribute)
{
    if (!shadow.drawn)
        return;
    shadow.drawn->signature = {'S', 'A', 'C', 'T'};
    shadow.drawn->attributes.fill(attribute);
    shadow.drawn->characters.fill(Blank);
}

void ClearTextScreen(u8 attribute)
{
    ClearShadowScreen(attribute);
    if (EfiSimpleTextOutputProtocol* console = Console()) {
        console->EnableCursor(console, false);
        console->SetAttribute(console, attribute);
        console->ClearScreen(console);
    }
    MarkShadowRowsDirty(0, Rows() - 1);
}

void SetConsoleTextMode()
{
    EfiSimpleTextOutputProtocol* console = Console();
    if (!console)
        return;
    console->Reset(console, false);
    const i32 mode = ChooseTextMode(Rows(), Columns());
    if (mode < 0 || Failed(console->SetMode(console, static_cast<usize>(mode)))) {
        shadow.size = StandardTextSize;
        console->SetMode(console, 0);
        return;
    }
    // A console without the wanted size gets a standard one in its place: the shadow screen takes its size, or rows
    // and columns past the console's would be drawn where nothing shows.
    usize columns = 0;
    usize rows = 0;
    if (Failed(console->QueryMode(console, static_cast<usize>(mode), &columns, &rows)) || rows == 0 || columns == 0)
        return;
    if (rows < Rows() || columns < Columns()) {
        ShrinkShadowScreenWidth(std::min(columns, Columns()));
        SetTextSize(std::min(rows, Rows()), std::min(columns, Columns()));
    }
}

void MarkShadowRowsDirty(usize first, usize last)
{
    if (first > last)
        std::swap(first, last);
    if (shadow.firstDirtyRow == CleanRow && shadow.lastDirtyRow == CleanRow) {
        shadow.firstDirtyRow = first;
        shadow.lastDirtyRow = last;
        return;
    }
    shadow.firstDirtyRow = std::min(shadow.firstDirtyRow, first);
    shadow.lastDirtyRow = std::max(shadow.lastDirtyRow, last);
}

void FlushShadowScreen()
{
    EfiSimpleTextOutputProtocol* console = Console();
    if ((shadow.firstDirtyRow == CleanRow && shadow.lastDirtyRow == CleanRow) || !console || !shadow.drawn)
        return;
    const usize first = std::min(shadow.firstDirtyRow, shadow.lastDirtyRow);
    const usize last = std::min(std::max(shadow.firstDirtyRow, shadow.lastDirtyRow), Rows() - 1);
    if (first >= Rows())
        return;
    auto line = PoolArray<char16_t>::Allocate(Columns() + 1);
    if (!line) {
        FlushShadowRowsSlow(first, last);
        return;
    }
    const std::optional<usize> pointerRow = PointerRow();
    RowWriter writer(*console, *line);
    for (usize row = first; row <= last; ++row) {
        if (!RowChanged(row))
            continue;
        console->EnableCursor(console, false);
        console->SetCursorPosition(console, 0, row);
        if (row == 0 || (pointerRow && *pointerRow + 1 >= row && *pointerRow <= row + 1))
            HidePointer();
        // Writing the bottom-right cell would scroll the whole console up by a line.
        writer.WriteRow(row, row == Rows() - 1 ? Columns() - 1 : Columns());
    }
    const usize from = first * Columns();
    const usize to = (last + 1) * Columns();
    std::copy(shadow.drawn->attributes.data() + from, shadow.drawn->attributes.data() + to,
              shadow.onScreen->attributes.data() + from);
    std::copy(shadow.drawn->characters.data() + from, shadow.drawn->characters.data() + to,
              shadow.onScreen->characters.data() + from);
    shadow.firstDirtyRow = CleanRow;
    shadow.lastDirtyRow = CleanRow;
}

EFI_STATUS FlushShadowRowsSlow(usize firstRow, usize lastRow)
{
    EfiSimpleTextOutputProtocol* console = Console();
    if (!console || !shadow.drawn || firstRow >= Rows())
        return EFI_NOT_READY;
    lastRow = std::min(lastRow, Rows() - 1);
    EFI_STATUS status = console->SetCursorPosition(console, 0, firstRow);
    // As the fast flush, this leaves the bottom-right cell alone.
    const usize end = std::min((lastRow + 1) * Columns(), UsedCells() - 1);
    std::optional<u8> attribute;
    for (usize cell = firstRow * Columns(); cell < end; ++cell) {
        if (attribute != shadow.drawn->attributes[cell]) {
            attribute = shadow.drawn->attributes[cell];
            console->SetAttribute(console, *attribute);
        }
        const char16_t character = shadow.drawn->characters[cell];
        const char16_t text[2] = {character == u'\0' ? Blank : character, u'\0'};
        status = console->OutputString(console, text);
    }
    return status;
}

void DrawStringAt(usize column, usize row, StringView text, u8 attribute)
{
    text = text.substr(0, text.find(u'\0'));
    if (!shadow.drawn || row >= Rows() || text.empty())
        return;
    const usize width = MeasureTextWidth(text) / TextColumnWidth;
    if (width == 0)
        return;
    const usize start = row * Columns() + column;
    if (attribute != 0)
        for (usize cell = start; cell < std::min(start + width, ShadowCells); ++cell)
            shadow.drawn->attributes[cell] = attribute;
    u8 current = attribute;
    usize cell = start;
    for (usize at = 0; at < text.size(); ++at) {
        const char16_t c = text[at];
        if (c == WidthlessMarkA || c == WidthlessMarkB)
            continue;
        if (c == EscapeCharacter && at + 1 < text.size() && text[at + 1] == u'[') {
            if (const std::optional<ColorEscape> escape = ParseColorEscape(text.substr(at))) {
                current = ApplyColorEscape(*escape, attribute);
                at += escape->length - 1;
                continue;
            }
        }
        if (c == EscapeCharacter && at + 1 < text.size() && text[at + 1] == u'{') {
            u8 code = 0;
            at += ParseBraceEscape(text.substr(at), code, {});
            continue;
        }
        if (cell < ShadowCells) {
            shadow.drawn->characters[cell] = c;
            if (current != 0)
                shadow.drawn->attributes[cell] = current;
        }
        cell += IsWideGlyph(c) ? 2 : 1;
    }
}

void PutShadowCell(char16_t character, usize cell)
{
    if (!shadow.drawn || cell >= ShadowCells)
        return;
    shadow.drawn->attributes[cell] = PutCellAttribute;
    shadow.drawn->characters[cell] = character;
}

Result<String> WrapText(StringView text, usize width, usize& lineCount)
{
    lineCount = 0;
    text = text.substr(0, text.find(u'\0'));
    String wrapped;
    StringView carried;
    const auto emit = [&](StringView line) {
        if (!carried.empty() && !line.starts_with(u"\x1b["))
            wrapped += carried;
        wrapped += line;
        wrapped += u'\n';
        ++lineCount;
        // The escape in force at the end of this line opens the next one.
        if (const StringView last = FindLastAttributeEscape(line); !last.empty())
            carried = last;
    };
    usize at = 0;
    while (at < text.size()) {
        usize end = text.find_first_of(u"\r\n", at);
        if (end == StringView::npos)
            end = text.size();
        StringView piece = text.substr(at, end - at);
        // A cut that takes the last character leaves no line behind it.
        bool cutToNothing = false;
        while (CountTextColumns(piece) > width) {
            const usize fit = std::max<usize>(FitCharsInWidth(piece, width), 1);
            usize blank = fit - 1;
            while (blank >= 1 && piece[blank] != Blank)
                --blank;
            emit(piece.substr(0, blank >= 1 ? blank : fit));
            piece.remove_prefix(std::min(piece.size(), blank >= 1 ? blank + 1 : fit));
            cutToNothing = piece.empty();
        }
        if (!cutToNothing)
            emit(piece);
        if (end == text.size())
            break;
        at = end + (text[end] == u'\r' && end + 1 < text.size() && text[end + 1] == u'\n' ? 2 : 1);
    }
    return wrapped;
}

void DrawTextBoxFrame(usize topRow, usize width, usize height)
{
    constexpr usize Left = 17;
    if (height == 0 || width == 0)
        return;
    const auto line = [width](char16_t left, char16_t right) {
        String text(1, left);
        if (width > 1) {
            text.append(width > 2 ? width - 2 : 0, u'\u2500');
            text.push_back(right);
        }
        return text;
    };
    DrawStringAt(Left, topRow, line(u'\u250C', u'\u2510'), 0);
    for (usize row = topRow + 1; row + 1 < topRow + height; ++row) {
        DrawStringAt(Left, row, u"\u2502", 0);
        DrawStringAt(Left + width - 1, row, u"\u2502", 0);
    }
    DrawStringAt(Left, topRow + height - 1, line(u'\u2514', u'\u2518'), 0);
}

usize ParseBraceEscape(StringView text, u8& code, std::span<u32> values)
{
    constexpr usize FieldLimit = 23;
    if (text.size() < 2 || text[1] != u'{')
        return 0;
    const usize close = text.find(u'#', 2);
    // An escape that is never closed takes the rest of the text.
    const usize end = close == StringView::npos ? text.size() : close;
    code = text.size() > 2 ? static_cast<u8>(text[2]) : 0;
    usize field = 0;
    for (usize at = std::min<usize>(3, end); at < end && field < values.size(); ++field) {
        usize next = text.find(u';', at);
        if (next == StringView::npos || next > end)
            next = end;
        const StringView digits = text.substr(at, std::min(next - at, FieldLimit));
        values[field] = static_cast<u32>(StrToNumber(digits, NumberBase::Decimal));
        at = next + 1;
    }
    return close == StringView::npos ? text.size() - 1 : close;
}

EFI_STATUS PrintPostMessage(StringView text, bool lineMode)
{
    PostMessageArea& area = shadow.messages;
    text = text.substr(0, text.find(u'\0'));
    if (lineMode && area.cursorRow > area.bottom) {
        ScrollMessageArea();
        area.cursorRow = area.bottom;
        area.cursorColumn = area.left;
    }
    usize lines = 0;
    usize at = 0;
    while (true) {
        usize end = text.find_first_of(u"\r\n", at);
        if (end == StringView::npos)
            end = text.size();
        StringView piece = text.substr(at, end - at);
        while (true) {
            const usize limit = lineMode ? area.right : Columns();
            const usize room = limit > area.cursorColumn ? limit - area.cursorColumn : 0;
            const usize fit = FitCharsInWidth(piece, room);
            if (lineMode && area.cursorRow + lines >= Rows() && lines < Rows()) {
                ScrollMessageArea();
                area.cursorRow = Rows() - lines - 1;
            }
            DrawStringAt(area.cursorColumn, area.cursorRow + lines, piece.substr(0, fit), area.attribute);
            area.cursorColumn += CountTextColumns(piece.substr(0, fit));
            // Nothing fits even at the start of a line: the rest has no place.
            if (fit == piece.size() || (fit == 0 && area.cursorColumn == 0))
                break;
            piece.remove_prefix(fit);
            area.cursorColumn = 0;
            ++lines;
        }
        if (end == text.size())
            break;
        area.cursorColumn = 0;
        if (text[end] == u'\r' && end + 1 < text.size() && text[end + 1] == u'\n') {
            ++lines;
            at = end + 2;
        } else {
            lines += text[end] == u'\n' ? 1 : 0;
            at = end + 1;
        }
    }
    if (area.started) {
        MarkShadowRowsDirty(area.top, area.cursorRow + lines);
        FlushShadowScreen();
        ShowPointer();
    }
    if (lineMode) {
        area.cursorColumn = area.left;
        area.cursorRow = std::min(area.cursorRow + lines + 1, Rows());
    } else {
        area.cursorRow += lines;
        if (area.cursorRow > area.bottom) {
            ScrollMessageArea();
            area.cursorRow = area.bottom;
        }
    }
    return EFI_SUCCESS;
}

void ScrollMessageArea()
{
    const PostMessageArea& area = shadow.messages;
    const usize bottom = std::min(area.bottom, Rows() - 1);
    const usize right = std::min(area.right, Columns());
    if (!shadow.drawn || area.top >= bottom || area.left >= right)
        return;
    for (usize row = area.top + 1; row <= bottom; ++row)
        for (usize column = area.left; column < right; ++column)
            MoveCell((row - 1) * Columns() + column, row * Columns() + column);
    BlankCells(bottom * Columns() + area.left, bottom * Columns() + right, std::nullopt);
}

void StartPostMessageArea(usize topRow)
{
    PostMessageArea& area = shadow.messages;
    if (!area.started && shadow.drawn && topRow < Rows()) {
        const usize printed = area.cursorRow > area.top ? area.cursorRow - area.top : 0;
        const usize room = Rows() - topRow;
        const usize firstKept = printed > room ? area.cursorRow - room : area.top;
        const usize kept = std::min(printed, room);
        if (firstKept != topRow) {
            const usize from = firstKept * Columns();
            const usize to = topRow * Columns();
            const usize cells = std::min(kept * Columns(), UsedCells() - std::max(from, to));
            // From the last cell backwards when moving down, so that nothing is overwritten before it moved.
            if (to > from)
                for (usize cell = cells; cell-- > 0;)
                    MoveCell(to + cell, from + cell);
            else
                for (usize cell = 0; cell < cells; ++cell)
                    MoveCell(to + cell, from + cell);
            // The cells that the lines left and that they did not move onto.
            for (usize cell = from; cell < from + cells; ++cell)
                if (cell < to || cell >= to + cells)
                    BlankCells(cell, cell + 1, DefaultAttribute);
            area.cursorRow = topRow + kept;
        }
        area.top = topRow;
    }
    area.bottom = std::min(area.bottom, Rows());
    area.right = std::min(area.right, Columns());
    area.started = true;
    if (area.cursorRow > area.top) {
        MarkShadowRowsDirty(area.top, Rows() - 1);
        FlushShadowScreen();
    }
}

void ShrinkShadowScreenWidth(usize newColumns)
{
    const usize columns = Columns();
    if (!shadow.drawn || newColumns == 0 || columns <= newColumns)
        return;
    const usize rows = std::min(shadow.messages.cursorRow, Rows());
    for (usize row = 0; row < rows; ++row)
        for (usize column = 0; column < newColumns; ++column)
            MoveCell(row * newColumns + column, row * columns + column);
    BlankCells(rows * newColumns, rows * columns, std::nullopt);
}

void ResetPostMessageArea()
{
    PostMessageArea& area = shadow.messages;
    area.top = 0;
    area.bottom = StandardTextSize.rows;
    area.left = 0;
    area.right = StandardTextSize.columns;
    area.cursorColumn = 0;
    area.cursorRow = 0;
}
