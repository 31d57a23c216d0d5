#include "core/support/Hooks.h"

void CallHook(const HookPoint<void()>& point)
{
    CallHook(point, [] {});
}

void EmptyCallback() {}

EFI_STATUS ReturnEfiSuccess(usize)
{
    return EFI_SUCCESS;
}

bool RunConsolesReadyHook(const HookPoint<bool()>& point)
{
    bool restoreScreen = false;
    for (const auto member : point.members)
        restoreScreen = member() || restoreScreen;
    return restoreScreen;
}
