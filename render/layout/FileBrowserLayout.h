// The file dialog's own metrics and images, one record for 1920 x 1080 and 1920 x 1200 screens and one for every
// other size; its rows take their height from the screen's layout table.
#pragma once

#include <array>

#include "uefi/Types.h"

struct FileBrowserLayout {
    u32 screenWidth;
    u32 screenHeight;
    Guid diskBarRightGlyph;
    Guid diskBarRightGlyphFocused;
    Guid diskBarLeftGlyph;
    Guid diskBarLeftGlyphFocused;
    Guid driveIcon;
    Guid parentFolderIcon;
    Guid fileIcon;
    Guid folderIcon;
    Guid usbDriveIcon;
    u16 dialogY;
    u16 innerWidth;
    u16 innerHeight;
    u16 border;  // Also the x of the disk bar's left glyph.
    u16 marginX;
    u16 diskBarY;
    u16 diskBarHeight;
    u16 diskBarTextX;
    u16 filesWidth;
    u16 filesHeaderHeight;
    u16 filesBodyHeight;
    u16 filesBottomHeight;
    u16 panelsY;
    u16 filesInset;
    u16 filesRowIndent;
    u16 descriptionWidth;
    u16 descriptionHeaderHeight;
    u16 descriptionBodyHeight;
    u16 descriptionBottomHeight;
    u16 descriptionY;
    u16 descriptionInset;
    u16 descriptionRowIndent;
    u16 nameBoxWidth;
    u16 nameBoxHeight;
    u16 volumesTopInset;
    u16 volumesBottomInset;
    u16 volumesRowIndent;
    u16 iconColumnWidth;
    u16 diskBarFontHeight;
    u16 volumesFontWidth;
    u16 volumesFontHeight;
    u16 panelTitleFontWidth;
    u16 panelTitleFontHeight;
    u16 filesFontWidth;
    u16 filesFontHeight;
    u16 descriptionFontWidth;
    u16 descriptionFontHeight;
    u16 nameFontWidth;
    u16 nameFontHeight;
};

extern const FileBrowserLayout FileBrowserLayout1024;
extern const FileBrowserLayout FileBrowserLayout1920;

// Run in order at Initialize, each given the dialog's layout to replace: the first takes the 1024 x 768 record on a
// screen of exactly that size, the second the 1920 one on 1920 x 1080 and 1920 x 1200.
using FileBrowserLayoutSelector = void (*)(const FileBrowserLayout*& layout);
void SelectFileBrowserLayout1024(const FileBrowserLayout*& layout);
void SelectFileBrowserLayout1920(const FileBrowserLayout*& layout);
inline constexpr std::array<FileBrowserLayoutSelector, 2> FileBrowserLayoutSelectors = {&SelectFileBrowserLayout1024,
                                                                                        &SelectFileBrowserLayout1920};
