// An ORDERED_LIST question: its prompt, and in brackets the entry that comes first in the stored order. Enter opens
// a list of all entries in that order, in which '+' moves the selected entry up and '-' down; closing the list hands
// the new order to the frame, which writes it into the cache, also when nothing was moved.
#pragma once

#include "ui/controls/OneOf.h"

class SetupOrderedListControl : public SetupOneOfControl {
public:
    EFI_STATUS Draw() override;
    EFI_STATUS HandleAction(ActionObject& action) override;

    // EFI_NOT_FOUND at either end, where nothing moves.
    EFI_STATUS MoveEntry(bool up);

private:
    // The options in the order that the cache stores.
    void SortByStoredOrder();
    // The list shows the entries in the order that is being edited.
    void FillPopup() override;
    void CommitOrder();
};
