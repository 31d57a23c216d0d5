#include "update/support/SupportFormInput.h"

#include <algorithm>

#include "strings/SupportRequest.h"

namespace {

constexpr char16_t Cr = u'\r';
constexpr char16_t Lf = u'\n';

// A key without a scan code of its own (a letter, a digit, + or -) types its character, when it has a printable one.
bool TypesCharacter(ActionCode code, char16_t character)
{
    constexpr char16_t FirstPrintable = 0x20;
    constexpr char16_t DeleteCharacter = 0x7F;
    switch (code) {
    case ActionCode::None:
    case ActionCode::Letter:
    case ActionCode::Digit:
    case ActionCode::Increase:
    case ActionCode::Decrease:
        return character >= FirstPrintable && character != DeleteCharacter;
    default:
        return false;
    }
}

}  // namespace

void SupportTextField::SetText(StringView value)
{
    text = String(value.substr(0, capacity > 0 ? capacity - 1u : 0u));
    cursor = std::min<u16>(cursor, static_cast<u16>(text.size()));
    firstVisible = 0;
    lastVisible = static_cast<u16>(text.size());
}

KeyOutcome SupportTextField::EditKey(ActionCode code, char16_t character)
{
    const u16 length = static_cast<u16>(text.size());
    cursor = std::min(cursor, length);
    switch (code) {
    case ActionCode::Escape:
        return KeyOutcome::Close;
    case ActionCode::Backspace:
        if (cursor > 0)
            text.erase(--cursor, 1);
        break;
    case ActionCode::Delete:
        if (cursor < length)
            text.erase(cursor, 1);
        break;
    case ActionCode::Left:
        cursor = cursor > 0 ? static_cast<u16>(cursor - 1) : 0;
        break;
    case ActionCode::Right:
        cursor = std::min<u16>(static_cast<u16>(cursor + 1), length);
        break;
    case ActionCode::Home:
        cursor = 0;
        break;
    case ActionCode::End:
        cursor = length;
        break;
    default:
        // Its character, when the field takes one and has room for it.
        if (!TypesCharacter(code, character))
            return KeyOutcome::Unhandled;
        if (!pickOnly && length + 1u < capacity)
            text.insert(cursor++, 1, character);
        break;
    }
    enteredByKeyboard = true;
    return KeyOutcome::Handled;
}

void SupportTextField::ScrollToCursor(const TextWidth& width, i32 room)
{
    const u16 length = static_cast<u16>(text.size());
    cursor = std::min(cursor, length);
    const StringView all = text;
    if (width(all) <= room) {
        firstVisible = 0;
        lastVisible = length;
        return;
    }
    firstVisible = std::min(firstVisible, length);
    if (cursor < firstVisible)
        firstVisible = cursor;
    // The window ends at the cursor when the cursor went past it, and starts as early as the width allows.
    if (cursor > lastVisible || width(all.substr(firstVisible, cursor - firstVisible)) > room) {
        lastVisible = cursor;
        firstVisible = cursor;
        while (firstVisible > 0 && width(all.substr(firstVisible - 1u, cursor - firstVisible + 1u)) <= room)
            --firstVisible;
    }
    // From its start, the window shows as much as fits.
    lastVisible = std::max(lastVisible, cursor);
    while (lastVisible < length && width(all.substr(firstVisible, lastVisible - firstVisible + 1u)) <= room)
        ++lastVisible;
    while (lastVisible > cursor && width(all.substr(firstVisible, lastVisible - firstVisible)) > room)
        --lastVisible;
}

void DescriptionEditor::SetCells(usize columns, usize rows)
{
    capacity_ = 2 * (columns * rows + 1) - 1;
    if (text.size() > capacity_)
        text.resize(capacity_);
    cursor = std::min(cursor, text.size());
}

void DescriptionEditor::Wrap(const TextWidth& width, i32 room)
{
    width_ = width;
    room_ = room;
    Rewrap();
}

void DescriptionEditor::Rewrap()
{
    lines_.clear();
    const StringView all = text;
    usize start = 0;
    for (;;) {
        usize hard = all.find(u"\r\n", start);
        if (hard == StringView::npos)
            hard = all.size();
        // Break the paragraph [start, hard) into lines that fit the room.
        usize lineStart = start;
        while (width_ && lineStart < hard && width_(all.substr(lineStart, hard - lineStart)) > room_) {
            usize fits = lineStart + 1;  // At least one character to a line.
            while (fits < hard && width_(all.substr(lineStart, fits + 1 - lineStart)) <= room_)
                ++fits;
            const usize space = all.substr(lineStart, fits - lineStart + 1).find_last_of(u' ');
            if (space != StringView::npos && space > 0 && lineStart + space <= fits) {
                lines_.push_back({lineStart, lineStart + space});
                lineStart += space + 1;  // The space at the break is not shown.
            } else {
                lines_.push_back({lineStart, fits});
                lineStart = fits;
            }
        }
        lines_.push_back({lineStart, hard});
        if (hard >= all.size())
            break;
        start = hard + 2;
    }
}

usize DescriptionEditor::LineOfCursor() const
{
    usize found = 0;
    for (usize line = 0; line < lines_.size(); ++line) {
        if (lines_[line].start <= cursor)
            found = line;
    }
    return found;
}

void DescriptionEditor::PlaceCursor(usize line, usize column)
{
    line = std::min(line, lines_.size() - 1);
    const Line& target = lines_[line];
    cursor = std::min(target.start + column, target.end);
}

