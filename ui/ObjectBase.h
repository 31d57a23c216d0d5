// The root of every element of the graphical screens: the application, its pages and frames, hotkeys, click areas,
// every control, window and dialog. An object is drawn any number of times and offered the actions of the modal loop
// that shows it; what it reports to its owner goes through a typed callback of its own class.
#pragma once

#include "core/support/Scoped.h"
#include "uefi/Status.h"

class ActionObject;

class ObjectBase : Pinned {
public:
    ObjectBase() = default;
    virtual ~ObjectBase() = default;

    // Repaints fully only what changed since the last draw; otherwise only queues the object's layers again.
    virtual EFI_STATUS Draw() { return EFI_SUCCESS; }

    // EFI_SUCCESS: the action was used, and the caller redraws. EFI_UNSUPPORTED: it was not, and the caller offers it
    // elsewhere. EFI_ABORTED from a modal window: its loop ends.
    virtual EFI_STATUS HandleAction(ActionObject& action)
    {
        static_cast<void>(action);
        return EFI_UNSUPPORTED;
    }
};
