// What every board tool does to the setup screen under it while its own loop runs: keeps the clock of the current
// setup page going. Without a setup screen there is nothing to keep.
#pragma once

class FrameObject;

// The clock frame of the current setup page, or null.
FrameObject* FindSetupClockFrame();
// Redraws that clock, when there is one.
void RefreshSetupClock(FrameObject* clockFrame);
