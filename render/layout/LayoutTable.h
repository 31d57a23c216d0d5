// The metrics of the graphical screens: frame geometry, control sizes and paddings, font sizes per language, the
// theme's images and a few colours. There are two tables, one for 1920 x 1080 and 1920 x 1200 screens and one for
// 1024 x 768 that serves every other size; the screen picks one when it opens, and every screen reads its metrics
// from there, never from literals.
#pragma once

#include <array>
#include <span>

#include "Flags.h"
#include "render/Pixels.h"

class GraphicsContext;

enum class FrameType : u32 {
    ControlList = 0,
    TabBar = 1,
    Help = 2,
    Clock = 3,
    LanguageSelector = 4,
};

enum class FrameLayoutFlags : u32 {
    None = 0,
    DrawsControls = 0x0001,
    KeepsTwoRowsFree = 0x0100,  // Below its last control.
};
FLAG_ENUM(FrameLayoutFlags);

// One frame of the setup screen, which the frame object copies.
struct FrameLayoutEntry {
    FrameType type;
    FrameLayoutFlags flags;
    u16 width;
    u16 height;
    u16 top;
    u16 left;
    u8 firstTextAttribute;
    u8 secondTextAttribute;
};

// The font size of a language, by its code.
struct LanguageFontRow {
    const char* language;
    u16 fontWidth;
    u16 fontHeight;
};

// One tab of the tab bar: its images in a button's order of states, and a size of 0, which takes the images' own.
struct TabImageRecord {
    Guid normal;
    Guid highlighted;
    Guid selected;
    u16 width = 0;
    u16 height = 0;
};

// The separator lines' four rows, alpha in the top byte.
using SeparatorColours = std::array<u32, 4>;

// The theme's images that the screens take from the layout.
struct LayoutImages {
    Guid background;
    Guid helpPanel;
    Guid clockButton;
    Guid clockButtonFocused;
    Guid clockFace;
    Guid languageButton;
    Guid languageButtonFocused;
    Guid valueButton;
    Guid valueButtonFocused;
    Guid editField;
    Guid backButton;
    Guid backButtonFocused;
    Guid dialogButton;
    Guid dialogButtonFocused;
    Guid dialogButtonSelected;
    Guid bootMenuButton;
    Guid bootMenuButtonFocused;
    Guid plainSubmenuIcon;
    Guid taggedSubmenuIcon;
    Guid exitSubmenuIcon;
    Guid closeButton;
    Guid closeButtonFocused;
    Guid rowIcon;
    Guid bottomStrip;
    // The skinned buttons' label tag: its caps and the tile repeated between them.
    Guid tagLeftCap;
    Guid tagMiddle;
    Guid tagRightCap;
    Guid firstOverlay;
    Guid secondOverlay;
    Guid scrollUp;
    Guid scrollUpFocused;
    Guid scrollDown;
    Guid scrollDownFocused;
    Guid scrollTrack;
    Guid scrollThumb;
    Guid scrollThumbFocused;
    Guid scrollThumbTopCap;
    Guid scrollThumbBottomCap;
    // By the row of the page header's tag table.
    std::array<Guid, 17> helpIcons;
};

// The setup screen around the frames: the help title and panel, and the two images drawn onto the background.
struct ScreenLayout {
    Rect helpTitle;
    u16 helpTitleFlags;
    u16 helpPanelX;
    u16 helpPanelY;
    u16 firstOverlayX;
    u16 firstOverlayY;
    u16 secondOverlayX;
    u16 secondOverlayY;
};

// The QR code beside the help text and the hint that goes with it.
struct QrHintLayout {
    Rect text;
    u16 imageX;
    u16 imageY;
};

// How frames lay out their controls, and where their scroll bars stand.
struct FrameMetrics {
    u16 helpControlY;
    u16 helpTextHeight;
    u16 helpTextInset;
    u16 topMargin;
    u16 bottomMargin;
    u16 controlInsetX;
    u16 scrollBarRoom;
    u16 scrollBarShiftX;
    u16 scrollBarInsetY;
};

// The rows of setup controls: prompt, value, text fields and the caret.
struct ControlMetrics {
    u16 rowIconX;
    u16 rowHeight;
    u16 rowSpacing;
    u16 promptWidth;
    u16 valueGap;
    u16 valueWidth;
    u16 valueArrowWidth;  // The list arrow at the value button's right end, which a centred value keeps clear of.
    u16 rowPadding;
    u16 secondTextGap;
    u16 secondTextInset;
    u16 editFieldHeight;
    u16 editTextX;
    u16 selectionMargin;
    u16 editTextY;
    u16 textInsetX;
    u16 positionColumnWidth;
};

// The password entry popup.
struct PasswordDialogLayout {
    u16 topMargin;
    u16 titleHeight;
    u16 fieldGap;
    u16 bottomMargin;
    u16 extraWidth;
    u16 fieldInset;
};

// Popup lists: their insets, and their scroll bar.
struct PopupLayout {
    u16 minimumTop;
    u16 insetX;
    u16 titleHeight;
    u16 bottomMargin;
    u16 scrollBarWidth;
};

// Windows: the shadow margins around the body, the panel inside it, the title bar and the close button.
struct WindowLayout {
    u16 shadowLeft;
    u16 shadowRight;
    u16 shadowTop;
    u16 shadowBottom;
    u16 panelInsetLeft;
    u16 panelInsetRight;
    u16 panelInsetTop;
    u16 panelInsetBottom;
    u16 titleBarHeight;
    u16 titleFontWidth;
    u16 titleFontHeight;
    u16 closeInsetRight;
};

