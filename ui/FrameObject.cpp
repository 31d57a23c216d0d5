#include "ui/FrameObject.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "core/forms/ConditionChecks.h"
#include "core/forms/ExpressionData.h"
#include "core/forms/IfrQuestions.h"
#include "core/support/ControlColors.h"
#include "core/support/HiiStrings.h"
#include "core/support/Hooks.h"
#include "core/support/Languages.h"
#include "core/support/PasswordEncoding.h"
#include "core/variables/Saving.h"
#include "core/variables/VariableCache.h"
#include "render/EasyModeLink.h"
#include "render/GraphicsContext.h"
#include "render/GraphicsScreen.h"
#include "render/Layer.h"
#include "render/Pointer.h"
#include "strings/Saving.h"
#include "uefi/Ifr.h"
#include "uefi/SimpleTextOut.h"
#include "ui/ActionObject.h"
#include "ui/ApplicationObject.h"
#include "ui/ControlTypeRegistry.h"
#include "ui/PageAddOns.h"
#include "ui/StaticStatements.h"
#include "ui/controls/Clock.h"
#include "ui/controls/LanguageSelector.h"
#include "ui/controls/RtcAlarm.h"
#include "ui/widgets/ScrollBar.h"

namespace {

// Over a blurred backdrop the help text of the page on screen is drawn again, above it, so that it stays sharp.
void RedrawShownHelpText()
{
    const ApplicationObject* application = Application();
    PageObject* page = application ? application->CurrentPage() : nullptr;
    FrameObject* help = page ? page->FrameOfType(FrameType::Help) : nullptr;
    if (ControlBase* text = help ? help->Control(0) : nullptr)
        static_cast<void>(text->Draw());
}

constexpr FrameMetrics NoMetrics{};

const FrameMetrics& Metrics()
{
    const GraphicsContext* graphics = Graphics();
    return graphics && graphics->layout ? graphics->layout->frameMetrics : NoMetrics;
}

u16 LineHeight()
{
    const GraphicsContext* graphics = Graphics();
    return graphics ? graphics->lineHeight : 0;
}

ConditionState StateOf(const ControlBase& control)
{
    // Rows of our own and controls without a question have no conditions.
    if (!control.record.package || IsOwnStringsAlias(control.record.package) || control.record.question == 0)
        return ConditionState::Active;
    return EvaluateControlCondition(control.record);
}

bool TakesRoom(ConditionState state)
{
    return state == ConditionState::Active || state == ConditionState::GrayedOut;
}

// The inconsistency check of the current page, which shows its message when it fails.
bool CurrentPageInconsistent()
{
    const ApplicationObject* application = Application();
    return application && CheckInconsistentIf(application->currentPage);
}

bool IsFunctionKey(const KeyData& key)
{
    const ApplicationObject* application = Application();
    return application && IsHotkeyOfRows(key, application->FunctionKeys());
}

// The exit actions of the first page, which shows only these.
struct StaticLabelRow {
    StringId prompt;
    StringId help;
};

constexpr StaticLabelRow FirstPageRows[] = {
    {.prompt = Str::LoadFailSafeDefaultsTitle, .help = Str::LoadFailSafeDefaultsHelp},
    {.prompt = Str::LoadDefaultsTitle, .help = Str::LoadDefaultsHelp},
    {.prompt = Str::SaveAndExitTitle, .help = Str::SaveAndExitHelp},
    {.prompt = Str::DiscardAndExitTitle, .help = Str::DiscardAndExitHelp},
    {.prompt = Str::SaveChangesAndExitTitle, .help = Str::SaveChangesAndExitHelp},
    {.prompt = Str::QuitWithoutRereadingTitle, .help = Str::QuitWithoutRereadingHelp},
};
// A failure of this row does not end the list.
constexpr usize OptionalFirstPageRow = 3;

// Our own string package, by the handle that names it from outside (IsOwnStringsAlias).
const HiiHandle OwnPackageAlias = reinterpret_cast<HiiHandle>(~uintptr_t{0});

// The help text's top, this far into the help frame at every screen size.
constexpr i32 HelpTextTop = 19;

constexpr u8 Attribute(TextColor foreground, TextColor background)
{
    return static_cast<u8>(TextAttribute(foreground, background));
}

SetupControlRecord OwnRecord(ControlType type, const u8* statement)
{
    SetupControlRecord record{};
    record.package = OwnPackageAlias;
    record.controlType = std::to_underlying(type);
    record.flags = ControlFlags::Valid;
    record.question = reinterpret_cast<u64>(statement);
    return record;
}

}  // namespace

