#include "ui/controls/SetupControl.h"

#include <algorithm>

#include "core/forms/ExpressionData.h"
#include "core/forms/IfrQuestions.h"
#include "core/support/HiiStrings.h"
#include "core/variables/VariableCache.h"
#include "render/GraphicsContext.h"
#include "render/text/LayerHelpers.h"
#include "ui/ApplicationObject.h"
#include "ui/PageObject.h"

EFI_STATUS SetupControl::Initialize(const SetupControlRecord* source)
{
    TRY(ControlBase::Initialize(source));
    if (const auto op = Opcode()) {
        if (const StringId help = GetHelpStringId(*op); help != 0 && (record.help & 0xFFFF) == 0)
            record.help = help;
    }
    if (const GraphicsContext* graphics = Graphics()) {
        fontWidth = graphics->fontWidth;
        fontHeight = graphics->fontHeight;
    }
    refreshCountdown = RefreshCount();
    focus = false;
    return EFI_SUCCESS;
}

EFI_STATUS SetupControl::SetFocus(bool on)
{
    if (on && Condition() != ConditionState::Active)
        return EFI_UNSUPPORTED;
    if (on && focus)
        return EFI_SUCCESS;
    focus = on;
    drawn = false;
    return EFI_SUCCESS;
}

Result<u16> SetupControl::GetControlHeight(const FrameLayoutEntry&) const
{
    return u16{1};
}

std::optional<IfrOp> SetupControl::Opcode() const
{
    if (record.question == 0)
        return std::nullopt;
    return QuestionOpcodeOf(record);
}

ConditionState SetupControl::Condition() const
{
    if (record.question == 0)
        return ConditionState::Active;
    return EvaluateControlCondition(record);
}

u16 SetupControl::ValueOffset() const
{
    return GetControlVarOffset(record);
}

u16 SetupControl::ValueWidth() const
{
    const auto op = Opcode();
    return op ? GetQuestionWidth(*op) : 0;
}

Result<Buffer> SetupControl::ReadValue(u16 width, bool fromDefaults) const
{
    Buffer value = TRY(Buffer::Allocate(width));
    TRY(VariableCache().ReadValue(record.variableIndex, ValueOffset(), value.AsBytes(), fromDefaults));
    return value;
}

StringId SetupControl::PromptId() const
{
    const auto op = Opcode();
    return op ? GetPromptStringId(*op) : static_cast<StringId>(record.prompt & 0xFFFF);
}

String SetupControl::PromptText() const
{
    const StringId id = PromptId();
    return id == 0 ? String() : LoadHiiString(record.package, id);
}

String SetupControl::HelpText() const
{
    const StringId id = static_cast<StringId>(record.help & 0xFFFF);
    return id == 0 ? String() : LoadHiiString(record.package, id);
}

const LayoutTable& SetupControl::Layout()
{
    const GraphicsContext* graphics = Graphics();
    return graphics && graphics->layout ? *graphics->layout : LayoutTable1024;
}

void SetupControl::DrawPrompt(StringView text, bool grayed) const
{
    if (text.empty())
        return;
    const ControlMetrics& metrics = Layout().controls;
    const i32 top = y + (i32{height} - metrics.rowHeight) / 2;
    CreateRowIconLayer(metrics.rowIconX, top, metrics.rowHeight);
    DrawControlText(x, top, metrics.promptWidth, metrics.rowHeight, text, fontWidth, fontHeight, focus,
                    grayed ? ControlGrayedOut : 0);
}

void SetupControl::SetDimensionsWithRowMargins(u16 newWidth, u16 newHeight)
{
    const ControlMetrics& metrics = Layout().controls;
    ControlBase::SetDimensions(newWidth, static_cast<u16>(newHeight + metrics.rowPadding + metrics.rowSpacing));
}

bool SetupControl::CountRefreshTick(u32 ticks)
{
    if (refreshCountdown == 0)
        return false;
    if (std::max<u32>(ticks, 1) < refreshCountdown) {
        refreshCountdown = static_cast<u8>(refreshCountdown - std::max<u32>(ticks, 1));
        return false;
    }
    refreshCountdown = RefreshCount();
    return true;
}

bool PageHasMarkedControl()
{
    const ApplicationObject* application = Application();
    const PageObject* page = application ? application->CurrentPage() : nullptr;
    return page && page->HasExpandedControl();
}
