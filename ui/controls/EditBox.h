// The one-line text fields of the setup pages: a prompt on the left and an entry field on the right with a blinking
// caret, edited in place with the keyboard and placed into with the pointer. Enter hands the text to the owner and
// Esc brings back the text from before the edit. The numeric control shows a NUMERIC question in its base, takes
// only the digits of that base, steps with '+' and '-' and keeps what it stores within the question's range and
// step; the string control shows a STRING question, masked when its prompt asks for it. A question's prompt may
// begin with edit options, ESC '{' letter value '#': 'a' lets a numeric field show and take "Auto" for its default,
// 'f' gives a fixed point's decimals, 'w' a value from which on it shows as a warning, 's' masks a string.
#pragma once

#include <optional>

#include "ui/controls/EditText.h"
#include "ui/controls/NumericValue.h"
#include "ui/controls/SetupControl.h"

enum class EditLayout : u32 {
    None = 0,
    FieldAtOffset = 0x1,  // The field stands at fieldOffsetX and fieldOffsetY from the control.
    FieldOwnSize = 0x2,   // The field is as large as the control.
    Themed = 0x4,         // The field is the theme's image.
    RowIcon = 0x8,        // The row icon stands before the prompt.
};
FLAG_ENUM(EditLayout);

struct EditOptions {
    bool autoValue = false;
    u8 decimals = 0;
    std::optional<u64> warnThreshold;
    bool masked = false;
};
// The options at the start of a prompt; scanning stops at the first character that begins none.
EditOptions ParseEditOptions(StringView prompt);

class EditBoxControl : public SetupControl {
public:
    EFI_STATUS Initialize(const SetupControlRecord* source) override;
    EFI_STATUS Draw() override;
    EFI_STATUS HandleAction(ActionObject& action) override;
    // Focusing shows the whole text as selected; leaving drops an edit that was not committed.
    EFI_STATUS SetFocus(bool on) override;
    EFI_STATUS SetDimensions(u16 newWidth, u16 newHeight) override;

    const String& Text() const { return edit_.Text(); }
    bool Editing() const { return edit_.Editing(); }
    usize Caret() const { return edit_.Caret(); }
    // What the field shows now, masked or cut as it is drawn.
    String ShownText() const;

    EditLayout layout = EditLayout::Themed;
    u16 fieldOffsetX = 0;
    u16 fieldOffsetY = 0;

protected:
    // Set before Initialize to give the field another length than its question's width suggests.
    u16 maxLength_ = 0;
    char16_t maskChar_ = 0;
    EditOptions options_;
    u8 colourIndex_ = 0;
    u16 fieldX_ = 0;

    // Enter: hands the text to the owner, as the bytes of the question's width.
    EFI_STATUS CommitText();
    Rect FieldRect() const;
    EditText edit_;

private:
    EFI_STATUS HandleKey(ActionObject& action);

    usize firstVisible_ = 0;
    bool caretShown_ = false;
    u8 blinkCountdown_ = 0;
};

class SetupNumericControl : public EditBoxControl {
public:
    EFI_STATUS Initialize(const SetupControlRecord* source) override;
    EFI_STATUS Draw() override;
    EFI_STATUS HandleAction(ActionObject& action) override;

    const NumericFormat& Format() const { return format_; }

private:
    EFI_STATUS HandleKey(ActionObject& action);
    // The cached value, its default when it is out of range, within the range.
    u64 ShownValue() const;
    EFI_STATUS Enter();
    // Leaving the field while editing commits what was typed; EFI_UNSUPPORTED when nothing was being edited.
    EFI_STATUS CommitOnLeave();
    EFI_STATUS CommitValue(u64 value);
    void ShowValue(u64 value);

    NumericFormat format_;
};

class SetupStringControl : public EditBoxControl {
public:
    EFI_STATUS Initialize(const SetupControlRecord* source) override;
    EFI_STATUS Draw() override;
    EFI_STATUS HandleAction(ActionObject& action) override;

private:
    EFI_STATUS CommitOnLeave();
};
