// What the keys do in the support form, apart from the screen: the one-line fields with their own cursor and the
// window of characters they show, the description with its CR LF line breaks and word-wrapped lines, the order in
// which Tab moves the focus, and the issue list's rows and stepping.
#pragma once

#include <array>
#include <functional>
#include <optional>
#include <vector>

#include "ActionCode.h"
#include "core/support/Strings.h"

// How a key went: taken, not this element's, or the form is to close.
enum class KeyOutcome : u8 {
    Handled,
    Unhandled,
    Close,
};

// One line of text: the field's characters, the cursor between them, and the characters that the box shows.
struct SupportTextField {
    String text;
    u16 capacity = 50;  // Characters with the terminator.
    u16 cursor = 0;
    u16 firstVisible = 0;  // The shown characters are [firstVisible, lastVisible).
    u16 lastVisible = 0;
    bool enteredByKeyboard = false;
    bool pickOnly = false;  // The Language field: its text comes from the picker; typing is ignored.

    // The keys of the field's editor; Tab, and Enter, Up and Down of the picker field are the owner's.
    KeyOutcome EditKey(ActionCode code, char16_t character);
    // The window of shown characters, moved so that the cursor stays inside it; `width` measures a run of text.
    void ScrollToCursor(const std::function<i32(StringView)>& width, i32 room);
    void SetText(StringView value);
};

// A text measure for the editors: the pixel width of a run of characters.
using TextWidth = std::function<i32(StringView)>;

// The description: free text whose line breaks are CR LF, wrapped into lines by pixel width for its box.
class DescriptionEditor {
public:
    struct Line {
        usize start = 0;  // The line shows [start, end); a break's space or CR LF after it is not shown.
        usize end = 0;
    };

    // A box of `columns` x `rows` cells holds 2 x (columns x rows + 1) - 1 characters.
    void SetCells(usize columns, usize rows);
    usize Capacity() const { return capacity_; }

    // Wraps the text for a width; every edit wraps it again with the last width given.
    void Wrap(const TextWidth& width, i32 room);
    const std::vector<Line>& Lines() const { return lines_; }
    usize LineOfCursor() const;

    // Every key of the description's editor but Tab; PgUp and PgDn move the view by `visibleRows` lines.
    KeyOutcome EditKey(ActionCode code, char16_t character, usize visibleRows);
    // The view: the first line shown (from 0); kept so that the cursor's line is shown.
    void KeepCursorInView(usize visibleRows);
    // The cursor at a line and column, clamped to the text.
    void PlaceCursor(usize line, usize column);
    // The view from this line on, as the scroll bar moves it; the cursor is pulled into the view, in its column.
    void ScrollTo(usize first, usize visibleRows);

    String text;
    usize cursor = 0;
    usize firstLine = 0;

private:
    void Rewrap();
    void MoveVertically(i64 lines);

    usize capacity_ = 0;
    std::vector<Line> lines_{Line{}};
    TextWidth width_;
    i32 room_ = 0;
};

// What Tab walks through, in its order.
enum class SupportFocus : u8 {
    Name,
    Phone,
    Country,
    Email,
    Language,
    Os,
    Subject,
    AttachButton,
    DeleteButton,  // Only while a file is attached.
    IssueButton,
    Description,
    Submit,
    Cancel,
};
inline constexpr usize SupportFocusCount = 13;
SupportFocus NextSupportFocus(SupportFocus focus, bool fileAttached);
// The field of a focus on one, if it is one.
std::optional<usize> FocusedField(SupportFocus focus);

// One row of the issue list: a category or an issue under it.
struct IssueRow {
    u8 code;
    bool category;
    StringId text;
};
inline constexpr usize IssueRowCount = 39;
extern const std::array<IssueRow, IssueRowCount> IssueRows;
// The next issue in that direction from `row`, passing categories; `row` itself at either end.
usize StepIssueRow(usize row, int direction);
