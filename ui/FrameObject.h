// A rectangle of a setup page whose kind and geometry come from the frame list of the current layout table. The
// control-list frame holds the page's questions as a vertical list with a keyboard focus, which scrolls when the
// list is taller than the frame; the other frames hold the tab bar, the help text, the clock and the language
// selector. A frame creates its controls from their records through the control-type registry, and hears their
// events: a page to go to, a value chosen.
#pragma once

#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "core/variables/SetupData.h"
#include "render/layout/LayoutTable.h"
#include "ui/ControlBase.h"

class ScrollBarControl;
struct ScrollReport;

class FrameObject : public ObjectBase {
public:
    static constexpr u32 NoFocus = 0xFFFFFFFF;

    FrameObject();
    ~FrameObject() override;

    EFI_STATUS Initialize(const FrameLayoutEntry& entry);
    EFI_STATUS Draw() override;
    EFI_STATUS HandleAction(ActionObject& action) override;

    // Creates the control of the record's type and appends it. EFI_UNSUPPORTED for a record that the frame does not
    // show: a type without a class, the language question (which the language selector takes), the alarm group.
    EFI_STATUS AddControl(const SetupControlRecord& record);
    // Appends a control that was created elsewhere, after initialising it with the record (null for none). A control
    // that fails to initialise is destroyed, and its status returned.
    EFI_STATUS AdoptControl(std::unique_ptr<ControlBase> control, const SetupControlRecord* record);
    // Fills a new frame as its type wants: the page's questions, the tab bar, the help text, the clock, the
    // language selector.
    EFI_STATUS FillByType(const SetupPage& page);
    EFI_STATUS FillPageControls(const SetupPage& page);
    // One row of our own with the statement's prompt and help; the first that takes the focus gets it.
    EFI_STATUS AddStaticLabel(const u8* statement, u32& index, bool& focused);
    // Takes the controls off the frame for a rebuild. They are retired, not destroyed: one may be on the stack.
    void ClearControls();

    // Moves the focus to the control, and takes it from the others. False when the control refuses it.
    bool SetFocusTo(u32 index);
    EFI_STATUS MoveFocus(bool up);
    EFI_STATUS PageUp();
    EFI_STATUS PageDown();
    enum class KnownEnd : u8 { First, Last };
    // Recomputes the other end of the visible range from the end that is known.
    void ComputeVisibleRange(KnownEnd known);
    // Scrolls so that the control nearest to the pixel offset in the list comes first.
    void ScrollToOffset(i32 offset);

    u32 Count() const { return u32(controls_.size()); }
    ControlBase* Control(u32 index) const { return index < controls_.size() ? controls_[index].get() : nullptr; }
    ControlBase* FocusedControl() const { return Control(focused); }
    std::span<const std::unique_ptr<ControlBase>> Controls() const { return controls_; }
    FrameType Type() const { return layout.type; }
    ScrollBarControl* ScrollBar() const { return scrollShown ? scrollBar_.get() : nullptr; }
    Rect Bounds() const { return {layout.left, layout.top, layout.width, layout.height}; }

    FrameLayoutEntry layout{};
    u16 pageId = 0;   // Of the page that the frame belongs to.
    u32 skipped = 0;  // Records of markers (type 0) that were offered and not added.
    u32 focused = NoFocus;
    bool scrollShown = false;
    u32 first = 0;  // The visible range of the control list.
    u32 last = 0;

private:
    struct Position {
        u16 y;
        u16 x;
    };

    EFI_STATUS HandlePointer(ActionObject& action);
    EFI_STATUS PointerAction(ActionObject& action);
    bool ControlShown(u32 index) const;  // Active or grayed out: it takes room in the list.
    EFI_STATUS ShowScrollBar(const std::vector<bool>& shown);
    void Scrolled(const ScrollReport& report);
    i32 ShownHeight(u32 from, u32 to) const;

    std::vector<std::unique_ptr<ControlBase>> controls_;
    std::vector<Position> positions_;              // Where each control stood when it was added.
    std::unique_ptr<ScrollBarControl> scrollBar_;  // Made when the list first needs it.
};

// The question whose options the header's language selector shows, rather than a row of its page.
bool IsLanguageQuestion(const SetupControlRecord& record);
// That question wherever it stands in the setup data: the frames of the pages before its own are filled before it is
// seen.
std::optional<SetupControlRecord> FindLanguageQuestion();
// Keeps the record as the language selector's question, unless the screen keeps one already.
void KeepLanguageQuestion(const SetupControlRecord& record);

// The index of the first frame of that type in the current layout's frame list; the list's length when there is
// none.
u32 FindFrameIndexByType(FrameType type);

// After the text console's mode was set again (SetConsoleTextMode, which the caller runs first): the pointer is
// started again, linked to the screen, without which it would not be drawn, and shown.
void ResetFrameLayout();

// The frame's answers to its controls' events, which the control-type registry attaches.
void GoToPageCallback(FrameObject& frame, ControlBase& control, const ControlEvent& event);
void TabJumpCallback(FrameObject& frame, ControlBase& control, const ControlEvent& event);
void ValueChangedCallback(FrameObject& frame, ControlBase& control, const ControlEvent& event);
void PasswordChangedCallback(FrameObject& frame, ControlBase& control, const ControlEvent& event);
