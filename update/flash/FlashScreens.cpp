#include "update/flash/FlashScreens.h"

#include <memory>

#include "core/support/HiiStrings.h"
#include "post/BootFlows.h"
#include "post/PostScreen.h"
#include "post/TextShadowScreen.h"
#include "render/GraphicsScreen.h"
#include "render/Layer.h"
#include "strings/FirmwareUpdate.h"
#include "ui/dialogs/BoxScreen.h"
#include "ui/dialogs/MessageBox.h"
#include "ui/dialogs/UpdateDialog.h"
#include "update/disk/DiskUpdate.h"

namespace {

constexpr u16 F6ScanCode = 0x10;
constexpr usize FlashScreenColumns = 128;
constexpr usize FlashScreenRows = 40;
// The description's wrapped lines stand this far in.
constexpr usize DescriptionIndent = 4;

// The one progress popup of the updates, with the screen under it when no screen was open.
struct ProgressPopup {
    std::unique_ptr<BoxScreen> screen;
    std::unique_ptr<MessageBoxWindow> box;
    u32 percent = 0;

    void Close()
    {
        box.reset();
        screen.reset();
    }
};

ProgressPopup& Popup()
{
    static ProgressPopup popup;
    return popup;
}

String ProgressMessage(const char16_t* message, u8 kind)
{
    if (message || kind == std::to_underlying(ProgressKind::Message))
        return message ? String(message) : String();
    switch (static_cast<ProgressKind>(kind)) {
    case ProgressKind::Fallsafe:
        return LoadHiiString(Str::ProcessingFallsafe);
    case ProgressKind::MeUpdate:
        return LoadHiiString(Str::DoNotPowerOffMe);
    default:
        return LoadHiiString(Str::DoNotPowerOffFirmware);
    }
}

EFI_STATUS DrawPopup(MessageBoxWindow& box)
{
    TRY(box.Draw());
    FlushLayers();
    return EFI_SUCCESS;
}

}  // namespace

bool CheckFlashHotkey(char16_t, u16 scanCode, u32, EFI_STATUS (**handler)(const BootFlowRow&))
{
    if (scanCode != F6ScanCode)
        return false;
    *handler = RunDiskUpdateBootFlow;
    return true;
}

void OpenFlashScreen()
{
    SetTextSize(FlashScreenRows, FlashScreenColumns);
    ClearLogoScreen();
    static_cast<void>(OpenGraphicsScreen());
}

EFI_STATUS ShowProgressPopup(const char16_t* title, const char16_t* message, u8 kind)
{
    ProgressPopup& popup = Popup();
    const String text = ProgressMessage(message, kind);
    popup.Close();
    popup.screen = TRY(TryMake<BoxScreen>());
    if (const EFI_STATUS status = popup.screen->Status(); Failed(status)) {
        popup.Close();
        return status;
    }
    auto box = TRY(TryMake<MessageBoxWindow>());
    if (const EFI_STATUS status = box->Initialize(title ? title : u"", text); Failed(status)) {
        popup.Close();
        return status;
    }
    // Nothing offers this box an action while the flash is written: a close button would be dead.
    box->SetStyle(box->style & ~WindowStyle::CloseButton);
    if (const EFI_STATUS status = box->SetType(u8(MessageBoxType::Progress)); Failed(status)) {
        popup.Close();
        return status;
    }
    box->progressValue = 0;
    box->SetProgress(100, 0);
    popup.box = std::move(box);
    popup.percent = 0;
    return DrawPopup(*popup.box);
}

void SetProgressPercent(u32 percent)
{
    ProgressPopup& popup = Popup();
    if (!popup.box || popup.percent == percent)
        return;
    popup.percent = percent;
    popup.box->progressValue = percent;
    popup.box->SetProgress(100, std::min<u32>(percent, 100));
    static_cast<void>(DrawPopup(*popup.box));
}

void DestroyProgressPopup()
{
    Popup().Close();
}

bool ProgressPopupShown()
{
    return Popup().box != nullptr;
}

u32 ProgressPopupPercent()
{
    return Popup().box ? Popup().percent : 0;
}

String ProgressPopupMessage()
{
    return Popup().box ? Popup().box->Message() : String();
}

EFI_STATUS ConfirmInternetUpdate(const char16_t* title, const char16_t* versionLine, const char* description)
{
    if (!title)
        return EFI_ABORTED;
    const String text = description ? AsciiToUnicode(description) : LoadHiiString(Str::LatestFirmwareUpdate);
    u16 answer = 0;
    static_cast<void>(
        RunUpdateDialog(title, text.c_str(), versionLine, answer, DescriptionIndent, UpdateButtonSet::UpdateCancel));
    return answer != 0 ? EFI_SUCCESS : EFI_ABORTED;
}
