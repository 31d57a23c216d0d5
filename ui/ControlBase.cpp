#include "ui/ControlBase.h"

#include <vector>

#include "core/support/EarlierLoad.h"
#include "core/support/Hooks.h"

namespace {

std::vector<std::unique_ptr<ControlBase>>& RetiredControls()
{
    static std::vector<std::unique_ptr<ControlBase>> retired;
    return retired;
}

}  // namespace

EFI_STATUS ControlBase::Initialize(const SetupControlRecord* source)
{
    if (!source)
        return EFI_SUCCESS;
    if (source->question == 0 || !Has(source->flags, ControlFlags::Valid))
        return EFI_UNSUPPORTED;
    record = *source;
    return EFI_SUCCESS;
}

EFI_STATUS ControlBase::SetFocus(bool on)
{
    if (focus == on)
        return EFI_UNSUPPORTED;
    focus = on;
    drawn = false;
    return EFI_SUCCESS;
}

EFI_STATUS ControlBase::SetPosition(u16 newX, u16 newY)
{
    x = newX;
    y = newY;
    return EFI_SUCCESS;
}

EFI_STATUS ControlBase::SetDimensions(u16 newWidth, u16 newHeight)
{
    width = newWidth;
    height = newHeight;
    return EFI_SUCCESS;
}

EFI_STATUS ControlBase::SetAttributes(u8 newForeground, u8 newBackground)
{
    foreground = newForeground;
    if (newBackground != 0)
        background = newBackground;
    return EFI_SUCCESS;
}

Result<u16> ControlBase::GetControlHeight(const FrameLayoutEntry&) const
{
    return Error(EFI_UNSUPPORTED);
}

bool ControlBase::Report(const ControlEvent& event)
{
    if (handler_) {
        // The handler may retire this control, and with it this very function object: call a copy.
        const EventHandler handler = handler_;
        handler(*this, event);
    }
    return !retired_;
}

ControlColors GetControlColors()
{
    ControlColors colors = ControlColorTable();
    CallHook(HookControlColors, DefaultControlColors, colors);
    return colors;
}

void RetireControl(std::unique_ptr<ControlBase> control)
{
    if (!control)
        return;
    control->retired_ = true;
    RetiredControls().push_back(std::move(control));
}

void ForgetRetiredControls()
{
    ForgetLeftByEarlierLoad(RetiredControls());
}

void ReleaseRetiredControls()
{
    // A control's destructor may retire children of its own.
    while (!RetiredControls().empty()) {
        std::vector<std::unique_ptr<ControlBase>> retired = std::move(RetiredControls());
        RetiredControls().clear();
        retired.clear();
    }
}
