#include "ui/ClickAreaObject.h"

#include "ui/ActionObject.h"
#include "ui/ApplicationObject.h"

EFI_STATUS ClickAreaObject::Initialize(const ClickAreaRecord& record)
{
    left = record.left;
    top = record.top;
    right = record.right;
    bottom = record.bottom;
    value = record.value;
    return EFI_SUCCESS;
}

EFI_STATUS ClickAreaObject::HandleAction(ActionObject& action)
{
    if (!action.IsPointer())
        return EFI_UNSUPPORTED;
    const ApplicationObject* application = Application();
    const PageObject* page = application ? application->CurrentPage() : nullptr;
    if (!page || page->IsModal())
        return EFI_UNSUPPORTED;
    const u32 x = action.pointer.x;
    const u32 y = action.pointer.y;
    if (x < left || x >= right || y < top || y >= bottom)
        return EFI_UNSUPPORTED;
    action.ClearAction();
    if (callback_)
        callback_(*this);
    return EFI_SUCCESS;
}