void DescriptionEditor::ScrollTo(usize first, usize visibleRows)
{
    visibleRows = std::max<usize>(visibleRows, 1);
    if (lines_.size() <= visibleRows) {
        firstLine = 0;
        return;
    }
    firstLine = std::min(first, lines_.size() - visibleRows);
    const usize line = LineOfCursor();
    const usize column = cursor - lines_[line].start;
    if (line < firstLine)
        PlaceCursor(firstLine, column);
    else if (line >= firstLine + visibleRows)
        PlaceCursor(firstLine + visibleRows - 1, column);
}

void DescriptionEditor::MoveVertically(i64 lines)
{
    const usize line = LineOfCursor();
    const usize column = cursor - lines_[line].start;
    const i64 target = std::clamp<i64>(static_cast<i64>(line) + lines, 0, static_cast<i64>(lines_.size()) - 1);
    PlaceCursor(static_cast<usize>(target), column);
}

KeyOutcome DescriptionEditor::EditKey(ActionCode code, char16_t character, usize visibleRows)
{
    cursor = std::min(cursor, text.size());
    const auto pairAt = [this](usize at) { return at + 1 < text.size() && text[at] == Cr && text[at + 1] == Lf; };
    switch (code) {
    case ActionCode::Escape:
        return KeyOutcome::Close;
    case ActionCode::Left:
        if (cursor >= 2 && pairAt(cursor - 2))
            cursor -= 2;
        else if (cursor > 0)
            --cursor;
        break;
    case ActionCode::Right:
        if (pairAt(cursor))
            cursor += 2;
        else if (cursor < text.size())
            ++cursor;
        break;
    case ActionCode::Up:
        MoveVertically(-1);
        break;
    case ActionCode::Down:
        MoveVertically(1);
        break;
    case ActionCode::PageUp:
    case ActionCode::PageDown: {
        const i64 page = static_cast<i64>(std::max<usize>(visibleRows, 1));
        const i64 direction = code == ActionCode::PageUp ? -1 : 1;
        const i64 last = static_cast<i64>(lines_.size()) - page;
        firstLine = static_cast<usize>(
            std::clamp<i64>(static_cast<i64>(firstLine) + direction * page, 0, std::max<i64>(last, 0)));
        MoveVertically(direction * page);
        break;
    }
    case ActionCode::Home:
        cursor = lines_[LineOfCursor()].start;
        break;
    case ActionCode::End:
        cursor = lines_[LineOfCursor()].end;
        break;
    case ActionCode::Enter:
        if (text.size() + 2 <= capacity_) {
            text.insert(cursor, u"\r\n");
            cursor += 2;
        }
        break;
    case ActionCode::Backspace:
        if (cursor >= 2 && pairAt(cursor - 2)) {
            text.erase(cursor - 2, 2);
            cursor -= 2;
        } else if (cursor > 0) {
            text.erase(--cursor, 1);
        }
        break;
    case ActionCode::Delete:
        if (pairAt(cursor))
            text.erase(cursor, 2);
        else if (cursor < text.size())
            text.erase(cursor, 1);
        break;
    default:
        if (!TypesCharacter(code, character))
            return KeyOutcome::Unhandled;
        if (text.size() < capacity_)
            text.insert(cursor++, 1, character);
        break;
    }
    Rewrap();
    KeepCursorInView(visibleRows);
    return KeyOutcome::Handled;
}

void DescriptionEditor::KeepCursorInView(usize visibleRows)
{
    visibleRows = std::max<usize>(visibleRows, 1);
    if (lines_.size() <= visibleRows) {
        firstLine = 0;
        return;
    }
    const usize line = LineOfCursor();
    if (line < firstLine)
        firstLine = line;
    else if (line >= firstLine + visibleRows)
        firstLine = line + 1 - visibleRows;
    firstLine = std::min(firstLine, lines_.size() - visibleRows);
}

SupportFocus NextSupportFocus(SupportFocus focus, bool fileAttached)
{
    auto next = static_cast<SupportFocus>((static_cast<usize>(focus) + 1) % SupportFocusCount);
    if (next == SupportFocus::DeleteButton && !fileAttached)
        next = SupportFocus::IssueButton;
    return next;
}

std::optional<usize> FocusedField(SupportFocus focus)
{
    if (focus <= SupportFocus::Subject)
        return static_cast<usize>(focus);
    return std::nullopt;
}

const std::array<IssueRow, IssueRowCount> IssueRows = [] {
    constexpr std::array<std::pair<u8, bool>, IssueRowCount> rows{{
        {0x00, true},  {0x01, false}, {0x02, false}, {0x20, true},  {0x21, false}, {0x22, false}, {0x23, false},
        {0x40, true},  {0x41, false}, {0x42, false}, {0x43, false}, {0x60, true},  {0x61, false}, {0x62, false},
        {0x63, false}, {0x80, true},  {0x81, false}, {0x82, false}, {0x83, false}, {0xA0, true},  {0xA1, false},
        {0xA2, false}, {0xA3, false}, {0xA4, false}, {0xC0, true},  {0xC1, false}, {0xC2, false}, {0xC3, false},
        {0xE0, true},  {0xE1, false}, {0xE2, false}, {0xE3, false}, {0xE4, false}, {0xE5, false}, {0xE6, false},
        {0xE7, false}, {0xE8, false}, {0xF0, true},  {0xF1, false},
    }};
    std::array<IssueRow, IssueRowCount> table{};
    for (usize row = 0; row < IssueRowCount; ++row)
        table[row] = {rows[row].first, rows[row].second, static_cast<StringId>(Str::SupportIssue00 + row)};
    return table;
}();

usize StepIssueRow(usize row, int direction)
{
    for (i64 next = static_cast<i64>(row) + direction; next >= 0 && next < static_cast<i64>(IssueRowCount);
         next += direction) {
        if (!IssueRows[static_cast<usize>(next)].category)
            return static_cast<usize>(next);
    }
    return row;
}