bool IsLanguageQuestion(const SetupControlRecord& record)
{
    const auto op = QuestionOpcodeOf(record);
    if (!op)
        return false;
    const StringId prompt = GetPromptStringId(*op);
    const auto text = FindHiiStringIn(record.package, prompt, EnglishLanguage);
    return text && *text == u"System Language";
}

std::optional<SetupControlRecord> FindLanguageQuestion()
{
    const SetupLists& lists = OwnSetupData().Current();
    for (u32 index = 0; index < lists.pages.size(); ++index) {
        const SetupPage page = lists.Page(index);
        if (!page.Record().package)
            continue;
        for (u32 control = 0; control < page.ControlCount(); ++control) {
            if (IsLanguageQuestion(page.Control(control)))
                return page.Control(control);
        }
    }
    return std::nullopt;
}

void KeepLanguageQuestion(const SetupControlRecord& record)
{
    // The language selector of the header shows it, with the options that the page lists build for it.
    if (ApplicationObject* application = Application(); application && !application->languageQuestion)
        application->languageQuestion = record;
}

FrameObject::FrameObject() = default;

FrameObject::~FrameObject() = default;

EFI_STATUS FrameObject::Initialize(const FrameLayoutEntry& entry)
{
    layout = entry;
    first = 0;
    return EFI_SUCCESS;
}

EFI_STATUS FrameObject::AddControl(const SetupControlRecord& record)
{
    if (IsLanguageQuestion(record)) {
        KeepLanguageQuestion(record);
        return EFI_UNSUPPORTED;
    }
    // The questions of the RTC alarm go to its one line, which takes them over.
    switch (TRY(AddRtcAlarmControl(*this, record))) {
    case AlarmRecord::Added:
        return EFI_SUCCESS;
    case AlarmRecord::Absorbed:
        return EFI_UNSUPPORTED;
    case AlarmRecord::Other:
        break;
    }

    const ControlType type = ControlTypeOf(record.controlType);
    const ControlTypeRow* row = FindControlType(type);
    if (!row) {
        if (type == ControlType::None)
            ++skipped;
        return EFI_UNSUPPORTED;
    }
    std::unique_ptr<ControlBase> control = TRY(row->create());
    if (row->callback) {
        control->SetEventHandler([this, callback = row->callback](ControlBase& sender, const ControlEvent& event) {
            callback(*this, sender, event);
        });
    }
    return AdoptControl(std::move(control), &record);
}

EFI_STATUS FrameObject::AdoptControl(std::unique_ptr<ControlBase> control, const SetupControlRecord* record)
{
    // A control that cannot show its record is not kept: nothing would ever draw or free it otherwise.
    TRY(control->Initialize(record));
    if (layout.type != FrameType::ControlList) {
        control->SetDimensions(layout.width, layout.height);
        control->SetPosition(layout.left, layout.top);
    } else {
        const FrameMetrics& metrics = Metrics();
        control->SetDimensions(u16(layout.width - metrics.scrollBarRoom - metrics.controlInsetX), LineHeight());
        control->SetPosition(u16(layout.left + metrics.controlInsetX), layout.top);
    }
    control->frameType = layout.type;
    positions_.push_back({.y = control->y, .x = control->x});
    controls_.push_back(std::move(control));
    scrollShown = false;

    i32 room = layout.height;
    if (Has(layout.flags, FrameLayoutFlags::KeepsTwoRowsFree))
        room -= 2;
    i32 used = 0;
    last = first;
    for (u32 index = first; index < Count(); ++index) {
        used += controls_[index]->height;
        if (used > room && index != first)
            break;
        last = index;
    }
    return EFI_SUCCESS;
}

