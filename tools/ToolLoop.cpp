#include "tools/ToolLoop.h"

#include "render/Layer.h"
#include "ui/ActionObject.h"
#include "ui/ApplicationObject.h"
#include "ui/FrameObject.h"
#include "ui/PageObject.h"
#include "ui/controls/Clock.h"

namespace {

// The clock of the setup page under the tool, when setup runs and its page has one.
void RefreshClock(u32 clockIndex)
{
    ApplicationObject* application = Application();
    PageObject* page = application ? application->CurrentPage() : nullptr;
    if (FrameObject* clock = page ? page->Frame(clockIndex) : nullptr)
        RefreshHeaderFocus(*clock);
}

}  // namespace

EFI_STATUS RunToolLoop(ObjectBase& page)
{
    auto action = TRY(ActionObject::Create());
    // Held by index: a driver's callback under the tool may rebuild the page and its frames.
    const u32 clockIndex = Application() ? FindFrameIndexByType(FrameType::Clock) : 0xFFFFFFFF;
    EFI_STATUS status = EFI_SUCCESS;
    while (status != EFI_ABORTED) {
        if (action->kind != ActionKind::None)
            action->ClearAction();
        if (status == EFI_SUCCESS) {
            page.Draw();
            RefreshClock(clockIndex);
            FlushLayers();
        }
        status = action->GetAction();
        if (status == EFI_SUCCESS)
            status = page.HandleAction(*action);
    }
    return EFI_SUCCESS;
}
