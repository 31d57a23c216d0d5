#include "core/support/Hooks.h"

void CallHook(const HookPoint<void()>& point)
{
    CallHook(point, [] {});
}

bool RunConsolesReadyHook(const HookPoint<bool()>& point)
{
    bool restoreScreen = false;
    for (const auto member : point.members)
        restoreScreen = member() || restoreScreen;
    return restoreScreen;
}