EFI_STATUS FrameObject::FillByType(const SetupPage& page)
{
    const FrameColorPatch frameBackground(layout.secondTextAttribute);
    switch (layout.type) {
    case FrameType::ControlList:
        return FillPageControls(page);
    case FrameType::TabBar: {
        ControlColors& colors = ControlColorTable();
        colors.optionBackground = Attribute(TextColor::Black, TextColor::LightGray);
        colors.optionForeground = Attribute(TextColor::Blue, TextColor::Black);
        colors.tabTitleForeground = Attribute(TextColor::LightGray, TextColor::Black);
        colors.disabledBackground = Attribute(TextColor::Black, TextColor::Blue);
        SetupControlRecord record = OwnRecord(ControlType::TabBar, StaticStatements().tabBar);
        record.pageId = page.Record().pageId;
        return AddControl(record);
    }
    case FrameType::Help: {
        const ControlTypeRow* row = FindControlType(ControlType::Subtitle);
        if (!row)
            return EFI_UNSUPPORTED;
        std::unique_ptr<ControlBase> text = TRY(row->create());
        const SetupControlRecord record = OwnRecord(ControlType::Subtitle, StaticStatements().help);
        TRY(text->Initialize(&record));
        const FrameMetrics& metrics = Metrics();
        text->frameType = FrameType::Help;
        text->SetPosition(u16(layout.left + metrics.helpTextInset), u16(layout.top + HelpTextTop));
        text->SetDimensions(u16(layout.width - 2 * metrics.helpTextInset), metrics.helpTextHeight);
        text->SetAttributes(layout.firstTextAttribute, layout.secondTextAttribute);
        positions_.push_back({.y = text->y, .x = text->x});
        controls_.push_back(std::move(text));
        SetBackdropHelpTextRedraw(&RedrawShownHelpText);
        return EFI_SUCCESS;
    }
    case FrameType::Clock:
        return AddClockToFrame(*this);
    case FrameType::LanguageSelector:
        return AddLanguageSelectorToFrame(*this);
    }
    return EFI_INVALID_PARAMETER;
}

EFI_STATUS FrameObject::FillPageControls(const SetupPage& page)
{
    for (u32 index = 0; index < page.ControlCount(); ++index) {
        if (Failed(AddControl(page.Control(index))))
            continue;
        if (focused == NoFocus)
            SetFocusTo(Count() - 1);
    }
    if (pageId != 0)
        return EFI_SUCCESS;

    ClearControls();
    skipped = 0;
    u32 index = 0;
    bool hasFocus = false;
    for (usize row = 0; row < std::size(FirstPageRows); ++row) {
        const EFI_STATUS status = AddStaticLabel(
            StaticStatements().FirstPageRow(FirstPageRows[row].prompt, FirstPageRows[row].help, row), index, hasFocus);
        if (Failed(status) && row != OptionalFirstPageRow)
            return status;
    }
    return EFI_SUCCESS;
}

EFI_STATUS FrameObject::AddStaticLabel(const u8* statement, u32& index, bool& hasFocus)
{
    SetupControlRecord record = OwnRecord(ControlType::Label, statement);
    // The statement's prompt and help go into the head too: the help frame reads them there.
    if (statement) {
        StringId text = 0;
        std::memcpy(&text, statement + offsetof(EfiIfrText, statement.prompt), sizeof(text));
        record.prompt = text;
        std::memcpy(&text, statement + offsetof(EfiIfrText, statement.help), sizeof(text));
        record.help = text;
    }
    const EFI_STATUS status = AddControl(record);
    if (Succeeded(status) && !hasFocus && SetFocusTo(index))
        hasFocus = true;
    if (Succeeded(status))
        ++index;
    return status;
}

void FrameObject::ClearControls()
{
    for (std::unique_ptr<ControlBase>& control : controls_)
        RetireControl(std::move(control));
    controls_.clear();
    positions_.clear();
    focused = NoFocus;
    first = 0;
    last = 0;
    scrollShown = false;
}

bool FrameObject::SetFocusTo(u32 index)
{
    if (index >= Count() || Failed(controls_[index]->SetFocus(true)))
        return false;
    for (u32 other = 0; other < Count(); ++other) {
        if (other != index)
            controls_[other]->SetFocus(false);
    }
    focused = index;
    return true;
}

bool FrameObject::ControlShown(u32 index) const
{
    return index < Count() && TakesRoom(StateOf(*controls_[index]));
}

