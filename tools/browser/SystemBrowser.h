// The system browser: a picture of the mainboard in a window, whose connectors, slots and chips describe themselves
// and what is attached to them when the pointer is over them (or TAB chose them); some open an enlarged picture of a
// board region as a page of their own. The same items make the "System Configuration:" text that a support request
// attaches.
#pragma once

#include <array>
#include <memory>
#include <utility>
#include <vector>

#include "ToolProtocols.h"
#include "tools/browser/BrowserItem.h"
#include "ui/dialogs/Window.h"

// The window with the board picture.
class SystemBrowserWindow : public WindowBase {
public:
    ~SystemBrowserWindow() override;

    using WindowBase::Initialize;
    // Loads the board picture and centres it on the screen; the board's page starts at its corner.
    EFI_STATUS Initialize(SystemBrowserPage& page);
    EFI_STATUS Draw() override;
    // Escape and the close button close the browser (EFI_ABORTED).
    EFI_STATUS HandleAction(ActionObject& action) override;

    Rect PictureRect() const { return board_ ? board_->Bounds() : Rect{}; }

private:
    std::unique_ptr<Layer> board_;
};

inline constexpr u8 BrowserPageCount = 9;  // The board, and up to eight enlarged regions.

class SystemBrowserPage : public ObjectBase {
public:
    ~SystemBrowserPage() override;

    // The window (not in the text dump), then the items of the board device table.
    EFI_STATUS Initialize();
    EFI_STATUS Draw() override;
    EFI_STATUS HandleAction(ActionObject& action) override;
    void SetPageOrigin(u8 index, u16 originX, u16 originY);

    std::pair<u16, u16> PageOrigin(u8 index) const { return origins[index < BrowserPageCount ? index : 0]; }
    // The board picture's place: what the description lines and the regions are placed by.
    Rect BoardPicture() const;

    std::vector<std::unique_ptr<BrowserItem>> items;
    std::array<std::pair<u16, u16>, BrowserPageCount> origins{};
    u8 currentPage = 0;
    bool showAll = false;
    std::unique_ptr<SystemBrowserWindow> window;

private:
    EFI_STATUS MoveTabFocus();
};

// The page that runs now, or null.
SystemBrowserPage* CurrentBrowserPage();
// The top-left corner of the board picture of the browser that runs.
std::pair<i32, i32> BoardPictureOrigin();

// Member of the once-only hook point before the first setup or boot menu.
void InstallSystemBrowserTool();

EFI_STATUS EFIAPI RunSystemBrowser();
char16_t* EFIAPI GetSystemConfigurationText(char16_t** text);
