#include "core/setup/SetupScreenLink.h"

#include "core/forms/FormLists.h"
#include "core/variables/SetupData.h"
#include "core/variables/SetupLinks.h"
#include "render/GraphicsScreen.h"
#include "strings/Controls.h"
#include "ui/ApplicationObject.h"
#include "ui/PageObject.h"
#include "ui/dialogs/MessageBox.h"

namespace {

// What the page on screen showed before its package list changed.
struct ShownPage {
    u32 index;
    HiiHandle package;
    FormId form;
    u32 controls;
    u32 first;
    u32 focused;
};

ShownPage Remember(const ApplicationObject& application)
{
    ShownPage shown{application.currentPage, nullptr, 0, 0, 0, FrameObject::NoFocus};
    if (const PageObject* page = application.CurrentPage()) {
        shown.package = page->pageData.package;
        shown.form = page->pageData.formId;
        if (const FrameObject* list = page->FrameOfType(FrameType::ControlList)) {
            shown.controls = list->Count();
            shown.first = list->first;
            shown.focused = list->focused;
        }
    }
    return shown;
}

bool HasPackage(const PageObject* page)
{
    return page && page->pageData.package && page->pageData.package != PlaceholderPage;
}

// The page objects of a package list that was added, updated or removed while setup shows its pages: each of its
// pages is built again from its record (a new page gets an object, a page that went empties its slot), the pages
// that had been seen keep their tab bars up to date, and the screen stays where it was when it can.
void RefreshPackagePages(ApplicationObject& application, HiiHandle package)
{
    const SetupLists& lists = OwnSetupData().Current();
    const ShownPage before = Remember(application);
    for (u32 index = 1; index < lists.pages.size(); ++index) {
        const SetupPageRecord& record = lists.pages[index];
        if (record.package != package && record.package != PlaceholderPage)
            continue;
        const PageObject* object = application.Page(index);
        if (record.package == PlaceholderPage) {
            if (object && object->pageData.package == package)
                application.RetirePage(index);
            continue;
        }
        // Its controls may be on the stack: the old object goes once the loop is back at its top.
        application.RetirePage(index);
        while (application.pages.size() < index)
            application.pages.emplace_back();
        auto made = TryMake<PageObject>();
        if (!made)
            continue;
        std::unique_ptr<PageObject> page = *std::move(made);
        // The builder of the new page's frames takes it for the current page.
        const u32 current = application.currentPage;
        application.currentPage = index;
        const EFI_STATUS built = page->Initialize(lists.Page(index));
        application.currentPage = current;
        if (Failed(built))
            continue;
        // A form set of another driver that arrives without a parent hangs under the page on screen.
        if (Has(page->pageData.flags, PageFlags::SpecialClass) && page->pageData.parentPageId == 0)
            page->pageData.parentPageId = static_cast<u16>(before.index);
        if (index == application.pages.size())
            application.pages.push_back(std::move(page));
        else
            application.pages[index] = std::move(page);
    }

    // A page on screen that went: the same form if it came back elsewhere, else a top page of its list, else the
    // first page that is shown by itself.
    if (!HasPackage(application.CurrentPage())) {
        std::optional<u32> chosen;
        for (u32 index = 1; index < application.PageCount() && !chosen; ++index) {
            const PageObject* page = application.Page(index);
            if (HasPackage(page) && page->pageData.package == before.package && page->pageData.formId == before.form)
                chosen = index;
        }
        for (u32 index = 1; index < application.PageCount() && !chosen; ++index) {
            const PageObject* page = application.Page(application.PageCount() - index);
            if (HasPackage(page) && page->pageData.package == before.package && !page->HasParent())
                chosen = application.PageCount() - index;
        }
        for (u32 index = 1; index < application.PageCount() && !chosen; ++index) {
            const PageObject* page = application.Page(index);
            if (HasPackage(page) && !Has(page->pageData.flags, PageFlags::Hidden))
                chosen = index;
        }
        if (chosen)
            application.currentPage = *chosen;
        // What the page that went left outside the frames goes under the background again. Not the loop's repaint:
        // its clear of the text console would show, in the console's colours, for as long as the new page draws.
        ShowBackgroundLayer();
    }

    // The tab bars list the top pages, which may have changed.
    for (u32 index = 1; index < application.PageCount() && index < lists.pages.size(); ++index) {
        PageObject* page = application.Page(index);
        FrameObject* tabs = HasPackage(page) ? page->FrameOfType(FrameType::TabBar) : nullptr;
        if (!tabs)
            continue;
        const u32 current = application.currentPage;
        application.currentPage = index;
        tabs->ClearControls();
        static_cast<void>(tabs->FillByType(lists.Page(index)));
        application.currentPage = current;
    }

    if (PageObject* page = application.CurrentPage(); page && application.currentPage == before.index) {
        FrameObject* list = page->FrameOfType(FrameType::ControlList);
        if (list && list->Count() == before.controls && before.focused != FrameObject::NoFocus) {
            list->first = before.first;
            list->ComputeVisibleRange(FrameObject::KnownEnd::First);
            list->SetFocusTo(before.focused);
        }
    }
    application.rebuildPage = true;
}

class ApplicationScreen final : public SetupScreen {
public:
    bool Confirm(const MessageBoxTemplate& box) override
    {
        return ShowMessageBoxFromTemplate(box, static_cast<u8>(MessageBoxType::YesNo)) == FirstButton;
    }

    void Report(StringId message) override
    {
        ShowMessageBoxByIds(Str::ErrorTitle, message, static_cast<u8>(MessageBoxType::Ok));
    }

    void RefreshAll() override
    {
        if (!application_)
            return;
        application_->rebuildPage = true;
        if (PageObject* page = application_->CurrentPage())
            for (const auto& frame : page->frames)
                if (frame)
                    for (const auto& control : frame->Controls())
                        if (control)
                            control->drawn = false;
    }

    void Quit() override
    {
        if (application_)
            application_->quit = true;
    }

    void GoToParentPage() override { ::GoToParentPage(); }

    void PackageListChanged(HiiHandle package) override
    {
        if (application_)
            RefreshPackagePages(*application_, package);
    }

    std::optional<u32> ShownPage() const override
    {
        return application_ ? std::optional<u32>(application_->currentPage) : std::nullopt;
    }

    void PageValuesChanged(u32 page) override
    {
        if (application_ && application_->currentPage == page)
            application_->rebuildPage = true;
    }

    ApplicationObject* application_ = nullptr;
};

constinit ApplicationScreen screen;

}  // namespace

void SetSetupScreenApplication(ApplicationObject* application)
{
    screen.application_ = application;
    SetSetupScreen(application ? &screen : nullptr);
}
