// The text of a one-line entry while the user edits it in place: the text and the copy that Esc brings back, the
// caret, and whether editing has begun. Until it has, the whole text shows as selected and the first typed character
// replaces it. The edit box and the password entry window share it. A secret entry is overwritten before its memory
// goes back, and its buffers are sized once so that no edit leaves a copy behind in freed memory.
#pragma once

#include <algorithm>

#include "core/support/Strings.h"

class EditText {
public:
    EditText() = default;
    EditText(const EditText&) = delete;
    EditText& operator=(const EditText&) = delete;
    ~EditText() { Wipe(); }

    // `limit` characters at most; the text keeps what fits of `initial`, and the caret stands at its end.
    void Reset(StringView initial, usize limit, bool secret);
    // Replaces the text, as the field shows a new value when it is not being edited.
    void SetText(StringView text);

    const String& Text() const { return text_; }
    usize Limit() const { return limit_; }
    usize Caret() const { return caret_; }
    bool Editing() const { return editing_; }
    // Once editing has begun the text shows plain; before, as selected.
    bool PlainText() const { return plainText_; }
    void SetPlainText(bool plain) { plainText_ = plain; }
    void SetCaret(usize caret) { caret_ = std::min(caret, text_.size()); }
    void CaretToEnd() { caret_ = text_.size(); }

    // False when editing had begun already; otherwise keeps the text to come back to.
    bool BeginEdit();
    // Begins editing with an empty text; false when editing had begun already.
    bool StartFreshEdit();
    void EndEdit() { editing_ = false; }
    // Esc: the text from before the edit, the caret at its end.
    void Restore();

    // At the caret, while the text is shorter than the limit. False when it is full.
    bool Insert(char16_t character);
    // The character before the caret; false at the start.
    bool DeleteBackward();
    // The character at the caret; false at the end.
    bool DeleteForward();
    void MoveCaret(int by);

    // Overwrites the text and the copy.
    void Wipe();

private:
    String text_;
    String backup_;
    usize limit_ = 0;
    usize caret_ = 0;
    bool editing_ = false;
    bool plainText_ = false;
    bool secret_ = false;
};
