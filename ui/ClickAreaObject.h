// A rectangle of the screen that reacts to the pointer: any pointer action inside it, a plain move too, while the
// setup screen shows a page that is not modal.
#pragma once

#include <functional>

#include "uefi/Types.h"
#include "ui/ObjectBase.h"

class ClickAreaObject;

struct ClickAreaRecord {
    u32 left;
    u32 top;
    u32 right;  // Exclusive, as is the bottom.
    u32 bottom;
    void (*handler)(ClickAreaObject& area);
    u32 value;
};

class ClickAreaObject : public ObjectBase {
public:
    using Callback = std::function<void(ClickAreaObject& area)>;

    EFI_STATUS Initialize(const ClickAreaRecord& record);
    void SetCallback(Callback callback) { callback_ = std::move(callback); }
    EFI_STATUS HandleAction(ActionObject& action) override;

    u32 left = 0;
    u32 top = 0;
    u32 right = 0;
    u32 bottom = 0;
    u32 value = 0;

private:
    Callback callback_;
};
