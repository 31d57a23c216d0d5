#include "ui/controls/RtcAlarm.h"

#include <cstring>

#include "core/forms/ControlType.h"
#include "core/forms/IfrQuestions.h"
#include "core/support/Format.h"
#include "core/support/HiiStrings.h"
#include "core/support/Languages.h"
#include "core/variables/Saving.h"
#include "core/variables/VariableCache.h"
#include "render/layout/LayoutTable.h"
#include "render/text/LayerHelpers.h"
#include "render/text/TextMeasure.h"
#include "strings/Dialogs.h"
#include "ui/ActionObject.h"
#include "ui/ControlTypeRegistry.h"
#include "ui/FrameObject.h"

namespace {

constexpr StringView EnablePrompt = u"RTC Alarm Power On";
constexpr std::array<StringView, 4> DetailPrompts = {u"  RTC Alarm Date", u"  RTC Alarm Hour", u"  RTC Alarm Minute",
                                                     u"  RTC Alarm Second"};
constexpr u8 Enabled = 1;

// The line that the frame is filling now, which the detail questions after the enabling one join.
struct AlarmUnderConstruction {
    RtcAlarmItem* item = nullptr;
    const FrameObject* frame = nullptr;
};

constinit AlarmUnderConstruction current;

// The day of the month as the language writes it beside a time; English picks its ordinal's ending by the day.
String DayOfTheMonth(u8 day)
{
    const u8 lastTwo = day % 100;
    const u8 last = day % 10;
    StringId text = Str::AlarmDayOther;
    if (lastTwo < 11 || lastTwo > 13) {
        if (last == 1)
            text = Str::AlarmDayFirst;
        else if (last == 2)
            text = Str::AlarmDaySecond;
        else if (last == 3)
            text = Str::AlarmDayThird;
    }
    return FormatString(LoadHiiString(text), day);
}

}  // namespace

std::optional<u8> ReadRecordValue(const SetupControlRecord& record)
{
    const auto op = QuestionOpcodeOf(record);
    if (!op)
        return std::nullopt;
    std::array<u8, 8> value{};
    const u16 width = std::min<u16>(GetQuestionWidth(*op), value.size());
    const SetupVariableRecord* variable =
        record.variableIndex < VariableCount() ? &VariableRecord(record.variableIndex) : nullptr;
    if (width == 0 || Failed(VariableCache().ReadValue(record.variableIndex, GetQuestionVarOffset(*op, variable),
                                                       MutableBytes(value.data(), width))))
        return std::nullopt;
    return value[0];
}

EFI_STATUS WriteRecordValue(const SetupControlRecord& record, u64 value)
{
    const auto op = QuestionOpcodeOf(record);
    if (!op || record.variableIndex >= VariableCount())
        return EFI_INVALID_PARAMETER;
    const u16 width = std::min<u16>(GetQuestionWidth(*op), sizeof(value));
    const u16 offset = GetQuestionVarOffset(*op, &VariableRecord(record.variableIndex));
    TRY(VariableCache().WriteValue(record.variableIndex, offset, Bytes(reinterpret_cast<const u8*>(&value), width)));
    if (Has(record.flags, ControlFlags::ResetRequired))
        SetupExit().resetRequired = true;
    return EFI_SUCCESS;
}

RtcAlarmItem::RtcAlarmItem() = default;

RtcAlarmItem::~RtcAlarmItem()
{
    if (current.item == this)
        current = {};
}

EFI_STATUS RtcAlarmItem::Initialize(const SetupControlRecord* source)
{
    TRY(DateTimeDialog::Initialize(source));
    if (!source)
        return EFI_INVALID_PARAMETER;
    alarmMode = true;
    SetTimeCallback([this](DateTimeDialog&, const EfiTime* time) {
        DialogResult(time);
        return EFI_SUCCESS;
    });
    if (const auto op = QuestionOpcodeOf(record))
        title = LoadHiiString(record.package, GetPromptStringId(*op));
    if (const GraphicsContext* context = Graphics()) {
        fontWidth = context->fontWidth;
        fontHeight = context->fontHeight;
    }
    // The enabling question shows as its type shows anywhere else: an option control.
    const ControlTypeRow* row = FindControlType(ControlTypeOf(record.controlType));
    if (!row)
        return EFI_UNSUPPORTED;
    enableControl_ = TRY(row->create());
    TRY(enableControl_->Initialize(&record));
    enableControl_->SetEventHandler([this](ControlBase&, const ControlEvent& event) { EnableChanged(event); });
    return EFI_SUCCESS;
}

void RtcAlarmItem::AttachDetail(Detail detail, const SetupControlRecord& source)
{
    details_[usize(detail)] = source;
}

void RtcAlarmItem::ReadValues()
{
    if (const auto value = ReadRecordValue(record))
        enable = *value;
    std::array<u8*, 4> fields = {&day, &hour, &minute, &second};
    for (usize k = 0; k < details_.size(); ++k) {
        if (!details_[k])
            continue;
        if (const auto value = ReadRecordValue(*details_[k]))
            *fields[k] = *value;
    }
}

String RtcAlarmItem::SummaryText() const
{
    const String dayText = day == 0 ? LoadHiiString(Str::EveryDay) : DayOfTheMonth(day);
    return FormatString(160, u"%s, %02d:%02d:%02d ", dayText, hour, minute, second);
}