i32 FrameObject::ShownHeight(u32 from, u32 to) const
{
    i32 total = 0;
    for (u32 index = from; index < to && index < Count(); ++index) {
        if (ControlShown(index))
            total += controls_[index]->height;
    }
    return total;
}

void FrameObject::ComputeVisibleRange(KnownEnd known)
{
    if (controls_.empty()) {
        first = last = 0;
        return;
    }
    const FrameMetrics& metrics = Metrics();
    const i32 room = i32{layout.height} - metrics.bottomMargin - metrics.topMargin;
    i32 used = 0;
    if (known == KnownEnd::First) {
        first = std::min(first, Count() - 1);
        last = first;
        for (u32 index = first; index < Count(); ++index) {
            if (ControlShown(index)) {
                if (used + controls_[index]->height > room && index != first)
                    break;
                used += controls_[index]->height;
            }
            last = index;
        }
    } else {
        last = std::min(last, Count() - 1);
        first = last;
        for (u32 index = last + 1; index-- > 0;) {
            if (ControlShown(index)) {
                if (used + controls_[index]->height > room && index != last)
                    break;
                used += controls_[index]->height;
            }
            first = index;
        }
    }
}

EFI_STATUS FrameObject::MoveFocus(bool up)
{
    if (controls_.empty())
        return EFI_UNSUPPORTED;
    first = std::min(first, Count() - 1);
    last = std::clamp(last, first, Count() - 1);
    if (up) {
        const u32 start = focused < Count() ? focused : first;
        for (u32 index = start; index > first;) {
            if (SetFocusTo(--index))
                return EFI_SUCCESS;
        }
        if (first == 0)
            return EFI_UNSUPPORTED;
        u32 candidate = first;
        do {
            --candidate;
        } while (candidate > 0 && !ControlShown(candidate));
        if (!ControlShown(candidate))
            return EFI_UNSUPPORTED;
        first = candidate;
        SetFocusTo(candidate);
        ComputeVisibleRange(KnownEnd::First);
    } else {
        const u32 start = focused < Count() ? focused : last;
        for (u32 index = start; index < last;) {
            if (SetFocusTo(++index))
                return EFI_SUCCESS;
        }
        if (last + 1 >= Count())
            return EFI_UNSUPPORTED;
        u32 candidate = last;
        do {
            ++candidate;
        } while (candidate + 1 < Count() && !ControlShown(candidate));
        if (!ControlShown(candidate))
            return EFI_UNSUPPORTED;
        last = candidate;
        SetFocusTo(candidate);
        ComputeVisibleRange(KnownEnd::Last);
    }
    if (focused != NoFocus && (focused < first || focused > last)) {
        controls_[focused]->SetFocus(false);
        focused = NoFocus;
    }
    return EFI_SUCCESS;
}

EFI_STATUS FrameObject::PageUp()
{
    if (controls_.empty())
        return EFI_UNSUPPORTED;
    if (first > 0) {
        last = first - 1;
        ComputeVisibleRange(KnownEnd::Last);
        if (first == 0)
            ComputeVisibleRange(KnownEnd::First);
    }
    for (u32 index = first; index <= last && index < Count(); ++index) {
        if (SetFocusTo(index))
            return EFI_SUCCESS;
    }
    if (focused != NoFocus)
        controls_[focused]->SetFocus(false);
    focused = NoFocus;
    return EFI_SUCCESS;
}

EFI_STATUS FrameObject::PageDown()
{
    if (controls_.empty())
        return EFI_UNSUPPORTED;
    if (last + 1 < Count()) {
        first = last + 1;
        ComputeVisibleRange(KnownEnd::First);
        if (last + 1 >= Count())
            ComputeVisibleRange(KnownEnd::Last);
    }
    for (u32 index = std::min(last, Count() - 1) + 1; index-- > first;) {
        if (SetFocusTo(index))
            return EFI_SUCCESS;
    }
    if (focused != NoFocus)
        controls_[focused]->SetFocus(false);
    focused = NoFocus;
    return EFI_SUCCESS;
}

