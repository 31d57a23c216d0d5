#include "ui/PageAddOns.h"

#include <array>

namespace {

constinit std::array<PageAddOn, 4> addOns{};
constinit usize addOnCount = 0;

}  // namespace

void AddPageAddOn(const PageAddOn& addOn)
{
    for (usize index = 0; index < addOnCount; ++index)
        if (addOns[index].draw == addOn.draw && addOns[index].handleAction == addOn.handleAction)
            return;
    if (addOnCount < addOns.size())
        addOns[addOnCount++] = addOn;
}

void DrawPageAddOns()
{
    for (usize index = 0; index < addOnCount; ++index)
        if (addOns[index].draw)
            static_cast<void>(addOns[index].draw());
}

EFI_STATUS OfferActionToPageAddOns(ActionObject& action)
{
    for (usize index = 0; index < addOnCount; ++index)
        if (addOns[index].handleAction && addOns[index].handleAction(action) == EFI_SUCCESS)
            return EFI_SUCCESS;
    return EFI_UNSUPPORTED;
}
