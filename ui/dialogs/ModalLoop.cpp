#include "ui/dialogs/ModalLoop.h"

#include "render/Layer.h"
#include "ui/ActionObject.h"
#include "ui/ApplicationObject.h"
#include "ui/controls/Clock.h"

EFI_STATUS HeaderKeepingWindow::Draw()
{
    const EFI_STATUS status = dialog_.Draw();
    const ApplicationObject* application = Application();
    const PageObject* page = application ? application->CurrentPage() : nullptr;
    if (FrameObject* frame = page ? page->Frame(FindFrameIndexByType(FrameType::Clock)) : nullptr)
        static_cast<void>(RefreshHeaderFocus(*frame));
    return status;
}

EFI_STATUS RunModalLoop(const ModalLoop& loop)
{
    ActionObject* action = CurrentActionObject();
    std::unique_ptr<ActionObject> own;
    if (!action) {
        own = TRY(ActionObject::Create());
        action = own.get();
    }
    bool redraw = true;
    while (!loop.done()) {
        action->ClearAction();
        if (redraw) {
            // A window that cannot be drawn this turn still takes its keys, so that the user can leave it.
            static_cast<void>(loop.window.Draw());
            FlushLayers();
        }
        redraw = false;
        if (Failed(action->GetAction()))
            continue;
        const EFI_STATUS handled = loop.window.HandleAction(*action);
        if (handled == EFI_ABORTED)
            break;
        redraw = Succeeded(handled);
        if (loop.afterAction && loop.afterAction(*action, handled))
            break;
    }
    action->ClearAction();
    return EFI_SUCCESS;
}