void FrameObject::ScrollToOffset(i32 offset)
{
    i32 bottom = 0;
    u32 previous = NoFocus;
    for (u32 index = 0; index < Count(); ++index) {
        if (!ControlShown(index))
            continue;
        const i32 top = bottom;
        bottom += controls_[index]->height;
        if (bottom < offset) {
            previous = index;
            continue;
        }
        // Inside this control: the nearer of its top and its bottom decides which control comes first.
        const bool nearerTop = offset > top && offset - top <= bottom - offset;
        first = nearerTop && previous != NoFocus ? previous : index;
        ComputeVisibleRange(KnownEnd::First);
        return;
    }
    ComputeVisibleRange(KnownEnd::Last);
}

EFI_STATUS FrameObject::Draw()
{
    ApplicationObject* application = Application();
    const HeaderArea area = application ? application->activeHeaderArea : HeaderArea::Frames;
    if (layout.type == FrameType::Clock || layout.type == FrameType::LanguageSelector) {
        // While easy mode is on its page draws a clock of its own, and the header's is left as it is.
        ControlBase* control = FocusedControl();
        if (!control)
            return layout.type == FrameType::Clock ? EFI_SUCCESS : EFI_UNSUPPORTED;
        const HeaderArea own = layout.type == FrameType::Clock ? HeaderArea::Clock : HeaderArea::LanguageSelector;
        control->SetFocus(area == own);
        control->Draw();
        return EFI_SUCCESS;
    }
    if (!Has(layout.flags, FrameLayoutFlags::DrawsControls) || controls_.empty())
        return EFI_UNSUPPORTED;

    bool chooseFocus = focused >= Count();
    if (!chooseFocus) {
        ControlBase& control = *controls_[focused];
        if (control.Expanded())
            return control.Draw();
        if (layout.type != FrameType::Help && StateOf(control) == ConditionState::Active) {
            control.SetFocus(true);
            chooseFocus = !control.focus;
        }
    }

    if (layout.type == FrameType::ControlList) {
        ShowMainFrameBackground(Bounds());
        DrawPageAddOns();
    } else if (layout.type == FrameType::Help)
        ShowHelpFrameBackground();

    // Each control's conditions are evaluated once a draw: they are the slowest part of it.
    std::vector<ConditionState> states(Count());
    std::vector<bool> shown(Count());
    for (u32 index = 0; index < Count(); ++index) {
        states[index] = StateOf(*controls_[index]);
        shown[index] = TakesRoom(states[index]);
    }

    const FrameMetrics& metrics = Metrics();
    first = std::min(first, Count() - 1);
    i32 y = layout.top + (layout.type == FrameType::TabBar ? 0 : metrics.topMargin);
    const i32 limit = i32{layout.top} + layout.height - metrics.bottomMargin;
    last = first;
    for (u32 index = first; index < Count(); ++index) {
        ControlBase& control = *controls_[index];
        // A focused control that is no longer active (its conditions grey or hide it now) gives the focus up, or
        // the next key would still edit it.
        if (index == focused && (!shown[index] || states[index] == ConditionState::GrayedOut)) {
            control.SetFocus(false);
            chooseFocus = true;
        }
        if (!shown[index]) {
            last = index;
            continue;
        }
        if (Count() > 1 && y + control.height > limit && index != first)
            break;
        if (layout.type == FrameType::Help) {
            control.SetPosition(control.x, metrics.helpControlY);
            control.SetAttributes(u8(TextColor::White), u8(TextColor::Black));
        } else {
            control.SetPosition(control.x, u16(y));
        }
        y += control.height;
        last = index;
    }
    if (focused != NoFocus && focused < Count() && (focused < first || focused > last))
        chooseFocus = true;

    if (chooseFocus) {
        if (focused < Count())
            controls_[focused]->SetFocus(false);
        focused = NoFocus;
        for (u32 index = first; index <= last; ++index) {
            if (SetFocusTo(index))
                break;
        }
    }

    for (u32 index = first; index <= last && index < Count(); ++index) {
        if (!controls_[index]) {
            // A control that went missing is rebuilt with its page.
            if (application)
                application->rebuildPage = true;
            return EFI_UNSUPPORTED;
        }
        controls_[index]->Draw();
    }

    if (layout.type == FrameType::ControlList) {
        i32 total = layout.top + metrics.topMargin;
        for (u32 index = 0; index < Count(); ++index)
            total += shown[index] ? controls_[index]->height : 0;
        if (limit > total)
            scrollShown = false;
        else if (Count() >= 2 && total > limit)
            scrollShown = true;
        if (scrollShown)
            ShowScrollBar(shown);
    }
    return EFI_SUCCESS;
}

