// The Timer and Watchdog Timer architectural protocols, as the platform's drivers publish them. The core's own
// handler is registered already; the periods are those of the virtual clock's timer and of the boot's watchdog.
#include "tests/firmware/Boot.h"
#include "tests/firmware/Machine.h"

namespace hosted {

namespace {

Boot& B()
{
    return Boot::Current();
}

EFI_STATUS EFIAPI RegisterTimerHandler(EfiTimerArchProtocol*, EfiTimerNotify notify)
{
    return notify ? EFI_ALREADY_STARTED : EFI_INVALID_PARAMETER;
}

EFI_STATUS EFIAPI SetTimerPeriod(EfiTimerArchProtocol*, u64 period)
{
    B().timerPeriod = period;
    return EFI_SUCCESS;
}

EFI_STATUS EFIAPI GetTimerPeriod(EfiTimerArchProtocol*, u64* period)
{
    if (!period)
        return EFI_INVALID_PARAMETER;
    *period = B().timerPeriod;
    return EFI_SUCCESS;
}

// The interrupt comes at once: whatever has fallen due fires.
EFI_STATUS EFIAPI GenerateSoftInterrupt(EfiTimerArchProtocol*)
{
    B().events.RunTimersUntil(B().machine.Clock().Now());
    return EFI_SUCCESS;
}

EFI_STATUS EFIAPI RegisterWatchdogHandler(EfiWatchdogTimerArchProtocol*, EfiWatchdogTimerNotify notify)
{
    if (notify && B().watchdogHandler)
        return EFI_ALREADY_STARTED;
    if (!notify && !B().watchdogHandler)
        return EFI_INVALID_PARAMETER;
    B().watchdogHandler = notify;
    return EFI_SUCCESS;
}

EFI_STATUS EFIAPI SetWatchdogPeriod(EfiWatchdogTimerArchProtocol*, u64 period)
{
    return B().ArmWatchdog(period);
}

EFI_STATUS EFIAPI GetWatchdogPeriod(EfiWatchdogTimerArchProtocol*, u64* period)
{
    if (!period)
        return EFI_INVALID_PARAMETER;
    *period = B().watchdogPeriod;
    return EFI_SUCCESS;
}

constinit EfiTimerArchProtocol timer{RegisterTimerHandler, SetTimerPeriod, GetTimerPeriod, GenerateSoftInterrupt};
constinit EfiWatchdogTimerArchProtocol watchdog{RegisterWatchdogHandler, SetWatchdogPeriod, GetWatchdogPeriod};

}  // namespace

void Boot::InstallArchitecturalTimers()
{
    EfiHandle handle = nullptr;
    protocols.InstallMultiple(&handle,
                              {{&EfiTimerArchProtocol::Id, &timer}, {&EfiWatchdogTimerArchProtocol::Id, &watchdog}});
}

}  // namespace hosted
