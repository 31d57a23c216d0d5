#include "ui/PageObject.h"

#include <cstring>

#include "core/forms/ConditionChecks.h"
#include "core/forms/Notifications.h"
#include "core/support/HiiStrings.h"
#include "core/variables/Saving.h"
#include "render/GraphicsContext.h"
#include "uefi/Ifr.h"
#include "ui/ActionObject.h"
#include "ui/ApplicationObject.h"
#include "ui/PageAddOns.h"
#include "ui/StaticStatements.h"
#include "ui/controls/TextBlock.h"
#include "ui/dialogs/HelpBubble.h"

namespace {

// Shown in the help frame when the focused control has no help of its own: an empty string of ours.
constexpr StringId EmptyHelp = 77;

std::span<const FrameLayoutEntry> CurrentFrameList()
{
    const GraphicsContext* graphics = Graphics();
    if (!graphics || !graphics->layout)
        return {};
    return graphics->layout->frames;
}

HeaderArea NextHeaderArea(HeaderArea area, bool helpTakesTab)
{
    switch (area) {
    case HeaderArea::Frames:
        return helpTakesTab ? HeaderArea::HelpText : HeaderArea::LanguageSelector;
    case HeaderArea::HelpText:
        return HeaderArea::LanguageSelector;
    case HeaderArea::LanguageSelector:
        return HeaderArea::Clock;
    case HeaderArea::Clock:
        break;
    }
    return HeaderArea::Frames;
}

// The help frame's text: the frame makes it of the class that shows statements, a text block.
TextBlockControl* HelpTextBlock(const PageObject& page)
{
    const FrameObject* help = page.FrameOfType(FrameType::Help);
    return help && help->Count() == 1 ? static_cast<TextBlockControl*>(help->Control(0)) : nullptr;
}

// The page's list starts again from its top, focused on its first control that takes the focus.
void RewindControlList(PageObject& page)
{
    FrameObject* list = page.FrameOfType(FrameType::ControlList);
    if (!list)
        return;
    list->first = 0;
    list->ComputeVisibleRange(FrameObject::KnownEnd::First);
    for (u32 index = 0; index < list->Count(); ++index) {
        if (list->SetFocusTo(index))
            break;
    }
}

// Esc on a page with a parent: to the parent, unless an INCONSISTENT_IF holds. False on a top-level page.
bool LeaveForParent(ApplicationObject& application, PageObject& page)
{
    if (!page.HasParent())
        return false;
    if (CheckInconsistentIf(application.currentPage))
        return true;
    RewindControlList(page);
    application.currentPage = page.pageData.parentPageId;
    application.rebuildPage = true;
    return true;
}

}  // namespace

PageObject::~PageObject() = default;

EFI_STATUS PageObject::Initialize(const SetupPage& page)
{
    activeFrame = 0;
    pageData = page.Record();
    const auto entries = CurrentFrameList();
    frames.clear();
    frames.reserve(entries.size());
    EFI_STATUS status = EFI_SUCCESS;
    for (const FrameLayoutEntry& entry : entries) {
        auto frame = TryMake<FrameObject>();
        if (!frame) {
            // The page goes on without it: a frame that is not there draws and takes nothing.
            frames.emplace_back();
            continue;
        }
        (*frame)->pageId = pageData.pageId;
        (*frame)->Initialize(entry);
        status = (*frame)->FillByType(page);
        frames.push_back(*std::move(frame));
    }
    return status;
}

FrameObject* PageObject::FrameOfType(FrameType type) const
{
    for (const auto& frame : frames) {
        if (frame && frame->Type() == type)
            return frame.get();
    }
    return nullptr;
}

FrameObject* PageObject::ExpandedFrame() const
{
    for (const auto& frame : frames) {
        if (!frame)
            continue;
        if (const ControlBase* control = frame->FocusedControl(); control && control->Expanded())
            return frame.get();
    }
    return nullptr;
}

bool PageObject::HasExpandedControl() const
{
    return ExpandedFrame() != nullptr;
}

void PageObject::SetHelpText(HiiHandle package, StringId text)
{
    FrameObject* help = FrameOfType(FrameType::Help);
    ControlBase* block = help ? help->Control(0) : nullptr;
    if (!block || text == 0)
        return;
    const bool samePackage = block->record.package == package;
    block->record.package = package;
    u8* statement = reinterpret_cast<u8*>(block->record.question);
    if (!statement || statement[0] != u8(IfrOpcode::Subtitle))
        return;
    StringId shown;
    std::memcpy(&shown, statement + 2, sizeof(shown));
    if (shown != text || !samePackage)
        block->drawn = false;
    std::memcpy(statement + 2, &text, sizeof(text));
}

void PageObject::UpdateHelpText()
{
    FrameObject* help = FrameOfType(FrameType::Help);
    ControlBase* block = help ? help->Control(0) : nullptr;
    const HiiHandle shownPackage = block ? block->record.package : nullptr;
    const u8* statement = block ? reinterpret_cast<const u8*>(block->record.question) : nullptr;
    StringId shownText = 0;
    if (statement)
        std::memcpy(&shownText, statement + 2, sizeof(shownText));

    HiiHandle package = OwnStrings();
    StringId text = EmptyHelp;
    if (const FrameObject* list = FrameOfType(FrameType::ControlList)) {
        // A question without help of its own shows none: not the help of the one focused before it.
        if (const ControlBase* control = list->FocusedControl(); control && control->focus && control->record.help) {
            package = control->record.package;
            text = StringId(control->record.help);
        }
    }
    if (!block)
        return;
    SetHelpText(package, text);
    // The block repaints only when the text it shows changed.
    block->drawn = block->drawn && shownPackage == block->record.package && shownText == text;
}