EFI_STATUS FrameObject::ShowScrollBar(const std::vector<bool>& shown)
{
    const GraphicsContext* graphics = Graphics();
    if (!graphics || !graphics->layout)
        return EFI_NOT_READY;
    const LayoutTable& table = *graphics->layout;
    const FrameMetrics& metrics = table.frameMetrics;
    if (!scrollBar_) {
        auto bar = TRY(ScrollBarControl::Create());
        TRY(bar->Initialize(nullptr));
        bar->SetCallback([this](ScrollBarControl&, const ScrollReport& report) { Scrolled(report); });
        bar->SetPosition(u16(layout.left + layout.width + metrics.scrollBarShiftX - metrics.scrollBarRoom),
                         u16(layout.top + metrics.scrollBarInsetY / 2));
        bar->SetDimensions(table.popup.scrollBarWidth, u16(layout.height - metrics.scrollBarInsetY));
        scrollBar_ = std::move(bar);
    }
    i32 before = 0;
    i32 upToLast = 0;
    i32 total = 0;
    for (u32 index = 0; index < Count(); ++index) {
        const i32 rowHeight = shown[index] ? controls_[index]->height : 0;
        before += index < first ? rowHeight : 0;
        upToLast += index <= last ? rowHeight : 0;
        total += rowHeight;
    }
    scrollBar_->firstVisible = i16(std::min(before, i32{INT16_MAX}));
    scrollBar_->lastVisible = i16(std::min(upToLast, i32{INT16_MAX}));
    scrollBar_->total = i16(std::min(total, i32{INT16_MAX}));
    return scrollBar_->Draw();
}

void FrameObject::Scrolled(const ScrollReport& report)
{
    const i32 total = ShownHeight(0, Count());
    const i32 track = scrollBar_ ? scrollBar_->TrackLength() : 0;
    const GraphicsContext* graphics = Graphics();
    const ControlMetrics* rows = graphics && graphics->layout ? &graphics->layout->controls : nullptr;
    i32 offset = 0;
    switch (report.code) {
    case ScrollCode::ArrowUp:
        MoveFocus(true);
        return;
    case ScrollCode::ArrowDown:
        MoveFocus(false);
        return;
    case ScrollCode::Up:
        // A track of no length scrolls nowhere.
        if (track == 0)
            return;
        offset = total * report.value / track;
        break;
    case ScrollCode::Down:
    case ScrollCode::AtEnd:
        if (track == 0)
            return;
        offset = (i32{report.value} - scrollBar_->Thumb().height) * total / track +
                 (rows ? rows->rowSpacing + rows->rowHeight : 0);
        break;
    default:
        return;
    }
    ScrollToOffset(offset);
    if (focused != NoFocus && (focused < first || focused > last)) {
        controls_[focused]->SetFocus(false);
        focused = NoFocus;
    }
}

EFI_STATUS FrameObject::HandleAction(ActionObject& action)
{
    if (controls_.empty())
        return EFI_UNSUPPORTED;
    switch (action.kind) {
    case ActionKind::Ticks: {
        // A refreshing control may call its driver, whose callback may rebuild the page: stop when it did.
        bool used = false;
        const std::vector<ControlBase*> offered = [&] {
            std::vector<ControlBase*> all;
            for (const auto& control : controls_)
                all.push_back(control.get());
            return all;
        }();
        for (ControlBase* control : offered) {
            if (control->Retired())
                break;
            used |= control->HandleAction(action) == EFI_SUCCESS;
        }
        return used ? EFI_SUCCESS : EFI_UNSUPPORTED;
    }
    case ActionKind::Pointer:
        return HandlePointer(action);
    case ActionKind::Key:
        break;
    default:
        return EFI_UNSUPPORTED;
    }

    if (scrollBar_)
        scrollBar_->EndDrag();
    // Mapped before the control sees it: a box that the control opens shares the action object.
    const ActionCode code = MapKeyToAction(action.key);
    const bool functionKey = IsFunctionKey(action.key);
    if (ControlBase* control = FocusedControl()) {
        const EFI_STATUS status = control->HandleAction(action);
        if (status == EFI_SUCCESS || control->Retired())
            return status;
    }
    if ((code != ActionCode::None || functionKey) && CurrentPageInconsistent())
        action.ClearAction();  // No hotkey may act on it: the user stays on the page. The move below still happens.
    switch (code) {
    case ActionCode::Up:
        return MoveFocus(true);
    case ActionCode::Down:
        return MoveFocus(false);
    case ActionCode::PageUp:
        return PageUp();
    case ActionCode::PageDown:
        return PageDown();
    case ActionCode::Home:
        while (first > 0) {
            const u32 before = first;
            PageUp();
            if (first >= before)
                break;
        }
        return PageUp();
    case ActionCode::End:
        while (last + 1 < Count()) {
            const u32 before = last;
            PageDown();
            if (last <= before)
                break;
        }
        return PageDown();
    default:
        return EFI_UNSUPPORTED;
    }
}