EFI_STATUS RtcAlarmItem::SetFocus(bool on)
{
    if (enableControl_)
        static_cast<void>(enableControl_->SetFocus(on));
    focus = on;
    return EFI_SUCCESS;
}

EFI_STATUS RtcAlarmItem::SetPosition(u16 newX, u16 newY)
{
    if (enableControl_)
        enableControl_->SetPosition(newX, newY);
    return ControlBase::SetPosition(newX, newY);
}

EFI_STATUS RtcAlarmItem::SetDimensions(u16 newWidth, u16 newHeight)
{
    if (enableControl_)
        enableControl_->SetDimensions(newWidth, newHeight);
    const LayoutTable* layout = CurrentLayout();
    const u16 margins = layout ? u16(layout->controls.rowPadding + layout->controls.rowSpacing) : 0;
    return ControlBase::SetDimensions(newWidth, u16(newHeight + margins));
}

EFI_STATUS RtcAlarmItem::OpenDialog()
{
    classFlag = ControlExpanded;
    if (const auto op = QuestionOpcodeOf(record))
        title = LoadHiiString(record.package, GetPromptStringId(*op));
    return DateTimeDialog::OpenDialog();
}

EFI_STATUS RtcAlarmItem::CloseDialog()
{
    classFlag = 0;
    return DateTimeDialog::CloseDialog();
}

EFI_STATUS RtcAlarmItem::Draw()
{
    if (expanded) {
        classFlag = ControlExpanded;
        return DateTimeDialog::Draw();
    }
    if (!enableControl_)
        return EFI_NOT_READY;
    TRY(enableControl_->Draw());
    // The questions may have come in any order, and anything may have changed them since: they are read now.
    ReadValues();
    const LayoutTable* layout = CurrentLayout();
    if (enable != Enabled || classFlag != 0 || !layout)
        return EFI_SUCCESS;
    const String text = SummaryText();
    const i32 rowHeight = layout->controls.rowHeight;
    const i32 textWidth = GetStringPixelWidth(text, fontWidth, fontHeight);
    const i32 textX = x + layout->controls.promptWidth - textWidth;
    // The summary stands at the right end of the prompt's column, in the row's colours.
    static_cast<void>(DrawControlText(textX, y + (height - rowHeight) / 2, textWidth, rowHeight, text, fontWidth,
                                      fontHeight, focus, 0));
    return EFI_SUCCESS;
}

EFI_STATUS RtcAlarmItem::HandleAction(ActionObject& action)
{
    if (expanded)
        return DateTimeDialog::HandleAction(action);
    if (!enableControl_)
        return EFI_UNSUPPORTED;
    classFlag = 0;
    const EFI_STATUS status = enableControl_->HandleAction(action);
    // The option's driver may have rebuilt the page: the line is gone then.
    if (Retired())
        return status;
    if (enableControl_->Expanded()) {
        popupOpen = true;
        classFlag = enableControl_->classFlag;
        return status;
    }
    const bool closed = std::exchange(popupOpen, false);
    // Choosing to enable an alarm that is on already opens the dialog again; a change to it has opened it.
    if (closed && !expanded && ReadRecordValue(record) == Enabled)
        return OpenDialog();
    return status;
}

void RtcAlarmItem::EnableChanged(const ControlEvent& event)
{
    if (event.kind != ControlEventKind::ValueChanged || event.value.empty())
        return;
    const u8 chosen = event.value[0];
    if (chosen == Enabled) {
        // Stored only when the dialog's Ok gives the day and time.
        static_cast<void>(OpenDialog());
        return;
    }
    enable = chosen;
    static_cast<void>(WriteRecordValue(record, chosen));
}

void RtcAlarmItem::DialogResult(const EfiTime* time)
{
    if (!time)
        return;
    enable = Enabled;
    day = time->day;
    hour = time->hour;
    minute = time->minute;
    second = time->second;
    static_cast<void>(WriteRecordValue(record, enable));
    const std::array<u8, 4> values = {day, hour, minute, second};
    for (usize k = 0; k < details_.size(); ++k) {
        if (details_[k])
            static_cast<void>(WriteRecordValue(*details_[k], values[k]));
    }
}

Result<AlarmRecord> AddRtcAlarmControl(FrameObject& frame, const SetupControlRecord& record)
{
    const auto op = QuestionOpcodeOf(record);
    if (!op)
        return AlarmRecord::Other;
    const std::optional<String> prompt = FindHiiStringIn(record.package, GetPromptStringId(*op), EnglishLanguage);
    if (!prompt)
        return AlarmRecord::Other;
    if (*prompt == EnablePrompt) {
        if (!FindControlType(ControlTypeOf(record.controlType)))
            return AlarmRecord::Other;
        auto item = TRY(TryMake<RtcAlarmItem>());
        RtcAlarmItem* made = item.get();
        TRY(frame.AdoptControl(std::move(item), &record));
        current = {.item = made, .frame = &frame};
        return AlarmRecord::Added;
    }
    const auto detail = std::ranges::find(DetailPrompts, StringView(*prompt));
    // A detail without its enabling question before it on the same page stays a control of its own.
    if (detail == DetailPrompts.end() || !current.item || current.frame != &frame)
        return AlarmRecord::Other;
    current.item->AttachDetail(RtcAlarmItem::Detail(detail - DetailPrompts.begin()), record);
    if (detail == DetailPrompts.end() - 1)
        current.item->ReadValues();
    return AlarmRecord::Absorbed;
}