EFI_STATUS PageObject::Draw()
{
    UpdateHelpText();
    if (FrameObject* expanded = ExpandedFrame()) {
        expanded->Draw();
        if (FrameObject* clock = FrameOfType(FrameType::Clock); clock && clock != expanded)
            clock->Draw();
        return EFI_SUCCESS;
    }
    const FrameObject* list = FrameOfType(FrameType::ControlList);
    const u32 focusedBefore = list ? list->focused : FrameObject::NoFocus;
    for (const auto& frame : frames) {
        if (frame)
            frame->Draw();
    }
    // The draw chose another focus: its help goes with it.
    if (list && list->focused != focusedBefore) {
        UpdateHelpText();
        for (const auto& frame : frames) {
            if (frame)
                frame->Draw();
        }
    }
    if (HelpBubble* bubble = ShownHelpBubble())
        bubble->Draw();
    return EFI_SUCCESS;
}

EFI_STATUS PageObject::HandleAction(ActionObject& action)
{
    if (action.IsKey() && action.key.scanCode == ScanCode::F12)
        return EFI_UNSUPPORTED;
    ApplicationObject* application = Application();
    // Mapped before anything can open a box, which shares the action object.
    const ActionCode code = action.Code();

    EFI_STATUS status = EFI_UNSUPPORTED;
    bool decided = false;
    if (FrameObject* expanded = ExpandedFrame()) {
        expanded->HandleAction(action);
        status = EFI_SUCCESS;
        decided = true;
    }

    if (!decided && action.IsKey() && application) {
        switch (code) {
        case ActionCode::Tab: {
            // The help text takes the Tab when it has more lines than it shows.
            TextBlockControl* help = HelpTextBlock(*this);
            const bool helpTakesTab = help && help->ScrollKey(action) == EFI_SUCCESS;
            application->activeHeaderArea = NextHeaderArea(application->activeHeaderArea, helpTakesTab);
            status = EFI_SUCCESS;
            decided = true;
            break;
        }
        case ActionCode::Up:
        case ActionCode::Down:
        case ActionCode::Enter:
            switch (application->activeHeaderArea) {
            case HeaderArea::HelpText:
                // The help text scrolls by a line, and nothing else sees the key.
                if (TextBlockControl* help = HelpTextBlock(*this); help && help->ScrollKey(action) == EFI_SUCCESS)
                    return EFI_SUCCESS;
                break;
            case HeaderArea::LanguageSelector:
            case HeaderArea::Clock: {
                // The header part that Tab reached has the key to itself.
                const FrameObject* frame =
                    FrameOfType(application->activeHeaderArea == HeaderArea::Clock ? FrameType::Clock
                                                                                   : FrameType::LanguageSelector);
                ControlBase* control = frame ? frame->FocusedControl() : nullptr;
                status = control ? control->HandleAction(action) : EFI_UNSUPPORTED;
                decided = true;
                break;
            }
            case HeaderArea::Frames:
                break;
            }
            break;
        default:
            application->activeHeaderArea = HeaderArea::Frames;
            break;
        }
    }

    if (!decided) {
        for (const auto& frame : frames) {
            if (frame && frame->HandleAction(action) == EFI_SUCCESS) {
                status = EFI_SUCCESS;
                decided = true;
                break;
            }
        }
    }
    if (!decided && OfferActionToPageAddOns(action) == EFI_SUCCESS) {
        status = EFI_SUCCESS;
        decided = true;
    }
    if (!decided && action.IsKey() && IsModal()) {
        // A modal page lets no key past itself.
        action.ClearAction();
        status = EFI_UNSUPPORTED;
        decided = true;
    }
    if (!decided) {
        for (const auto& hotkey : hotkeys) {
            if (Succeeded(hotkey->HandleAction(action))) {
                status = EFI_SUCCESS;
                decided = true;
                break;
            }
        }
    }
    // The breadcrumb's arrow turns its click into the pointer's Esc on the way through the frames; no box has opened
    // in between, so a pointer action is mapped again.
    const ActionCode leaving = action.IsPointer() ? action.Code() : code;
    if (!decided && application && leaving == ActionCode::Escape && action.kind != ActionKind::None)
        status = LeaveForParent(*application, *this) ? EFI_SUCCESS : EFI_UNSUPPORTED;

    if (HiiNotificationsPending() && !HasExpandedControl())
        status = ProcessHiiPackageNotifications();
    if (HelpBubble* bubble = ShownHelpBubble(); bubble && bubble->HandleAction(action) == EFI_SUCCESS)
        status = EFI_SUCCESS;
    return status;
}

void GoToParentPage()
{
    ApplicationObject* application = Application();
    PageObject* page = application ? application->CurrentPage() : nullptr;
    if (!page)
        return;
    if (!LeaveForParent(*application, *page))
        application->quit = DiscardChangesAndExit();
}
