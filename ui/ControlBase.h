// The base of every control: a rectangle on the screen with colours and a focus, and, for a control that shows a
// question, a copy of the head of the question's control record. Setup controls, widgets, windows and dialogs all
// derive from it; a frame lays them out by the height in their head.
#pragma once

#include <functional>
#include <memory>

#include "Result.h"
#include "core/support/Bytes.h"
#include "core/support/ControlColors.h"
#include "core/variables/SetupDataRecords.h"
#include "render/Pixels.h"
#include "render/layout/LayoutTable.h"
#include "ui/ObjectBase.h"

enum class ControlEventKind : u32 {
    GoToPage = 1,
    ValueChanged = 2,
    PasswordChanged = 7,
    TabJump = 8,
};

// What a control reports to the frame that holds it: a page to go to, or a value that the user chose.
struct ControlEvent {
    ControlEventKind kind;
    u32 pageIndex = 0;  // GoToPage and TabJump.
    // ValueChanged and PasswordChanged: where the value goes, and its bytes (for a password, its characters).
    u32 variableIndex = 0;
    u32 offset = 0;
    Bytes value;
};

// The class flag of a control whose popup is open: while it is, the control takes every action of its page.
inline constexpr u8 ControlExpanded = 1;

class ControlBase : public ObjectBase {
public:
    // How the owner hears of an event. It may rebuild the page, and with it retire the control that reports.
    using EventHandler = std::function<void(ControlBase& control, const ControlEvent& event)>;

    ControlBase() = default;

    // Copies the head of the question's record. Null is a control that shows no question, and copies nothing; a
    // record that is not valid or names no opcode gives EFI_UNSUPPORTED and copies nothing either.
    virtual EFI_STATUS Initialize(const SetupControlRecord* record);

    // EFI_UNSUPPORTED when the focus is already `on`; otherwise the control is drawn anew.
    virtual EFI_STATUS SetFocus(bool on);
    virtual EFI_STATUS SetPosition(u16 newX, u16 newY);
    virtual EFI_STATUS SetDimensions(u16 newWidth, u16 newHeight);
    // A background of 0 keeps the one there is.
    virtual EFI_STATUS SetAttributes(u8 newForeground, u8 newBackground);
    // What the control needs of a frame's height. Every class that a frame holds answers; the base cannot.
    virtual Result<u16> GetControlHeight(const FrameLayoutEntry& frame) const;

    void SetEventHandler(EventHandler handler) { handler_ = std::move(handler); }

    bool Expanded() const { return classFlag == ControlExpanded; }
    Rect Bounds() const { return {x, y, width, height}; }
    bool Contains(u32 pointX, u32 pointY) const
    {
        return pointX >= x && pointX < u32{x} + width && pointY >= y && pointY < u32{y} + height;
    }

    // Taken off its page by a rebuild while it may still be on the stack; see RetireControl.
    bool Retired() const { return retired_; }

    // The head: what every class and every frame reads of a control.
    SetupControlRecord record{};  // Zero for a control that shows no question.
    u16 x = 0;
    u16 y = 0;
    u16 width = 0;
    u16 height = 0;
    u8 foreground = 0;  // EFI text attributes.
    u8 background = 0;
    bool focus = false;
    u8 classFlag = 0;  // The derived class's marked or expanded state.
    FrameType frameType = FrameType::ControlList;
    bool drawn = false;  // The layers show the current state; cleared to force a repaint.

protected:
    // The SetFocus of classes that take the focus as it comes: EFI_SUCCESS also when it did not change.
    EFI_STATUS StoreFocus(bool on)
    {
        focus = on;
        return EFI_SUCCESS;
    }

    // Tells the owner. False when its callback retired this control (a driver's callback rebuilt the page): the
    // caller then returns at once and reads nothing more of the control, whose record may point into forms that
    // are gone.
    [[nodiscard]] bool Report(const ControlEvent& event);

private:
    friend void RetireControl(std::unique_ptr<ControlBase> control);

    EventHandler handler_;
    bool retired_ = false;
};

// The colours of the setup controls, as the members of the colour hook point make them.
ControlColors GetControlColors();

// A rebuild takes controls off a page while one of them may be on the stack, in its HandleAction or in a callback of
// its own: they are kept until the setup loop is back on top, which releases them.
void RetireControl(std::unique_ptr<ControlBase> control);
// Only where no control can be on the stack: at the top of the setup loop, and when setup ends.
void ReleaseRetiredControls();
// At a new load of the image: the controls that an earlier load retired and never released are that load's, dropped
// with its memory rather than freed.
void ForgetRetiredControls();
