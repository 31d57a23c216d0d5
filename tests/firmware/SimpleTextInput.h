// The console's keyboard: Simple Text Input and Simple Text Input Ex over one queue of the keys that the test
// presses, with their wait events and key notifications.
#pragma once

#include <deque>
#include <memory>
#include <vector>

#include "uefi/SimpleTextIn.h"
#include "uefi/SimpleTextInEx.h"

namespace hosted {

class Events;

class Keyboard {
public:
    explicit Keyboard(Events& events);

    EfiSimpleTextInputProtocol* In() { return &in_.protocol; }
    EfiSimpleTextInputExProtocol* InEx() { return &inEx_.protocol; }

    // A key arrives: it is queued, and the notifications registered for it run.
    void Press(const EfiKeyData& key);
    usize Waiting() const { return queue_.size(); }

private:
    struct InInstance {
        EfiSimpleTextInputProtocol protocol;
        Keyboard* owner;
    };
    struct InExInstance {
        EfiSimpleTextInputExProtocol protocol;
        Keyboard* owner;
    };
    struct Notification {
        EfiKeyData key;
        EfiKeyNotify notify;
    };
    // The keys at the front of the queue that only change the shift state go.
    void DropShiftOnlyKeys();
    static Keyboard& Of(EfiSimpleTextInputProtocol* self);
    static Keyboard& Of(EfiSimpleTextInputExProtocol* self);
    static EFI_STATUS EFIAPI Reset(EfiSimpleTextInputProtocol* self, bool extended);
    static EFI_STATUS EFIAPI ReadKeyStroke(EfiSimpleTextInputProtocol* self, EfiInputKey* key);
    static EFI_STATUS EFIAPI ResetEx(EfiSimpleTextInputExProtocol* self, bool extended);
    static EFI_STATUS EFIAPI ReadKeyStrokeEx(EfiSimpleTextInputExProtocol* self, EfiKeyData* key);
    static EFI_STATUS EFIAPI SetState(EfiSimpleTextInputExProtocol* self, KeyToggleState* state);
    static EFI_STATUS EFIAPI RegisterKeyNotify(EfiSimpleTextInputExProtocol* self, EfiKeyData* key, EfiKeyNotify notify,
                                               void** handle);
    static EFI_STATUS EFIAPI UnregisterKeyNotify(EfiSimpleTextInputExProtocol* self, void* handle);
    static void EFIAPI WaitNotify(EfiEvent event, void* context);

    Events& events_;
    InInstance in_;
    InExInstance inEx_;
    std::deque<EfiKeyData> queue_;
    KeyToggleState toggle_ = KeyToggleState::Valid;
    std::vector<std::unique_ptr<Notification>> notifications_;
};

}  // namespace hosted
