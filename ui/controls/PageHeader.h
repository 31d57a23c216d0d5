// The top of every advanced setup page: a tab button with an icon and a title for each tab, a back button on nested
// pages, and the breadcrumb with the path to the current page; and, in the page body, the rows that stand for
// submenus. The tab bar draws the header and hands it the pointer; the submenu control draws its row here. One
// header exists per graphical screen: built at the first draw after the screen opened, freed when it closes.
#pragma once

#include "core/support/Strings.h"
#include "ui/ControlBase.h"

class SetupTabBarControl;

// The tab buttons (built again when the number of tabs changes), and their icons and titles.
EFI_STATUS DrawTabBar(SetupTabBarControl& bar);
// Shown on nested pages; elsewhere the background is put back where it stands.
EFI_STATUS DrawBackButton(SetupTabBarControl& bar);
// The current tab's title and the prompts that led from it to the current page, shortened at the front.
EFI_STATUS DrawBreadcrumb(SetupTabBarControl& bar);
// The tab's title and the prompts that led from it to the current page, joined by backslashes; empty on a tab's own
// page. It is shortened at its front part so that the last name shows whole.
String BreadcrumbText(const SetupTabBarControl& bar);
// EFI_UNSUPPORTED when no header button took the action, and after a click of the back button, so that the page
// treats it as Esc and goes back to its parent.
EFI_STATUS HandleHeaderButtonsAction(SetupTabBarControl& bar, ActionObject& action);

// A submenu's row in the page body: its icon (which its help text may name), its prompt and the row marker.
// EFI_UNSUPPORTED for a suppressed or disabled question.
EFI_STATUS DrawSubmenuLink(ControlBase& control);

// Destroys the header's buttons, so that the next draw builds them in the current language, and keeps the rest.
void RebuildHeaderTabs();
// Everything that the header built; the screen's closing runs it.
void FreeHeaderResources();
// At a new load of the image: the header of an earlier load's screen is dropped with that load's memory.
void ForgetPageHeader();

// The text that a submenu's help begins with when it names its icon by a GUID of the icon table.
inline constexpr StringView SubmenuIconPrefix = u"TVXGUID:";
// The row of the icon table that the help text names; nothing for a text without the prefix, a GUID that is not in
// the table, or an icon that cannot be loaded.
std::optional<u16> FindSubmenuIcon(StringView help);
