// The setup screen as a whole: a page object for each page of the setup data, the screen's action object, its
// function keys and click areas, and the flags through which any part of the engine asks for a rebuild of the
// current page, a repaint of the screen, or the end of setup. One exists while setup shows its pages; the setup loop
// drives it.
#pragma once

#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "core/variables/SetupData.h"
#include "ui/ActionObject.h"
#include "ui/ClickAreaObject.h"
#include "ui/HotkeyObject.h"
#include "ui/PageObject.h"

// Where Tab has put the keyboard on the page's header.
enum class HeaderArea : u32 {
    Frames = 0,
    HelpText = 1,
    LanguageSelector = 2,
    Clock = 3,
};

class ApplicationObject : public ObjectBase {
public:
    // It is the application of the screen from here until it is destroyed; one made inside it stands in for it
    // until then.
    ApplicationObject();
    ~ApplicationObject() override;

    // Builds the action object, a page object for each page of the list and a hotkey for each row of the function
    // keys. EFI_OUT_OF_RESOURCES for a list without pages; a page that cannot be built keeps its slot, empty.
    EFI_STATUS Initialize(const SetupLists& lists, std::span<const HotkeyRow> functionKeys,
                          std::span<const ClickAreaRecord> clickAreaRecords);
    EFI_STATUS Initialize(const SetupLists& lists, std::span<const HotkeyRow> functionKeys);
    // The function keys, then the click areas; a lock key, or a key with neither scan code nor character, counts
    // as used. EFI_INVALID_PARAMETER is for a call without an application (see ActionObject::GetAction).
    EFI_STATUS HandleAction(ActionObject& action) override;
    // A slot for the next page of the list: its page object, or null for a page without a package list.
    EFI_STATUS AddPage(const SetupPage& page);
    // Takes the page object out of its slot, which becomes empty. It is kept, not destroyed: one of its controls may
    // be on the stack (a driver's callback changed its forms); ReleaseRetiredPages frees it.
    void RetirePage(u32 index);
    void ReleaseRetiredPages();

    u32 PageCount() const { return u32(pages.size()); }
    PageObject* Page(u32 index) const { return index < pages.size() ? pages[index].get() : nullptr; }
    PageObject* CurrentPage() const { return Page(currentPage); }
    std::span<const HotkeyRow> FunctionKeys() const { return functionKeys_; }

    std::unique_ptr<ActionObject> action;
    u32 currentPage = 0;  // In the setup data's page list.
    std::vector<std::unique_ptr<PageObject>> pages;
    std::vector<std::unique_ptr<HotkeyObject>> hotkeys;
    std::vector<std::unique_ptr<ClickAreaObject>> clickAreas;
    HeaderArea activeHeaderArea = HeaderArea::Frames;
    bool rebuildPage = true;  // Rebuild the current page's controls before the next draw.
    bool repaintScreen = false;
    bool quit = false;
    // A control led to a page that has no page object; a SendForm call ends on it with EFI_NOT_FOUND.
    bool pageMissing = false;
    // The language question, which the header's language selector shows in place of the list.
    std::optional<SetupControlRecord> languageQuestion;

private:
    ApplicationObject* outer_;
    std::vector<std::unique_ptr<PageObject>> retiredPages_;
    std::span<const HotkeyRow> functionKeys_;
};

// The application of the open setup screen, or null.
ApplicationObject* Application();
// At a new load of the image: an application that an earlier load left open lay on that load's stack and memory.
void ForgetApplication();
