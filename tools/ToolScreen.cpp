/*
 * Finds the clock frame on the current setup page and redraws it; a missing application, page or
 * clock gives null, which the redraw accepts and ignores.
 */
#include "tools/ToolScreen.h"

#include "ui/ApplicationObject.h"
#include "ui/FrameObject.h"
#include "ui/PageObject.h"
#include "ui/controls/Clock.h"

FrameObject* FindSetupClockFrame()
{
    ApplicationObject* application = Application();
    PageObject* page = application ? application->CurrentPage() : nullptr;
    if (!page)
        return nullptr;
    for (const auto& frame : page->frames)
        if (frame && frame->Type() == FrameType::Clock)
            return frame.get();
    return nullptr;
}

void RefreshSetupClock(FrameObject* clockFrame)
{
    if (clockFrame)
        RefreshHeaderFocus(*clockFrame);
}
