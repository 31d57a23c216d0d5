// The base of the setup controls that show a question of a page: what every one of them reads of its record (the
// opcode, its condition, its place in its variable and its value in the cache), the metrics of a row, and the rules
// that they share: a grayed-out question takes no focus, and a refreshing question counts the loop's ticks down.
#pragma once

#include <optional>

#include "core/forms/Condition.h"
#include "core/forms/IfrWalk.h"
#include "core/support/Pool.h"
#include "core/support/Strings.h"
#include "render/layout/LayoutTable.h"
#include "ui/ControlBase.h"

class SetupControl : public ControlBase {
public:
    EFI_STATUS Initialize(const SetupControlRecord* source) override;
    // The focus is refused while the question is not active; asking again for it changes nothing.
    EFI_STATUS SetFocus(bool on) override;
    Result<u16> GetControlHeight(const FrameLayoutEntry& frame) const override;

protected:
    // The question's opcode in its forms; nothing for a control of our own without one.
    std::optional<IfrOp> Opcode() const;
    ConditionState Condition() const;
    // Only active and grayed-out questions are drawn.
    static bool Shown(ConditionState state)
    {
        return state == ConditionState::Active || state == ConditionState::GrayedOut;
    }
    bool ReadOnly() const { return Has(record.flags, ControlFlags::Locked); }
    bool CallsDriver() const { return Has(record.flags, ControlFlags::CallsDriver); }
    u8 RefreshCount() const { return static_cast<u8>(std::to_underlying(record.flags) >> RefreshCountShift); }

    // Where the question's value lies in its variable, and how many bytes it takes.
    u16 ValueOffset() const;
    u16 ValueWidth() const;
    // `width` bytes of the question's value from the current copy of the cache, or of the standard defaults.
    Result<Buffer> ReadValue(u16 width, bool fromDefaults = false) const;

    StringId PromptId() const;
    String PromptText() const;
    String HelpText() const;

    static const LayoutTable& Layout();
    // The row's prompt: the row icon, and the text in the prompt column.
    void DrawPrompt(StringView text, bool grayed) const;
    // Rows take their margins around the height that the frame gives.
    void SetDimensionsWithRowMargins(u16 newWidth, u16 newHeight);

    // Counts the ticks of a refreshing question; true when its count ran out and it starts again.
    bool CountRefreshTick(u32 ticks);

    // A driver's callback may have rebuilt the page: a control that it took off is left alone from then on.
    bool Gone() const { return Retired(); }

    u16 fontWidth = 0;
    u16 fontHeight = 0;
    u8 refreshCountdown = 0;
};

// Whether any control of the current page has its popup open: while one has, the others do not refresh.
bool PageHasMarkedControl();
