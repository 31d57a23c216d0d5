#include "post/hooks/HookState.h"

#include "post/hooks/ClockSettings.h"
#include "post/hooks/LegacyRegion.h"
#include "post/hooks/MeHotkeys.h"
#include "post/hooks/PlatformHooks.h"
#include "post/hooks/SetupMirrors.h"

void ForgetEarlierHookState()
{
    ForgetMeHotkeys();
    ForgetPostToggleKey();
    ForgetClockSnapshots();
    ForgetLegacyRegionCopies();
    ForgetConsoleReadySignal();
}