EFI_STATUS FrameObject::HandlePointer(ActionObject& action)
{
    EFI_STATUS status = EFI_UNSUPPORTED;
    if (ControlBase* control = FocusedControl(); control && focused >= first && focused <= last) {
        status = control->HandleAction(action);
        if (control->Retired() || control->Expanded())
            return status;
    }
    const bool inside = i32(action.pointer.x) >= layout.left && i32(action.pointer.x) < layout.left + layout.width &&
                        i32(action.pointer.y) >= layout.top && i32(action.pointer.y) < layout.top + layout.height;
    if (status != EFI_SUCCESS && inside && ScrollBar())
        status = ScrollBar()->HandleAction(action);
    // The pointer left the list for the header: the list's thumb is no longer under it.
    bool highlightCleared = false;
    if (!inside && layout.type != FrameType::ControlList) {
        const ApplicationObject* application = Application();
        const PageObject* page = application ? application->CurrentPage() : nullptr;
        const FrameObject* list = page ? page->FrameOfType(FrameType::ControlList) : nullptr;
        if (ScrollBarControl* bar = list ? list->ScrollBar() : nullptr; bar && bar->PointerOverThumb()) {
            bar->ClearThumbHighlight();
            highlightCleared = true;
        }
    }
    if (status == EFI_SUCCESS)
        return status;
    if (CurrentPageInconsistent())
        action.ClearAction();
    status = PointerAction(action);
    // The favourite buttons of the list take what is left here; outside the user level and easy mode, then the
    // easy-mode switch beside the list.
    if (status != EFI_SUCCESS && layout.type == FrameType::ControlList && !IsUserAccessLevel() && !IsEasyModeActive())
        status = OfferActionToEasyModeSwitch(action);
    return highlightCleared && status != EFI_SUCCESS ? EFI_SUCCESS : status;
}

EFI_STATUS FrameObject::PointerAction(ActionObject& action)
{
    if (!action.IsPointer() || controls_.empty())
        return EFI_UNSUPPORTED;
    const ActionCode code = MapPointerToAction(action.pointer);
    if (code == ActionCode::Escape)
        return EFI_UNSUPPORTED;
    const i32 wheel = static_cast<i32>(action.pointer.wheel);
    if (wheel == 0) {
        if (code != ActionCode::Click || std::to_underlying(layout.type) > std::to_underlying(FrameType::Help))
            return EFI_UNSUPPORTED;
        for (u32 index = first; index <= last && index < Count(); ++index) {
            ControlBase& control = *controls_[index];
            if (!control.Contains(action.pointer.x, action.pointer.y) || !SetFocusTo(index))
                continue;
            const ControlType type = ControlTypeOf(control.record.controlType);
            if (type != ControlType::Reference && type != ControlType::OneOf && type != ControlType::Checkbox)
                return EFI_SUCCESS;
            // The focus shows before the popup opens over it.
            if (ApplicationObject* application = Application(); application && application->CurrentPage())
                application->CurrentPage()->Draw();
            FlushLayers();
            return control.HandleAction(action);
        }
        return EFI_UNSUPPORTED;
    }

    // The wheel turned away from the user is a step up, as the service's wheel events say.
    const u32 firstBefore = first;
    const u32 lastBefore = last;
    for (i32 step = 0; step < (wheel < 0 ? -wheel : wheel); ++step)
        MoveFocus(wheel > 0);
    if (first != firstBefore || last != lastBefore) {
        if (ApplicationObject* application = Application(); application && application->CurrentPage())
            application->CurrentPage()->Draw();
        FlushLayers();
    }
    ControlBase* control = FocusedControl();
    if (!control)
        return EFI_SUCCESS;
    if (MousePointerProtocol* pointer = RunningPointer()) {
        const bool submenu = ControlTypeOf(control->record.controlType) == ControlType::Reference;
        const u32 x = submenu ? control->x + control->width / 2u : control->x + control->width - 40u;
        pointer->MoveTo(pointer, x, control->y + control->height / 2u);
    }
    return control->HandleAction(action);
}

