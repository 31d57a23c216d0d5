#include "ui/controls/OneOf.h"

#include <algorithm>
#include <cstring>

#include "ActionCode.h"
#include "core/forms/Callback.h"
#include "core/forms/IfrQuestions.h"
#include "core/support/HiiStrings.h"
#include "core/variables/LoadOptions.h"
#include "core/variables/OrderQuestions.h"
#include "core/variables/VariableCache.h"
#include "render/text/LayerHelpers.h"
#include "render/text/TextMeasure.h"
#include "ui/ActionObject.h"
#include "ui/dialogs/ListBox.h"
#include "ui/widgets/Button.h"
#include "ui/widgets/ScrollBar.h"

namespace {

constexpr u32 ValueText = 0xC8C8C8;
constexpr u32 FocusedValueText = 0x00FCFF;
constexpr StringView Ellipsis = u"...";

u64 ValueOf(Bytes bytes)
{
    u64 value = 0;
    std::memcpy(&value, bytes.data(), std::min(bytes.size(), sizeof(value)));
    return value;
}

}  // namespace

SetupOneOfControl::SetupOneOfControl() = default;
SetupOneOfControl::~SetupOneOfControl() = default;

EFI_STATUS SetupOneOfControl::Initialize(const SetupControlRecord* source)
{
    TRY(SetupControl::Initialize(source));
    optionsPackage_ = record.package;
    TRY(ReadOptions());
    if (CallsDriver()) {
        hasCallback_ = true;
        callbackQuestion_ = record.questionId;
    }
    popup_.reset();
    popupClosed_ = false;

    valueButton_ = TRY(TryMake<ButtonControl>());
    const EFI_STATUS status = valueButton_->Initialize(nullptr);
    const LayoutImages& images = Layout().images;
    const Guid states[] = {images.valueButton, images.valueButtonFocused};
    valueButton_->SetImage(ButtonImageMode::BackArrow, states);
    return status;
}

EFI_STATUS SetupOneOfControl::ReadOptions()
{
    const OneOfOptions read = TRY(GetOneOfOptions(record));
    std::vector<Option> options;
    options.reserve(read.texts.size());
    for (usize i = 0; i < read.texts.size() && i < read.values.size(); ++i)
        options.push_back({read.texts[i], read.values[i]});
    options_ = std::move(options);
    if (read.package)
        optionsPackage_ = read.package;
    if (read.hasCallback) {
        hasCallback_ = true;
        callbackQuestion_ = read.questionId;
    }
    return EFI_SUCCESS;
}

EFI_STATUS SetupOneOfControl::SetDimensions(u16 newWidth, u16 newHeight)
{
    SetDimensionsWithRowMargins(newWidth, newHeight);
    return EFI_SUCCESS;
}

bool SetupOneOfControl::IsOrderQuestion() const
{
    return record.variableIndex == Variable::BootOrder || record.variableIndex == Variable::LegacyDevOrder ||
           record.variableIndex == Variable::DriverOrder;
}

bool SetupOneOfControl::RepairValue(u64 value)
{
    const u16 width = std::min<u16>(ValueWidth(), sizeof(u64));
    if (width == 0)
        return false;
    // The repair is saved with the user's edits, but is none of them: a driver's forms shown through SendForm still
    // end with Esc at once when the user changed nothing.
    SetupVariableCache& cache = VariableCache();
    const bool changesPending = cache.changesPending;
    const EFI_STATUS written =
        cache.WriteValue(record.variableIndex, ValueOffset(), Bytes(reinterpret_cast<const u8*>(&value), width));
    cache.changesPending = changesPending;
    return written == EFI_SUCCESS;
}

