#include "render/Pointer.h"

#include <algorithm>

#include "core/support/Protocols.h"
#include "render/GraphicsContext.h"
#include "uefi/TimerArch.h"

namespace {

MousePointerProtocol*& Service()
{
    static constinit MousePointerProtocol* service = nullptr;
    return service;
}

void SetTimerTick(u64 period)
{
    if (auto* timer = FindProtocol<EfiTimerArchProtocol>())
        timer->SetTimerPeriod(timer, period);
}

}  // namespace

MousePointerProtocol* RunningPointer()
{
    return Service();
}

void StartPointer()
{
    Service() = FindProtocol<MousePointerProtocol>();
    if (!Service())
        return;
    const EfiGraphicsOutputProtocol* display = FindScreenDisplay();
    const EfiGraphicsOutputModeInformation* mode = display && display->mode ? display->mode->info : nullptr;
    if (!mode) {
        Service() = nullptr;
        return;
    }
    // The area is the virtual screen, which a smaller display pans over.
    const u32 width = std::max<u32>(mode->horizontalResolution, 1024);
    const u32 height = std::max<u32>(mode->verticalResolution, 768);
    Service()->SetArea(Service(), 0, 0, width - 1, height - 1);
    SetTimerTick(FastTimerTick);
}

EFI_STATUS LinkMousePosition(PointerScreenLink& link)
{
    if (!Service())
        return EFI_UNSUPPORTED;
    return Service()->LinkScreen(Service(), &link);
}

void HidePointer()
{
    if (Service())
        Service()->Hide(Service());
}

void ShowPointer()
{
    if (!Service())
        return;
    Service()->SetHideUntilMoved(Service(), false);
    Service()->Show(Service());
}

EFI_STATUS ReadPointerState(PointerState& state)
{
    MousePointerProtocol* service = Service();
    if (!service)
        return EFI_UNSUPPORTED;
    service->GetEvent(service, &state.event);
    u32 x = 0;
    u32 y = 0;
    u32 z = 0;
    service->GetPosition(service, &x, &y, &z);
    state.moved = x != state.x || y != state.y;
    state.x = x;
    state.y = y;
    state.wheel = z;
    return EFI_SUCCESS;
}

void StopPointer()
{
    if (MousePointerProtocol* service = Service()) {
        service->Hide(service);
        service->Stop(service);
        SetTimerTick(SlowTimerTick);
    }
    Service() = nullptr;
}

void ForgetPointer()
{
    // The service was the earlier load's firmware's: nothing of ours to keep.
    Service() = nullptr;
}