u32 FindFrameIndexByType(FrameType type)
{
    const GraphicsContext* graphics = Graphics();
    if (!graphics || !graphics->layout)
        return 0;
    const auto frames = graphics->layout->frames;
    for (u32 index = 0; index < frames.size(); ++index) {
        if (frames[index].type == type)
            return index;
    }
    return u32(frames.size());
}

void ResetFrameLayout()
{
    // The caller has set the console's text mode already: the text shadow screen lies below this layer.
    StartPointer();
    // A pointer that starts again draws into the screen only once it is linked to it again, and shows only once it
    // is told to: stopping it hid it.
    if (GraphicsContext* graphics = Graphics())
        LinkMousePosition(graphics->pointerLink);
    ShowPointer();
}

void GoToPageCallback(FrameObject&, ControlBase& control, const ControlEvent& event)
{
    ApplicationObject* application = Application();
    if (event.kind != ControlEventKind::GoToPage || !application)
        return;
    PageObject* target = application->Page(event.pageIndex);
    if (!target) {
        application->pageMissing = true;
        return;
    }
    application->currentPage = event.pageIndex;
    if (const QuestionId question = control.record.refQuestionId; question != 0) {
        if (FrameObject* list = target->FrameOfType(FrameType::ControlList)) {
            for (u32 index = 0; index < list->Count(); ++index) {
                if (list->Control(index)->record.questionId == question && list->SetFocusTo(index))
                    break;
            }
        }
    }
    application->rebuildPage = true;
}

void TabJumpCallback(FrameObject&, ControlBase&, const ControlEvent& event)
{
    ApplicationObject* application = Application();
    if (event.kind != ControlEventKind::TabJump || !application)
        return;
    application->currentPage = event.pageIndex;
    application->rebuildPage = true;
}

void ValueChangedCallback(FrameObject&, ControlBase& control, const ControlEvent& event)
{
    if (event.kind != ControlEventKind::ValueChanged || event.variableIndex >= VariableCount())
        return;
    if (Failed(VariableCache().WriteValue(event.variableIndex, event.offset, event.value)))
        return;
    if (Has(control.record.flags, ControlFlags::ResetRequired))
        SetupExit().resetRequired = true;
}

void PasswordChangedCallback(FrameObject&, ControlBase& control, const ControlEvent& event)
{
    if (event.kind != ControlEventKind::PasswordChanged || event.variableIndex >= VariableCount())
        return;
    auto copy = Buffer::CopyOf(event.value);
    if (!copy)
        return;
    Buffer value = *std::move(copy);
    if (IsEncodedPasswordQuestion(control.record)) {
        // The whole field is encoded, padding and all, as the boot prompt encodes what it compares. An empty
        // password stays empty: it clears the password, and encoding would make characters of it.
        const std::span<char16_t> field(reinterpret_cast<char16_t*>(value.data()), value.size() / sizeof(char16_t));
        if (!field.empty() && field.front() != u'\0')
            CallHook(HookEncodePassword, DefaultEncodePassword, field);
    }
    const EFI_STATUS status = VariableCache().WriteValue(event.variableIndex, event.offset, value.AsBytes());
    WipeBytes(value.AsBytes());
    if (Succeeded(status) && Has(control.record.flags, ControlFlags::ResetRequired))
        SetupExit().resetRequired = true;
}
