// Where the pieces of the support form stand, for the two screen sizes that have a layout of their own: the frame
// with its grid of labels and field boxes, the attachment row, the issue button with its list, the description box,
// the buttons under the frame and the language list. Every other resolution takes the 1024 x 768 record.
#pragma once

#include <cstddef>

#include "uefi/Types.h"

struct [[gnu::packed]] SupportFormLayout {
    u32 screenWidth;
    u32 screenHeight;
    Guid issueArrow;
    Guid issueArrowFocused;
    Guid attachButton;
    Guid attachButtonFocused;
    Guid deleteButton;
    Guid deleteButtonFocused;
    Guid languageButton;
    Guid languageButtonFocused;
    Guid issueMarker;
    u16 frameTop;  // On the screen.
    u16 frameInnerWidth;
    u16 frameInnerHeight;
    u16 frameBorder;
    u16 sideMargin;
    u16 firstRowY;
    u16 fieldWidth;
    u16 rowHeight;  // Also a field box's height.
    u16 columnGap;
    u16 rowGap;
    u16 fieldTextInsetOuter;
    u16 fieldTextInsetInner;
    u16 attachRowY;
    u16 attachRowWidth;
    u16 attachRowHeight;
    u16 issueLabelX;
    u16 issueButtonY;
    u16 issueButtonHeight;
    u16 descriptionY;
    u16 descriptionHeight;
    u16 descriptionInsetOuter;
    u16 descriptionInsetInner;
    u16 descriptionScrollGap;
    u16 submitX;  // From the form window's left edge.
    u16 unused100;
    u16 buttonGap;
    u16 fieldCapacity;    // Characters with the terminator.
    u16 subjectCapacity;  // Likewise.
    u16 noteMargin;
    u16 caretHeight;
    u16 issueListInsetOuter;
    u16 issueListInsetInner;
    u16 issueIndent;
    u16 fontWidth;
    u16 fontHeight;
    u16 noteFontWidth;
    u16 noteFontHeight;
    u16 unused113;
    u16 languageListHeight;
    u16 languageRowHeight;
    u16 languageInsetX;
    u16 languageInsetY;
    u16 languageMarginX;
    u16 languageMarginY;
    u32 pickerColour1;
    u32 pickerColour2;
    u32 pickerColour3;

    // Insets of the text inside a field box and inside the description box.
    u16 FieldTextInset() const { return static_cast<u16>(fieldTextInsetOuter + fieldTextInsetInner); }
    u16 DescriptionInset() const { return static_cast<u16>(descriptionInsetOuter + descriptionInsetInner); }
    u16 IssueListInset() const { return static_cast<u16>(issueListInsetOuter + issueListInsetInner); }
    u16 LineHeight() const { return static_cast<u16>(fontHeight + 6); }
    u16 FrameWidth() const { return static_cast<u16>(frameInnerWidth + 2 * frameBorder); }
    u16 FrameHeight() const { return static_cast<u16>(frameInnerHeight + 2 * frameBorder); }
};
static_assert(sizeof(SupportFormLayout) == 252 && offsetof(SupportFormLayout, frameTop) == 152 &&
              offsetof(SupportFormLayout, languageMarginY) == 238 && offsetof(SupportFormLayout, pickerColour1) == 240);

// The record of the open screen: the 1920 one at 1920 x 1080 and 1920 x 1200, else the 1024 x 768 one.
const SupportFormLayout& SelectSupportFormLayout();
// The record for a screen of this size.
const SupportFormLayout& SupportFormLayoutFor(u32 width, u32 height);
