#include "update/flash/FlashScreens.h"

#include <algorithm>

#include "core/support/HiiStrings.h"
#include "post/BootFlows.h"
#include "post/PostScreen.h"
#include "post/TextShadowScreen.h"
#include "render/GraphicsScreen.h"
#include "strings/FirmwareUpdate.h"
#include "ui/dialogs/HeldBox.h"
#include "ui/dialogs/UpdateDialog.h"
#include "update/disk/DiskUpdate.h"

namespace {

constexpr u16 F6ScanCode = 0x10;
constexpr usize FlashScreenColumns = 128;
constexpr usize FlashScreenRows = 40;
// The description's wrapped lines stand this far in.
constexpr usize DescriptionIndent = 4;

// The one progress popup of the updates.
struct ProgressPopup {
    HeldBox held;
    u32 percent = 0;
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
    TRY(popup.held.Open(title ? title : u"", text, MessageBoxType::Progress));
    MessageBoxWindow& box = *popup.held.Box();
    box.progressValue = 0;
    box.SetProgress(100, 0);
    popup.percent = 0;
    return popup.held.Draw();
}

void SetProgressPercent(u32 percent)
{
    ProgressPopup& popup = Popup();
    MessageBoxWindow* box = popup.held.Box();
    if (!box || popup.percent == percent)
        return;
    popup.percent = percent;
    box->progressValue = percent;
    box->SetProgress(100, std::min<u32>(percent, 100));
    static_cast<void>(popup.held.Draw());
}

void DestroyProgressPopup()
{
    Popup().held.Close();
}

bool ProgressPopupShown()
{
    return Popup().held.Box() != nullptr;
}

u32 ProgressPopupPercent()
{
    return ProgressPopupShown() ? Popup().percent : 0;
}

String ProgressPopupMessage()
{
    return ProgressPopupShown() ? Popup().held.Box()->Message() : String();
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
