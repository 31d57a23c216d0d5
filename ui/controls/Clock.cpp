#include "ui/controls/Clock.h"

#include "ActionCode.h"
#include "core/forms/ControlType.h"
#include "core/forms/IfrQuestions.h"
#include "core/forms/IfrWalk.h"
#include "core/support/Firmware.h"
#include "core/support/Format.h"
#include "core/support/HiiStrings.h"
#include "core/support/PostState.h"
#include "render/EasyModeLink.h"
#include "render/layout/LayoutTable.h"
#include "render/text/TextMeasure.h"
#include "render/text/TextRendering.h"
#include "strings/Clock.h"
#include "strings/Dialogs.h"
#include "ui/ActionObject.h"
#include "ui/ApplicationObject.h"
#include "ui/FrameObject.h"
#include "ui/widgets/Button.h"

namespace {

// Frames ask again about once a second: every tenth timer action.
constexpr u8 RefreshActions = 10;

// Easy mode's page draws a clock of its own while it is shown.
bool EasyModeShown()
{
    return IsEasyModeActive();
}

// The clock's own statement: a subtitle with its prompt and help, walked like any question's opcode.
constexpr std::array<u8, 7> ClockStatement = {
    u8(IfrOpcode::Subtitle), 7, u8(Str::ClockPrompt), u8(Str::ClockPrompt >> 8), u8(Str::ClockHelp),
    u8(Str::ClockHelp >> 8), 0};

const u8* ClockStatementAddress()
{
    static const IfrSource source(IfrSource::OfTheImage::Lasting, Bytes(ClockStatement.data(), ClockStatement.size()));
    static_cast<void>(source);
    return ClockStatement.data();
}

// The prompt of the clock's statement, which titles its dialog: a page's clock stands on a subtitle, whose prompt is
// no question's.
StringId PromptOf(const SetupControlRecord& record)
{
    const auto op = QuestionOpcodeOf(record);
    if (!op)
        return 0;
    return op->Is(IfrOpcode::Subtitle) ? GetTitleStringId(*op) : GetPromptStringId(*op);
}

}  // namespace

u8 GetDayOfWeek(const EfiTime& time)
{
    i32 month = i32(time.month) - 2;
    i32 year = time.year;
    // January and February count as the eleventh and twelfth months of the year before.
    if (month < 1) {
        month += 12;
        year -= 1;
    }
    const i32 century = year / 100;
    const i32 inCentury = year % 100;
    const i32 day = (time.day + (13 * month - 1) / 5 + inCentury + inCentury / 4 + century / 4 + 5 * century) % 7;
    return u8(day);
}

ClockDisplay::ClockDisplay() = default;

ClockDisplay::~ClockDisplay() = default;

EFI_STATUS ClockDisplay::Initialize(const SetupControlRecord* source)
{
    TRY(DateTimeDialog::Initialize(source));
    // Ok sets the clock at once; Cancel changes nothing.
    SetTimeCallback([](DateTimeDialog&, const EfiTime* chosen) {
        return chosen ? RuntimeServices().SetTime(chosen) : EFI_SUCCESS;
    });
    if (const StringId id = PromptOf(record); id != 0) {
        const std::optional<String> prompt = FindHiiString(record.package, id);
        if (!prompt)
            return EFI_OUT_OF_RESOURCES;
        title = *prompt;
    }
    if (const GraphicsContext* context = Graphics()) {
        fontWidth = context->fontWidth;
        fontHeight = context->fontHeight;
    }
    return EFI_SUCCESS;
}

EFI_STATUS ClockDisplay::OpenDialog()
{
    classFlag = ControlExpanded;
    if (const StringId id = PromptOf(record); id != 0)
        title = FindHiiString(record.package, id).value_or(title);
    return DateTimeDialog::OpenDialog();
}

EFI_STATUS ClockDisplay::CloseDialog()
{
    classFlag = 0;
    return DateTimeDialog::CloseDialog();
}

EFI_STATUS ClockDisplay::Draw()
{
    if (expanded)
        return DateTimeDialog::Draw();
    return DrawClock(x, y, width, height);
}

