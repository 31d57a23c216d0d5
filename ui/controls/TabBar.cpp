#include "ui/controls/TabBar.h"

#include "ActionCode.h"
#include "core/forms/ExpressionData.h"
#include "core/forms/IfrQuestions.h"
#include "core/forms/TopTabs.h"
#include "ui/ActionObject.h"
#include "ui/ApplicationObject.h"
#include "ui/controls/PageHeader.h"

namespace {

const HiiHandle NoPackage = reinterpret_cast<HiiHandle>(~usize{0});

// The pages that the bar looks through: the setup data's, and past them the page objects that the application made
// for pages that came later.
class PageRecords {
public:
    PageRecords() : lists_(OwnSetupData().Current()), application_(Application())
    {
        const u32 pages = lists_.pages.size();
        count_ = std::max(pages, application_ ? application_->PageCount() : 0);
    }

    u32 Count() const { return count_; }

    const SetupPageRecord* At(u32 index) const
    {
        if (index < lists_.pages.size())
            return &lists_.pages[index];
        const PageObject* page = application_ ? application_->Page(index) : nullptr;
        return page ? &page->pageData : nullptr;
    }

    const SetupPageRecord* FindById(u16 pageId) const
    {
        for (u32 index = 0; index < count_; ++index) {
            const SetupPageRecord* page = At(index);
            if (page && page->pageId == pageId)
                return page;
        }
        return nullptr;
    }

    std::optional<Guid> FormSetOf(const SetupPageRecord& page) const
    {
        if (page.formSetIndex >= lists_.formSets.size())
            return std::nullopt;
        return lists_.formSets[page.formSetIndex].guid;
    }

private:
    const SetupLists& lists_;
    const ApplicationObject* application_;
    u32 count_ = 0;
};

bool MayBeTab(const SetupPageRecord& page)
{
    return page.package != nullptr && page.package != NoPackage && page.pageId != 0 &&
           !Has(page.flags, PageFlags::Hidden) && page.parentPageId == 0;
}

bool MatchesRow(const PageRecords& pages, const SetupPageRecord& page, const PageTableRow& row)
{
    const std::optional<Guid> formSet = pages.FormSetOf(page);
    return page.formId == row.formId && formSet && *formSet == row.formSet &&
           (row.package == nullptr || row.package == page.package);
}

}  // namespace

EFI_STATUS SetupTabBarControl::Initialize(const SetupControlRecord* source)
{
    return BuildTabList(source);
}

EFI_STATUS SetupTabBarControl::BuildTabList(const SetupControlRecord* source)
{
    EFI_STATUS status = EFI_UNSUPPORTED;
    if (source) {
        TRY(ControlBase::Initialize(source));
        status = EFI_SUCCESS;
    }
    nestedPage = false;
    tabs_.clear();
    currentTab = 0;

    const PageRecords pages;
    const u16 barPage = record.pageId;
    const auto append = [&](const SetupPageRecord& page) {
        if (page.pageId == barPage)
            currentTab = u16(tabs_.size());
        tabs_.push_back({.package = page.package, .pageId = page.pageId, .title = page.title});
    };

    const std::span<const PageTableRow> topTabs = TopTabList();
    for (const PageTableRow& row : topTabs) {
        for (u32 index = 0; index < pages.Count(); ++index) {
            const SetupPageRecord* page = pages.At(index);
            if (page && MayBeTab(*page) && MatchesRow(pages, *page, row))
                append(*page);
        }
    }

    for (u32 index = 0; index < pages.Count(); ++index) {
        const SetupPageRecord* page = pages.At(index);
        if (!page)
            continue;
        if (page->parentPageId == 0) {
            if (topTabs.empty() && MayBeTab(*page))
                append(*page);
            continue;
        }
        if (page->pageId != barPage)
            continue;
        // Up the parents to the page of the tab. A walk longer than the list of pages has met a cycle.
        const SetupPageRecord* top = page;
        for (u32 steps = 0; top && top->parentPageId != 0 && steps <= pages.Count(); ++steps)
            top = pages.FindById(top->parentPageId);
        nestedPage = true;
        if (!top || top->parentPageId != 0)
            continue;
        for (usize tab = 0; tab < tabs_.size(); ++tab) {
            if (tabs_[tab].pageId == top->pageId)
                currentTab = u16(tab);
        }
    }

    if (const auto op = QuestionOpcodeOf(record))
        record.help = GetHelpStringId(*op);
    focus = false;
    const ControlColors scheme = GetControlColors();
    colours = {scheme.optionBackground, scheme.optionForeground};
    foreground = scheme.tabTitleForeground;
    background = scheme.disabledBackground;
    return status;
}

EFI_STATUS SetupTabBarControl::SetFocus(bool on)
{
    if (!(focus && on))
        focus = on;
    return EFI_SUCCESS;
}

EFI_STATUS SetupTabBarControl::Draw()
{
    if (record.condition != 0) {
        const ConditionState state = EvaluateControlCondition(record);
        if (state != ConditionState::Active && state != ConditionState::GrayedOut)
            return EFI_UNSUPPORTED;
    }
    TRY(DrawTabBar(*this));
    TRY(DrawBackButton(*this));
    return DrawBreadcrumb(*this);
}

void SetupTabBarControl::SelectMenuTab(u16 index)
{
    if (index >= tabs_.size())
        return;
    // The frame makes the page current and rebuilds the screen; nothing of the bar is read after it.
    static_cast<void>(Report({.kind = ControlEventKind::TabJump, .pageIndex = tabs_[index].pageId}));
}

EFI_STATUS SetupTabBarControl::HandleAction(ActionObject& action)
{
    const ApplicationObject* application = Application();
    const PageObject* page = application ? application->CurrentPage() : nullptr;
    if (action.IsTicks() || !page || page->IsModal())
        return EFI_UNSUPPORTED;
    if (action.IsPointer())
        return HandleHeaderButtonsAction(*this, action);
    if (!action.IsKey() || tabs_.empty())
        return EFI_UNSUPPORTED;
    const u16 count = TabCount();
    switch (action.Code()) {
    case ActionCode::Left:
        SelectMenuTab(currentTab == 0 || currentTab >= count ? u16(count - 1) : u16(currentTab - 1));
        return EFI_SUCCESS;
    case ActionCode::Right:
        SelectMenuTab(currentTab + 1 >= count ? 0 : u16(currentTab + 1));
        return EFI_SUCCESS;
    default:
        return EFI_UNSUPPORTED;
    }
}
