/*
 * Holds two constant records of the file dialog's metrics and image GUIDs, and the two functions
 * that choose between them by screen size. Each selector reads the size from the graphics context
 * and either points the caller's reference at its record or leaves it alone. Nothing is copied:
 * the caller ends up with a pointer to static storage, which it must not free.
 */
#include "render/layout/FileBrowserLayout.h"

#include "render/GraphicsContext.h"
#include "render/layout/ThemeImages.h"

// Initialisers must keep the order in which the struct declares its fields, and a field left out
// becomes 0. The widths fill innerWidth: 620 + 280 + three times marginX 20 = 960. Header, body
// and bottom add up to 32 + 380 + 7 = 419 for both panels, so change them in pairs to keep the
// panels equally high.
constinit const FileBrowserLayout FileBrowserLayout1024 = {
    .screenWidth = 1024,
    .screenHeight = 768,
    .diskBarRightGlyph = Theme1024::DiskBarRightGlyph,
    .diskBarRightGlyphFocused = Theme1024::DiskBarRightGlyphFocused,
    .diskBarLeftGlyph = Theme1024::DiskBarLeftGlyph,
    .diskBarLeftGlyphFocused = Theme1024::DiskBarLeftGlyphFocused,
    .driveIcon = Theme1024::DriveIcon,
    .parentFolderIcon = Theme1024::ParentFolderIcon,
    .fileIcon = Theme1024::FileIcon,
    .folderIcon = Theme1024::FolderIcon,
    .usbDriveIcon = Theme1024::UsbDriveIcon,
    .dialogY = 125,
    .innerWidth = 960,
    .innerHeight = 550,
    .border = 2,
    .marginX = 20,
    .diskBarY = 15,
    .diskBarHeight = 36,
    .diskBarTextX = 52,
    .filesWidth = 620,
    .filesHeaderHeight = 32,
    .filesBodyHeight = 380,
    .filesBottomHeight = 7,
    .panelsY = 63,
    .filesInset = 8,
    .filesRowIndent = 2,
    .descriptionWidth = 280,
    .descriptionHeaderHeight = 32,
    .descriptionBodyHeight = 380,
    .descriptionBottomHeight = 7,
    .descriptionY = 63,
    .descriptionInset = 8,
    .descriptionRowIndent = 2,
    .nameBoxWidth = 532,
    .nameBoxHeight = 31,
    .volumesTopInset = 8,
    .volumesBottomInset = 8,
    .volumesRowIndent = 4,
    .iconColumnWidth = 30,
    .diskBarFontHeight = 16,
    .volumesFontWidth = 16,
    .volumesFontHeight = 16,
    .panelTitleFontWidth = 16,
    .panelTitleFontHeight = 16,
    .filesFontWidth = 16,
    .filesFontHeight = 16,
    .descriptionFontWidth = 16,
    .descriptionFontHeight = 16,
    .nameFontWidth = 16,
    .nameFontHeight = 16,
};

// Also chosen at 1920 x 1200, where screenHeight still reads 1080. Both panels are 48 + 536 + 10 =
// 594 high.
constinit const FileBrowserLayout FileBrowserLayout1920 = {
    .screenWidth = 1920,
    .screenHeight = 1080,
    .diskBarRightGlyph = Theme1920::DiskBarRightGlyph,
    .diskBarRightGlyphFocused = Theme1920::DiskBarRightGlyphFocused,
    .diskBarLeftGlyph = Theme1920::DiskBarLeftGlyph,
    .diskBarLeftGlyphFocused = Theme1920::DiskBarLeftGlyphFocused,
    .driveIcon = Theme1920::DriveIcon,
    .parentFolderIcon = Theme1920::ParentFolderIcon,
    .fileIcon = Theme1920::FileIcon,
    .folderIcon = Theme1920::FolderIcon,
    .usbDriveIcon = Theme1920::UsbDriveIcon,
    .dialogY = 175,
    .innerWidth = 1740,
    .innerHeight = 770,
    .border = 2,
    .marginX = 36,
    .diskBarY = 20,
    .diskBarHeight = 50,
    .diskBarTextX = 54,
    .filesWidth = 1120,
    .filesHeaderHeight = 48,
    .filesBodyHeight = 536,
    .filesBottomHeight = 10,
    .panelsY = 88,
    .filesInset = 14,
    .filesRowIndent = 2,
    .descriptionWidth = 500,
    .descriptionHeaderHeight = 48,
    .descriptionBodyHeight = 536,
    .descriptionBottomHeight = 10,
    .descriptionY = 88,
    .descriptionInset = 14,
    .descriptionRowIndent = 2,
    .nameBoxWidth = 977,
    .nameBoxHeight = 43,
    .volumesTopInset = 11,
    .volumesBottomInset = 11,
    .volumesRowIndent = 6,
    .iconColumnWidth = 34,
    .diskBarFontHeight = 26,
    .volumesFontWidth = 26,
    .volumesFontHeight = 26,
    .panelTitleFontWidth = 26,
    .panelTitleFontHeight = 26,
    .filesFontWidth = 26,
    .filesFontHeight = 26,
    .descriptionFontWidth = 26,
    .descriptionFontHeight = 26,
    .nameFontWidth = 26,
    .nameFontHeight = 26,
};

void SelectFileBrowserLayout1024(const FileBrowserLayout*& layout)
{
    // Without a context the size is unknown, and the caller's layout stays.
    const GraphicsContext* context = Graphics();
    if (context && context->width == 1024 && context->height == 768)
        layout = &FileBrowserLayout1024;
}

// The two selectors test different widths, so at most one of them matches. 1280 x 800 matches
// neither, so the caller needs a layout set beforehand. Keep the sizes in step with IsWideScreen,
// or the dialog and the layout table would disagree.
void SelectFileBrowserLayout1920(const FileBrowserLayout*& layout)
{
    const GraphicsContext* context = Graphics();
    if (context && context->width == 1920 && (context->height == 1080 || context->height == 1200))
        layout = &FileBrowserLayout1920;
}