EFI_STATUS ClockDisplay::DrawClock(u16 clockX, u16 clockY, u16 clockWidth, u16 clockHeight)
{
    static_cast<void>(clockWidth);
    static_cast<void>(clockHeight);
    EfiTime now{};
    if (Failed(RuntimeServices().GetTime(&now, nullptr)))
        now = {};
    const String weekday = LoadHiiString(StringId(Str::Sunday + GetDayOfWeek(now)));
    String text = FormatString(100, u"%s %02d/%02d/%d, %02d:%02d:%02d", weekday, now.month, now.day, now.year, now.hour,
                               now.minute, now.second);

    if (!summaryButton_) {
        const GraphicsContext* context = Graphics();
        const LayoutTable* layout = context ? context->layout : nullptr;
        auto button = TRY(CreateButton([this](ButtonControl&, ActionObject&) { OpenDialog(); }, clockX, clockY));
        if (layout) {
            const std::array images = {layout->images.clockButton, layout->images.clockButtonFocused};
            button->SetImage(ButtonImageMode::TwoStates, images);
        }
        button->SetTextColors(ButtonStyle::Normal | ButtonStyle::TextAtOrigin,
                              ButtonStyle::Highlighted | ButtonStyle::TextAtOrigin,
                              ButtonStyle::Normal | ButtonStyle::TextAtOrigin);
        // Every glyph that the coming seconds and days show goes into the font's cache now, so that a running clock
        // does not take pool memory bit by bit as new digits appear.
        static_cast<void>(RenderStringImage(u"0123456789/:, ", button->fontWidth, button->fontHeight, KeyColour, 0));
        summaryButton_ = std::move(button);
    }
    ButtonControl& button = *summaryButton_;
    if (text != summaryText_) {
        summaryText_ = std::move(text);
        const i32 textWidth = GetStringPixelWidth(summaryText_, button.fontWidth, button.fontHeight);
        button.textX = u16(std::max(0, (button.width - textWidth) / 2));
        button.textY = u16(std::max(0, (button.height - ResolveFontHeight(button.fontHeight)) / 2 + 2));
        button.SetText(summaryText_.c_str());
    }
    const bool lit = (hover || focus) && !expanded;
    button.SetState(ButtonState::All & ~ButtonState::Highlighted, lit ? ButtonState::Highlighted : ButtonState::None);
    return button.Draw();
}

EFI_STATUS ClockDisplay::HandleAction(ActionObject& action)
{
    if (expanded)
        return DateTimeDialog::HandleAction(action);
    if (action.IsTicks()) {
        // One count per timer action, whatever its ticks; a countdown that never started starts now.
        if (tickCountdown <= 1) {
            tickCountdown = RefreshActions;
            return EFI_SUCCESS;
        }
        --tickCountdown;
        return EFI_UNSUPPORTED;
    }
    if (readOnly)
        return EFI_UNSUPPORTED;
    const ActionCode code = action.Code();
    if (action.IsPointer()) {
        if (!Contains(action.pointer.x, action.pointer.y)) {
            if (!hover)
                return EFI_UNSUPPORTED;
            hover = false;
            return EFI_SUCCESS;
        }
        switch (code) {
        case ActionCode::Click:
            // The button's press opens the dialog.
            return summaryButton_ ? summaryButton_->HandleAction(action) : OpenDialog();
        case ActionCode::PointerMoved:
            if (hover)
                return EFI_UNSUPPORTED;
            hover = true;
            return EFI_SUCCESS;
        default:
            return EFI_UNSUPPORTED;
        }
    }
    // Enter is the clock's only while it has the focus, which Tab gives it: the rows of the page take it otherwise.
    if (action.IsKey() && code == ActionCode::Enter && focus)
        return OpenDialog();
    return EFI_UNSUPPORTED;
}

EFI_STATUS AddClockToFrame(FrameObject& frame)
{
    auto clock = TRY(TryMake<ClockDisplay>());
    SetupControlRecord record{};
    record.package = OwnStrings();
    record.flags = ControlFlags::Valid;
    record.controlType = std::to_underlying(ControlType::Subtitle);
    record.question = reinterpret_cast<u64>(ClockStatementAddress());
    TRY(frame.AdoptControl(std::move(clock), &record));
    // The frame draws and routes the actions to its focused control: the clock is its only one.
    frame.focused = frame.Count() - 1;
    return EFI_SUCCESS;
}

EFI_STATUS RefreshHeaderFocus(FrameObject& frame)
{
    if (EasyModeShown() || frame.Type() != FrameType::Clock)
        return EFI_UNSUPPORTED;
    ControlBase* clock = frame.FocusedControl();
    if (!clock)
        return EFI_SUCCESS;
    const ApplicationObject* application = Application();
    clock->SetFocus(application && application->activeHeaderArea == HeaderArea::Clock);
    static_cast<void>(clock->Draw());
    return EFI_SUCCESS;
}