void SetupOneOfControl::SyncSelection()
{
    current_ = 0;
    const u16 width = std::min<u16>(ValueWidth(), 16);
    const auto stored = ReadValue(width);
    if (!stored || options_.empty())
        return;
    const u64 value = ValueOf(stored->AsBytes());
    const auto match = [&](u64 wanted) {
        return std::ranges::find_if(options_, [&](const Option& option) { return option.value == wanted; });
    };
    if (const auto found = match(value); found != options_.end()) {
        current_ = static_cast<u16>(found - options_.begin());
        return;
    }
    if (record.variableIndex == Variable::BootOrder || record.variableIndex == Variable::DriverOrder)
        return;

    if (record.width != 0) {
        if (const auto standard = ReadValue(width, true)) {
            const auto found = match(ValueOf(standard->AsBytes()));
            if (found != options_.end() && RepairValue(found->value)) {
                current_ = static_cast<u16>(found - options_.begin());
                return;
            }
        }
    }
    const auto smallest =
        std::ranges::min_element(options_, [](const Option& a, const Option& b) { return a.value < b.value; });
    current_ = static_cast<u16>(smallest - options_.begin());
    RepairValue(smallest->value);
}

EFI_STATUS SetupOneOfControl::Draw()
{
    if (popup_)
        return popup_->Draw();
    const ConditionState state = Condition();
    if (!Shown(state))
        return EFI_UNSUPPORTED;
    const bool grayed = state == ConditionState::GrayedOut;
    if (ReadOptions() == EFI_SUCCESS)
        SyncSelection();
    drawn = true;

    DrawPrompt(PromptText(), grayed);

    String text;
    if (current_ < options_.size() && options_[current_].text != 0)
        text = StripColorEscapes(LoadHiiString(optionsPackage_, options_[current_].text), fontWidth, fontHeight);
    return DrawValue(std::move(text), u"", grayed);
}

EFI_STATUS SetupOneOfControl::DrawValue(String text, StringView brackets, bool grayed)
{
    const LayoutTable& layout = Layout();
    const u16 buttonFontWidth = valueButton_->fontWidth;
    const u16 buttonFontHeight = valueButton_->fontHeight;
    // The value stands centred in the button: it keeps clear of the list arrow at the right end on both sides.
    const i32 room = i32{layout.controls.valueWidth} -
                     std::max<i32>(layout.button.textMarginX, 2 * layout.controls.valueArrowWidth) -
                     GetStringPixelWidth(brackets, buttonFontWidth, buttonFontHeight);
    const usize fits =
        FitCharsInPixelWidth(text, buttonFontWidth, buttonFontHeight, static_cast<u64>(std::max(room, 0)));
    if (fits < text.size()) {
        text.resize(fits);
        text.replace(text.size() - std::min(text.size(), Ellipsis.size()), Ellipsis.size(), Ellipsis);
    }
    valueText_ = brackets.size() == 2 ? brackets.front() + text + brackets.back() : std::move(text);

    valueButton_->SetFillColors(0, 0, 0, 0, 0, 0, 0, grayed ? GrayedTextColour : ValueText,
                                grayed ? GrayedTextColour : FocusedValueText);
    valueButton_->SetPosition(static_cast<u16>(x + layout.controls.valueGap + layout.controls.promptWidth),
                              static_cast<u16>(y + std::max(0, (i32{height} - valueButton_->height) / 2)));
    valueButton_->SetText(valueText_.c_str());
    valueButton_->focus = focus;
    valueButton_->drawn = false;
    return valueButton_->Draw();
}

void SetupOneOfControl::ClosePopup()
{
    popup_.reset();
    popupClosed_ = false;
    chosenRow_.reset();
    classFlag = 0;
    drawn = false;
}

EFI_STATUS SetupOneOfControl::OpenPopup()
{
    auto popup = TryMake<ListBoxBase>();
    if (!popup)
        return EFI_SUCCESS;  // The list is not opened, and the user is not told.
    popup_ = std::move(*popup);
    classFlag = ControlExpanded;
    if (Failed(popup_->Initialize(&record))) {
        ClosePopup();
        return EFI_SUCCESS;
    }
    FillPopup();
    if (current_ >= options_.size())
        current_ = 0;
    popup_->SelectOption(current_);
    popupClosed_ = false;
    chosenRow_.reset();
    popup_->SetCallback([this](ListBoxBase&, std::optional<u16> row) {
        // The list stays until its HandleAction is over; this only notes how it ended.
        popupClosed_ = true;
        chosenRow_ = row;
    });
    return EFI_SUCCESS;
}

EFI_STATUS SetupOneOfControl::HandleRefreshTick(const ActionObject& action)
{
    if (popup_ || refreshCountdown == 0 || PageHasMarkedControl() || !CountRefreshTick(action.ticks))
        return EFI_UNSUPPORTED;
    drawn = false;
    return RefreshControlValue(record);
}

