// A read-only text of several lines: the subtitles of a page, the help text of the help frame, and the message of a
// message box. It wraps its text to its width and, where the text is taller than the block (the help text), scrolls
// it with a scroll bar. Three texts are special: "STR_LINE" is a separator line, "FFSGUID:" and a GUID is that image,
// and a "TVXGUID:" icon prefix is not shown.
#pragma once

#include <memory>
#include <optional>

#include "render/text/TextMeasure.h"
#include "ui/controls/SetupControl.h"

class ScrollBarControl;
struct ScrollReport;

class TextBlockControl : public SetupControl {
public:
    TextBlockControl();
    ~TextBlockControl() override;

    EFI_STATUS Initialize(const SetupControlRecord* source) override;
    EFI_STATUS Draw() override;
    EFI_STATUS HandleAction(ActionObject& action) override;
    // Never focused.
    EFI_STATUS SetFocus(bool on) override;
    EFI_STATUS SetDimensions(u16 newWidth, u16 newHeight) override;
    // The rows of the wrapped text, at the width that the frame leaves it.
    Result<u16> GetControlHeight(const FrameLayoutEntry& frame) const override;

    // Shows this text in place of the statement's: the help of a question, the message of a box. A message wraps
    // and grows the block to its lines; the help text scrolls.
    void SetText(StringView text);
    void SetText(HiiHandle package, StringId id);
    // A colour of its own, in place of the state's.
    void SetTextColour(std::optional<u32> colour) { textColour_ = colour; }

    // Up and Down of the help area: one line at a time. EFI_UNSUPPORTED without a scroll bar.
    EFI_STATUS ScrollKey(ActionObject& action);

    u16 LineCount() const { return lines_.count; }
    u16 VisibleLines() const { return visibleLines_; }
    u16 FirstLine() const;
    u16 LastLine() const;
    bool Scrolling() const { return scrolling_; }
    // The lines that a scrolled block shows: first to last, as a line list.
    String ShownLines() const;

private:
    enum class Kind : u8 {
        Subtitle,  // A statement of the control list: one line, cut with "...".
        Message,   // The body of a box: wrapped, as tall as its lines.
        Scrolled,  // The help text: wrapped, scrolled when it is taller than the block.
    };

    Kind BlockKind() const;
    String LoadText() const;
    EFI_STATUS WrapForScroll(StringView text);
    void OnScroll(const ScrollReport& report);
    void SetVisibleRange(i32 first);
    u16 LineHeight() const;

    std::unique_ptr<ScrollBarControl> scrollBar_;
    bool scrolling_ = false;
    u16 visibleLines_ = 0;
    u16 wrapWidth_ = 0;
    LineList lines_;
    bool hovered_ = false;
    bool subtitle_ = false;  // Its statement is a SUBTITLE.
    std::optional<String> text_;
    std::optional<u32> textColour_;
};
