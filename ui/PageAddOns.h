// What the features beside the setup pages add to every advanced-mode page: controls of their own beside the control
// frame (the favourites' buttons), drawn after the frame's background and offered the actions that the page's frames
// leave, before the function keys.
#pragma once

#include "uefi/Status.h"

class ActionObject;

struct PageAddOn {
    EFI_STATUS (*draw)();
    EFI_STATUS (*handleAction)(ActionObject& action);  // EFI_SUCCESS when it took the action.
};

// Adding one twice keeps one.
void AddPageAddOn(const PageAddOn& addOn);
void DrawPageAddOns();
EFI_STATUS OfferActionToPageAddOns(ActionObject& action);
