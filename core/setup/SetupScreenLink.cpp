#include "core/setup/SetupScreenLink.h"

#include "core/variables/SetupLinks.h"
#include "strings/Controls.h"
#include "ui/ApplicationObject.h"
#include "ui/PageObject.h"
#include "ui/dialogs/MessageBox.h"

namespace {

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

    void PackageListChanged(HiiHandle) override
    {
        if (application_)
            application_->rebuildPage = true;
    }

    std::optional<u32> ShownPage() const override
    {
        return application_ ? std::optional<u32>(application_->currentPage) : std::nullopt;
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
