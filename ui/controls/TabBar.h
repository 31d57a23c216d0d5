// The row of top-level pages across the top of an advanced setup page. It finds its tabs among the pages, knows
// which tab holds the current page (also when that page lies several levels below the tab's), lets Left and Right
// cycle through them, hands the pointer to the header's buttons, and asks its frame to switch pages. The page header
// draws it.
#pragma once

#include <span>
#include <vector>

#include "ui/ControlBase.h"

// One tab: the page it opens, and the title that it shows from that page's package list.
struct TabEntry {
    HiiHandle package = nullptr;
    u16 pageId = 0;
    StringId title = 0;
};

class SetupTabBarControl : public ControlBase {
public:
    // Builds the tab list for the page that the record names. A control without a record gets its tabs too, and
    // answers EFI_UNSUPPORTED.
    EFI_STATUS Initialize(const SetupControlRecord* record) override;
    // The tab buttons, the back button and the breadcrumb.
    EFI_STATUS Draw() override;
    EFI_STATUS HandleAction(ActionObject& action) override;
    EFI_STATUS SetFocus(bool on) override;

    // Asks the frame to open the tab's page. Nothing for an index without a tab.
    void SelectMenuTab(u16 index);
    void SetTabBarMark(u8 value) { mark = u8(value - 2); }

    std::span<const TabEntry> Tabs() const { return tabs_; }
    u16 TabCount() const { return u16(tabs_.size()); }
    u16 PageId() const { return record.pageId; }

    std::array<u8, 2> colours{};
    u16 currentTab = 0;
    bool nestedPage = false;  // The current page lies below its tab's own page.
    u8 mark = 0;

private:
    EFI_STATUS BuildTabList(const SetupControlRecord* record);

    std::vector<TabEntry> tabs_;
};
