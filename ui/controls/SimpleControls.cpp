#include "ui/controls/SimpleControls.h"

#include <algorithm>

#include "ActionCode.h"
#include "core/forms/Callback.h"
#include "core/forms/CallbackContext.h"
#include "core/forms/ConditionChecks.h"
#include "core/forms/IfrQuestions.h"
#include "core/support/HiiStrings.h"
#include "core/variables/Saving.h"
#include "render/Pointer.h"
#include "render/text/LayerHelpers.h"
#include "render/text/TextRendering.h"
#include "ui/ActionObject.h"

namespace {

constexpr u16 NoDefaultStore = 0xFFFF;
constexpr u8 PeriodicActionTicks = 20;  // Two seconds.
constexpr u32 TextColour = 0xFFFFFF;

// The row of a label, reset or action control: its prompt in the prompt column, centred in the row.
EFI_STATUS DrawRowText(const ControlBase& control, StringView text, i32 width, u16 fontWidth, u16 fontHeight,
                       bool grayed, const ControlMetrics& metrics)
{
    const i32 top = control.y + (i32{control.height} - metrics.rowHeight) / 2;
    return DrawControlText(control.x, top, width, metrics.rowHeight, text, fontWidth, fontHeight, control.focus,
                           grayed ? ControlGrayedOut : 0);
}

bool IsEnter(ActionObject& action)
{
    return (action.IsKey() || action.IsPointer()) && action.Code() == ActionCode::Enter;
}

}  // namespace

EFI_STATUS SetupLabelControl::Draw()
{
    const ConditionState state = Condition();
    if (!Shown(state))
        return EFI_UNSUPPORTED;
    // A row without a prompt still shows, as a blank that can be chosen.
    const String prompt = PromptText();
    const StringView text = prompt.empty() ? StringView(u" ") : StringView(prompt);
    drawn = true;
    return DrawRowText(*this, text, width, 0, 0, state == ConditionState::GrayedOut, Layout().controls);
}

EFI_STATUS SetupLabelControl::HandleAction(ActionObject& action)
{
    if (!action.IsKey() || action.Code() != ActionCode::Enter)
        return EFI_UNSUPPORTED;
    static_cast<void>(Report({.kind = ControlEventKind::GoToPage, .pageIndex = record.pageId}));
    return EFI_SUCCESS;
}

EFI_STATUS SetupResetControl::Draw()
{
    const ConditionState state = Condition();
    if (!Shown(state))
        return EFI_UNSUPPORTED;
    const String text = PromptText();
    drawn = true;
    return DrawRowText(*this, text, width, fontWidth, fontHeight, state == ConditionState::GrayedOut,
                       Layout().controls);
}

EFI_STATUS SetupResetControl::HandleAction(ActionObject& action)
{
    if (!IsEnter(action))
        return EFI_UNSUPPORTED;
    const auto op = Opcode();
    if (!op || !op->Is(IfrOpcode::ResetButton))
        return EFI_UNSUPPORTED;
    const auto reset = op->Read<EfiIfrResetButton>();
    if (!reset || reset->defaultId == NoDefaultStore)
        return EFI_UNSUPPORTED;
    const SetupControlRecord head = record;
    return ApplyDefaultStoreToPage(head, reset->defaultId);
}

EFI_STATUS SetupResetControl::SetDimensions(u16 newWidth, u16 newHeight)
{
    SetDimensionsWithRowMargins(newWidth, newHeight);
    return EFI_SUCCESS;
}

EFI_STATUS SetupActionControl::SetDimensions(u16 newWidth, u16 newHeight)
{
    SetDimensionsWithRowMargins(newWidth, newHeight);
    return EFI_SUCCESS;
}

EFI_STATUS SetupActionControl::Draw()
{
    const ConditionState state = Condition();
    if (!Shown(state))
        return EFI_UNSUPPORTED;
    const String text = PromptText();
    if (text.empty())
        return EFI_OUT_OF_RESOURCES;
    drawn = true;
    const ControlMetrics& metrics = Layout().controls;
    DrawRowText(*this, text, metrics.promptWidth, fontWidth, fontHeight, state == ConditionState::GrayedOut, metrics);
    return EFI_SUCCESS;
}

