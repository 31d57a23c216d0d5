// One form on the setup screen: its frames, in the order of the layout's frame list, and the routing of an action
// between them, the header parts that Tab reaches (help text, language selector, clock) and the page's own
// navigation, Esc to the parent page.
#pragma once

#include <memory>
#include <vector>

#include "core/variables/SetupData.h"
#include "ui/FrameObject.h"
#include "ui/HotkeyObject.h"

class PageObject : public ObjectBase {
public:
    PageObject() = default;
    ~PageObject() override;

    // A frame for each entry of the current frame list, filled by its type. The status of the last fill.
    EFI_STATUS Initialize(const SetupPage& page);
    EFI_STATUS Draw() override;
    EFI_STATUS HandleAction(ActionObject& action) override;

    // The help frame shows the text of that string; 0 leaves it as it is.
    void SetHelpText(HiiHandle package, StringId text);
    // The help of the focused question, or nothing.
    void UpdateHelpText();
    // Whether a control of the page has its popup open.
    bool HasExpandedControl() const;

    FrameObject* Frame(u32 index) const { return index < frames.size() ? frames[index].get() : nullptr; }
    FrameObject* FrameOfType(FrameType type) const;
    bool IsModal() const { return Has(pageData.flags, PageFlags::Modal); }
    bool HasParent() const { return pageData.parentPageId != 0 && pageData.parentPageId != pageData.pageId; }

    SetupPageRecord pageData{};
    u32 activeFrame = 0;  // The favourites act only while it is the control-list frame's index.
    std::vector<std::unique_ptr<FrameObject>> frames;  // A frame that could not be made is null.
    std::vector<std::unique_ptr<HotkeyObject>> hotkeys;

private:
    // The frame whose focused control has its popup open, or null.
    FrameObject* ExpandedFrame() const;
};

// Esc on the current page: to its parent, unless an INCONSISTENT_IF keeps the user there; on a top-level page, the
// question whether to discard the changes and leave.
void GoToParentPage();