// Message boxes: the margins around the body, the button row and the progress bar.
struct MessageBoxLayout {
    u16 top;
    u16 bodyGap;
    u16 bottom;
    u16 bodyX;
    u16 rightMargin;
    u16 buttonWidth;
    u16 buttonRowHeight;
    u16 progressBarHeight;
    u16 extraHeight;
    u16 minimumWidth;
    u16 leftMargin;
};

// The page header: the back button, the breadcrumb and the tabs.
struct HeaderLayout {
    u16 backButtonX;
    u16 backButtonY;
    u16 tabGap;
    u16 tabTitleY;
    u16 breadcrumbGap;
    u16 breadcrumbMaxChars;
    u16 breadcrumbWidth;
    u16 tabIconGap;
    u16 tabIconY;
};

// Buttons: the margins of their text and their height.
struct ButtonLayout {
    u16 textMarginX;
    u16 textMarginY;
    u16 height;
};

// The language selector and its list.
struct LanguageSelectorLayout {
    u16 x;
    u16 y;
    u16 frameTop;
    u16 height;
    u16 textGap;
    u16 extraWidth;
    u16 rowX;
};

// The date and time dialog: the clock face's hands, the calendar and the buttons.
struct DateDialogLayout {
    u16 secondHandLength;
    u16 minuteHandLength;
    u16 hourHandLength;
    u16 paddingX;
    u16 paddingY;
    u16 buttonWidth;
    u16 buttonHeight;
    u16 calendarPaddingX;
    u16 calendarPaddingY;
    u16 calendarRowGap;
    u16 clockGap;
    u16 digitalInset;
    u16 arrowWidth;
    u16 monthArrowWidth;
    u16 monthArrowHeight;
};

// The help bubble, which grows upwards from its bottom edge.
struct HelpBubbleLayout {
    u16 x;
    u16 bottom;
    u16 textWidth;
};

// The graphical boot menu.
struct BootMenuLayout {
    Rect clock;
    u16 columnUnit;
};

// The update dialog: the margins around its picture.
struct UpdateDialogLayout {
    u16 pictureMarginX;
    u16 pictureMarginY;
};

// The popup tool windows: title, glow and title line colours (alpha in the top byte), close button, and the gradient of
// the body.
struct ToolWindowLayout {
    u16 titleFontWidth;
    u16 titleFontHeight;
    u16 x;
    u16 y;
    u16 width;
    u16 height;
    u16 glowRows;
    std::array<u32, 7> glowColours;
    u16 titleX;
    u16 titleY;
    u16 closeWidth;
    u16 closeHeight;
    u16 closeX;
    u16 closeY;
    u16 closeRadius;
    u16 titleLineRows;
    std::array<u32, 8> titleLineColours;
    u16 gradientFromX;
    u16 gradientToX;
    u16 gradientFromY;
    u16 gradientToY;
};

// The label tag of skinned buttons.
struct SkinnedButtonLayout {
    u16 tagX;
    u16 tagY;
    u16 tagMinimumWidth;
    u16 tagHeight;
};

struct LayoutTable {
    u16 baseFontWidth;
    u16 baseFontHeight;
    std::span<const FrameLayoutEntry> frames;
    std::span<const LanguageFontRow> languages;
    std::span<const TabImageRecord> firstTabRow;
    std::span<const TabImageRecord> secondTabRow;
    ScreenLayout screen;
    QrHintLayout qrHint;
    FrameMetrics frameMetrics;
    ControlMetrics controls;
    PasswordDialogLayout passwordDialog;
    PopupLayout popup;
    WindowLayout window;
    MessageBoxLayout messageBox;
    HeaderLayout header;
    ButtonLayout button;
    LanguageSelectorLayout language;
    DateDialogLayout dateDialog;
    HelpBubbleLayout helpBubble;
    BootMenuLayout bootMenu;
    UpdateDialogLayout updateDialog;
    ToolWindowLayout toolWindow;
    SkinnedButtonLayout skinnedButton;
    SeparatorColours separatorColours;
    LayoutImages images;
};

extern const LayoutTable LayoutTable1920;
extern const LayoutTable LayoutTable1024;

// The choosers that the screen runs in order when it opens, with the context that it made: the 1024 x 768 table
// goes in first, or again on a screen of exactly that size, and the 1920-wide one replaces it on a 1920 x 1080 or
// 1920 x 1200 screen. Every other size keeps the 1024 x 768 table.
void SelectLayoutTable1024(GraphicsContext& context);
void SelectLayoutTable1920(GraphicsContext& context);
// The screens that the 1920-wide records are for, the tools' own records as well as the table.
constexpr bool IsWideScreen(u64 width, u64 height)
{
    return width == 1920 && (height == 1080 || height == 1200);
}
// Of a small and a wide record, the one for that screen.
template <typename Record>
const Record& ChooseByScreen(const Record& small, const Record& wide, u64 width, u64 height)
{
    return IsWideScreen(width, height) ? wide : small;
}
inline constexpr std::array LayoutTableSelectors = {&SelectLayoutTable1024, &SelectLayoutTable1920};
void SelectLayoutTable(GraphicsContext& context);
