#include "ui/controls/Submenu.h"

#include "ActionCode.h"
#include "core/forms/Callback.h"
#include "ui/ActionObject.h"
#include "ui/controls/PageHeader.h"

namespace {

constinit SpecialRowAction specialRowAction = nullptr;

}  // namespace

void SetSpecialRowAction(SpecialRowAction action)
{
    specialRowAction = action;
}

EFI_STATUS SetupSubmenuControl::Draw()
{
    drawn = true;
    return DrawSubmenuLink(*this);
}

EFI_STATUS SetupSubmenuControl::SetDimensions(u16, u16 newHeight)
{
    SetDimensionsWithRowMargins(Layout().controls.promptWidth, newHeight);
    return EFI_SUCCESS;
}

EFI_STATUS SetupSubmenuControl::HandleAction(ActionObject& action)
{
    if (action.IsTicks())
        return CountRefreshTick(action.ticks) ? EFI_SUCCESS : EFI_UNSUPPORTED;
    if (!focus)
        return EFI_UNSUPPORTED;
    if (action.IsPointer()) {
        const bool inRow = action.pointer.x >= x && action.pointer.x < u32{x} + width && action.pointer.y >= y &&
                           action.pointer.y < u32{y} + Layout().controls.rowHeight;
        if (!inRow || action.Code() != ActionCode::Click)
            return EFI_UNSUPPORTED;
    } else if (!action.IsKey() || action.Code() != ActionCode::Enter) {
        return EFI_UNSUPPORTED;
    }
    // The action may end setup or rebuild the page: nothing of this control is read after it.
    if (specialRowAction && specialRowAction(*this))
        return EFI_SUCCESS;

    // The driver may replace its forms, and with them this control: from here on only the copy is read.
    const SetupControlRecord head = record;
    SnapshotControlValue(nullptr);
    if (!Report({.kind = ControlEventKind::GoToPage, .pageIndex = head.refPageIndex}))
        return EFI_SUCCESS;
    if (Has(head.flags, ControlFlags::CallsDriver)) {
        const EFI_STATUS status =
            RunQuestionCallback(head, head.questionId, IfrValueType::Number8, QuestionCallback::Change);
        if (Failed(status) && status != EFI_UNSUPPORTED) {
            if (!Gone())
                static_cast<void>(Report({.kind = ControlEventKind::GoToPage, .pageIndex = head.pageId}));
            return EFI_SUCCESS;
        }
        if (Gone())
            return EFI_SUCCESS;
    }
    // The exit actions and boot overrides of special entries are carried out by the setup loop's special-control
    // handler, which the frame's go-to-page answer reaches.
    return EFI_SUCCESS;
}
