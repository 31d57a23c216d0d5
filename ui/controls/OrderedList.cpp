#include "ui/controls/OrderedList.h"

#include <cstring>

#include "ActionCode.h"
#include "core/forms/Callback.h"
#include "core/forms/IfrQuestions.h"
#include "core/support/HiiStrings.h"
#include "core/variables/VariableCache.h"
#include "render/text/LayerHelpers.h"
#include "ui/ActionObject.h"
#include "ui/dialogs/ListBox.h"
#include "ui/widgets/Button.h"
#include "ui/widgets/ScrollBar.h"

namespace {

u8 ElementSize(const SetupControlRecord& record)
{
    const auto type = GetOneOfValueType(record);
    return type && type->size != 0 && type->size <= sizeof(u64) ? type->size : 1;
}

}  // namespace

void SetupOrderedListControl::SortByStoredOrder()
{
    const u8 size = ElementSize(record);
    const u16 width = ValueWidth();
    const usize containers = width / size;
    const auto stored = ReadValue(width);
    if (!stored || options_.size() < 2)
        return;
    for (usize i = 0; i + 1 < options_.size() && i < containers; ++i) {
        u64 wanted = 0;
        std::memcpy(&wanted, stored->data() + i * size, size);
        for (usize j = i + 1; j < options_.size(); ++j) {
            if (options_[j].value == wanted) {
                std::swap(options_[i], options_[j]);
                break;
            }
        }
    }
}

EFI_STATUS SetupOrderedListControl::Draw()
{
    if (popup_)
        return popup_->Draw();
    const ConditionState state = Condition();
    if (!Shown(state))
        return EFI_UNSUPPORTED;
    const bool grayed = state == ConditionState::GrayedOut;
    TRY(ReadOptions());
    SortByStoredOrder();
    drawn = true;

    DrawPrompt(PromptText(), grayed);
    String entry;
    if (!options_.empty() && options_.front().text != 0)
        entry = StripColorEscapes(LoadHiiString(optionsPackage_, options_.front().text), fontWidth, fontHeight);
    return DrawValue(std::move(entry), u"[]", grayed);
}

void SetupOrderedListControl::FillPopup()
{
    popup_->stringIds.clear();
    popup_->optionIndex.clear();
    for (usize i = 0; i < options_.size(); ++i) {
        popup_->stringIds.push_back(options_[i].text);
        popup_->optionIndex.push_back(static_cast<u16>(i));
    }
    popup_->package = optionsPackage_;
    popup_->drawn = false;
}

EFI_STATUS SetupOrderedListControl::MoveEntry(bool up)
{
    if (options_.empty() || (up ? current_ == 0 : current_ + 1u >= options_.size()))
        return EFI_NOT_FOUND;
    const u16 other = up ? current_ - 1 : current_ + 1;
    std::swap(options_[current_], options_[other]);
    current_ = other;
    if (popup_) {
        FillPopup();
        popup_->SelectOption(current_);
    }
    return EFI_SUCCESS;
}

void SetupOrderedListControl::CommitOrder()
{
    const SetupControlRecord head = record;
    const bool wordEntries =
        head.variableIndex == Variable::BootOrder || head.variableIndex == Variable::LegacyDevOrder;
    const u8 size = wordEntries ? sizeof(u16) : ElementSize(head);
    const usize width =
        wordEntries ? options_.size() * sizeof(u16) : std::max<usize>(ValueWidth(), options_.size() * size);
    std::vector<u8> value(width, 0);
    for (usize i = 0; i < options_.size() && (i + 1) * size <= width; ++i)
        std::memcpy(value.data() + i * size, &options_[i].value, size);

    QuestionHandOver().orderedListEntries = static_cast<u16>(options_.size());
    SnapshotControlValue(&head);
    if (!Report({.kind = ControlEventKind::ValueChanged,
                 .variableIndex = head.variableIndex,
                 .offset = ValueOffset(),
                 .value = Bytes(value.data(), value.size())}))
        return;
    if (Has(head.flags, ControlFlags::CallsDriver))
        RunQuestionCallback(head, head.questionId, IfrValueType::Number8, QuestionCallback::Change);
}

EFI_STATUS SetupOrderedListControl::HandleAction(ActionObject& action)
{
    if (action.IsTicks())
        return HandleRefreshTick(action);
    if (ReadOnly() || !focus)
        return EFI_UNSUPPORTED;
    ActionCode code = ActionCode::None;
    if (action.IsKey() || (action.IsPointer() && Contains(action.pointer.x, action.pointer.y)))
        code = action.Code();

    if (!popup_) {
        if (code != ActionCode::Enter && code != ActionCode::Click)
            return EFI_UNSUPPORTED;
        return OpenPopup();
    }

    const EFI_STATUS status = popup_->HandleAction(action);
    if (popupClosed_) {
        ClosePopup();
        CommitOrder();
        return EFI_SUCCESS;
    }
    current_ = popup_->OptionOfRow(popup_->selected);
    if (action.IsPointer())
        code = action.Code();
    if (code == ActionCode::Increase || code == ActionCode::Decrease) {
        MoveEntry(code == ActionCode::Increase);
        return EFI_SUCCESS;
    }
    return status;
}