EFI_STATUS SetupActionControl::HandleAction(ActionObject& action)
{
    if (action.IsTicks()) {
        if (!CountRefreshTick(action.ticks))
            return EFI_UNSUPPORTED;
        const auto condition = ConditionOpcodeOf(record);
        const auto question = Opcode();
        if (!condition || !question || GetSuppressIfValue(*condition, *question) != PeriodicActionValue)
            return EFI_SUCCESS;
        refreshCountdown = std::max(refreshCountdown, PeriodicActionTicks);
        const SetupControlRecord head = record;
        return ActionPeriodicCallback(head);
    }
    if (!action.IsKey() || action.Code() != ActionCode::Enter)
        return EFI_UNSUPPORTED;

    if (RunningPointer())
        HidePointer();
    if (Has(record.flags, ControlFlags::ResetRequired))
        SetupExit().resetRequired = true;
    // The driver may replace its forms while it is called: it gets a copy of the record, and this control is not
    // read again afterwards.
    const SetupControlRecord head = record;
    RouteActionConfig(head);
    if (Has(head.flags, ControlFlags::CallsDriver)) {
        SnapshotControlValue(nullptr);
        RunQuestionCallback(head, head.questionId, IfrValueType::Number8, QuestionCallback::Change);
    }
    return EFI_SUCCESS;
}

EFI_STATUS ActionPeriodicCallback(const SetupControlRecord& record)
{
    if (!Has(record.flags, ControlFlags::CallsDriver))
        return EFI_SUCCESS;
    const auto op = QuestionOpcodeOf(record);
    EfiIfrTypeValue value{};
    value.string = op ? GetPromptStringId(*op) : 0;
    const CallbackScope scope({.package = record.package, .variableIndex = record.variableIndex});
    return CallConfigAccessCallback(record.package, record.questionId, IfrValueType::Other, &value,
                                    BrowserAction::Changing);
}

EFI_STATUS SetupTextControl::Initialize(const SetupControlRecord* source)
{
    TRY(SetupControl::Initialize(source));
    foreground = 8;  // Dark gray.
    LoadTexts();
    return EFI_SUCCESS;
}

void SetupTextControl::LoadTexts()
{
    const auto op = Opcode();
    if (!op || !op->Is(IfrOpcode::Text))
        return;
    const auto text = op->Read<EfiIfrText>();
    if (!text)
        return;
    const String prompt =
        text->statement.prompt == 0 ? String() : LoadHiiString(record.package, text->statement.prompt);
    const String textTwo = text->textTwo == 0 ? String() : LoadHiiString(record.package, text->textTwo);
    SetTexts(&prompt, &textTwo);
}

void SetupTextControl::SetTexts(const String* newPrompt, const String* newTextTwo)
{
    if (newPrompt)
        prompt_ = *newPrompt;
    if (newTextTwo)
        textTwo_ = *newTextTwo;
}

EFI_STATUS SetupTextControl::SetFocus(bool)
{
    return EFI_UNSUPPORTED;
}

EFI_STATUS SetupTextControl::SetDimensions(u16 newWidth, u16 newHeight)
{
    SetDimensionsWithRowMargins(newWidth, newHeight);
    return EFI_SUCCESS;
}

EFI_STATUS SetupTextControl::Draw()
{
    // A grayed-out text is not drawn at all.
    if (Condition() != ConditionState::Active)
        return EFI_UNSUPPORTED;
    LoadTexts();
    if (prompt_.empty())
        return EFI_UNSUPPORTED;
    drawn = true;

    const LayoutTable& layout = Layout();
    const ControlMetrics& metrics = layout.controls;
    constexpr TextFlags Flags = TextFlags::Left | TextFlags::SingleLine;
    const i32 secondX = metrics.secondTextInset + metrics.secondTextGap;
    const i32 secondWidth =
        i32{width} - layout.frameMetrics.scrollBarRoom - metrics.secondTextGap - metrics.secondTextInset;
    const bool twoTexts = !textTwo_.empty() && secondWidth > 0;
    // Beside a second text the prompt keeps to its column, so that the two never overlap.
    const i32 promptWidth = twoTexts ? std::min<i32>(width, secondX) : width;
    TRY(DrawText(x, y, promptWidth, height, prompt_, fontWidth, fontHeight, Flags, TextColour, KeyColour));
    if (!twoTexts)
        return EFI_SUCCESS;
    return CreateTextLayer(x + secondX, y, secondWidth, height, textTwo_, fontWidth, fontHeight, KeyColour, TextColour,
                           Flags);
}

EFI_STATUS SetupTextControl::HandleAction(ActionObject& action)
{
    if (!action.IsTicks() || RefreshCount() == 0)
        return EFI_UNSUPPORTED;
    if (!CountRefreshTick(action.ticks))
        return EFI_UNSUPPORTED;
    drawn = false;
    return EFI_SUCCESS;
}