void SetupOneOfControl::StepOption(bool next)
{
    const usize count = options_.size();
    if (count == 0)
        return;
    // One lap at most: a list whose other options are all without text stays where it is.
    usize index = current_;
    for (usize step = 0; step < count; ++step) {
        index = next ? (index + 1) % count : (index + count - 1) % count;
        if (index == current_)
            return;
        if (options_[index].text != 0 && !LoadHiiString(optionsPackage_, options_[index].text).empty())
            break;
    }
    if (index == current_)
        return;
    current_ = static_cast<u16>(index);
    CommitSelection();
}

bool SetupOneOfControl::CommitSelection()
{
    if (current_ >= options_.size())
        return true;
    const u64 value = options_[current_].value;
    const u16 width = std::min<u16>(ValueWidth(), sizeof(value));
    const SetupControlRecord head = record;
    const QuestionId question = callbackQuestion_;
    const bool callback = hasCallback_;
    SnapshotControlValue(&head);
    if (!Report({.kind = ControlEventKind::ValueChanged,
                 .variableIndex = head.variableIndex,
                 .offset = ValueOffset(),
                 .value = Bytes(reinterpret_cast<const u8*>(&value), width)}))
        return false;
    if (callback) {
        RunQuestionCallback(head, question, IfrValueType::Number8, QuestionCallback::Change);
        if (Gone())
            return false;
    }
    drawn = false;
    return true;
}

void SetupOneOfControl::MoveOrderEntry(bool towardsFront)
{
    const u32 offset = ValueOffset();
    u16 offered = 0;
    if (record.variableIndex == Variable::LegacyDevOrder) {
        offered = GetLegacyOrderNeighbour(offset, towardsFront);
    } else {
        const LoadOptionList& list =
            record.variableIndex == Variable::BootOrder ? BootOptionList() : DriverOptionList();
        const auto order = VariableCache().CopyValue(record.variableIndex);
        if (!order)
            return;
        const usize entries = std::min(order->size() / sizeof(u16), list.size());
        const usize index = offset / sizeof(u16);
        if (index >= entries)
            return;
        const auto entry = [&](usize at) {
            u16 number;
            std::memcpy(&number, order->data() + at * sizeof(u16), sizeof(number));
            return number;
        };
        const u16 marker = list.DisabledMarker();
        if (entry(index) == marker)
            offered = marker;
        else if (towardsFront)
            offered = entry(index == 0 ? 0 : index - 1);
        else
            offered = index + 1 < entries && entry(index + 1) != marker ? entry(index + 1) : entry(index);
    }
    static_cast<void>(Report({.kind = ControlEventKind::ValueChanged,
                              .variableIndex = record.variableIndex,
                              .offset = offset,
                              .value = Bytes(reinterpret_cast<const u8*>(&offered), sizeof(offered))}));
}

EFI_STATUS SetupOneOfControl::HandleAction(ActionObject& action)
{
    if (action.IsTicks())
        return HandleRefreshTick(action);
    if (ReadOnly() || !focus)
        return EFI_UNSUPPORTED;

    if (!popup_) {
        if (action.IsPointer() && !Contains(action.pointer.x, action.pointer.y))
            return EFI_UNSUPPORTED;
        switch (action.Code()) {
        case ActionCode::Increase:
        case ActionCode::Decrease: {
            const bool increase = action.Code() == ActionCode::Increase;
            if (IsOrderQuestion())
                MoveOrderEntry(increase);
            else
                StepOption(increase);
            return EFI_SUCCESS;
        }
        case ActionCode::Enter:
        case ActionCode::Click:
            return OpenPopup();
        default:
            return EFI_UNSUPPORTED;
        }
    }

    const EFI_STATUS status = popup_->HandleAction(action);
    if (!popupClosed_)
        return status;
    const std::optional<u16> option = chosenRow_ ? std::optional<u16>(popup_->OptionOfRow(*chosenRow_)) : std::nullopt;
    ClosePopup();
    if (option && *option < options_.size() && *option != current_) {
        current_ = *option;
        CommitSelection();
    }
    return EFI_SUCCESS;
}
