// A peer driver's use of setup's Form Browser2 on the real firmware. Booted by the board from the system disk, in
// place of the operating system's loader, it finds setup's browser beside the POST services and shows form sets of
// the firmware's own drivers through SendForm, one call after the other, as the test leaves each: first the RAM
// disk's, left with Esc and nothing changed; then the platform's, whose varstore its driver does not answer, so that a
// changed value cannot be saved; then the RAM disk's again, left with F10, which resets the machine. Each call says
// on the debug console how it ended; test_send_form.py reads that, presses the keys and takes the screenshots.
#include "PostServicesProtocol.h"
#include "core/forms/IfrQuestions.h"
#include "core/forms/IfrWalk.h"
#include "core/forms/Loading.h"
#include "core/support/Firmware.h"
#include "core/support/HiiStrings.h"
#include "core/support/Nvram.h"
#include "tests/emulated/CheckSupport.h"
#include "uefi/FormBrowser2.h"
#include "uefi/HiiDatabase.h"

namespace {

using check::Say;

constexpr Guid CheckGuid = "5A0E93C4-2B7D-4F16-8C3A-D1E6F0B47A29"_guid;
// Set before the call that F10 leaves, so that the start after the reset only says that it came.
constexpr NvVariable SavedBeforeReset{u"SendFormCheckSaved", CheckGuid};

const EfiFormBrowser2Protocol* SetupBrowser()
{
    usize count = 0;
    EfiHandle* handles = nullptr;
    if (Failed(BootServices().LocateHandleBuffer(SearchType::ByProtocol, &PostServicesProtocol::Id, nullptr, &count,
                                                 &handles)))
        return nullptr;
    const PoolArray<EfiHandle> owned = PoolArray<EfiHandle>::Adopt(handles, count);
    for (const EfiHandle handle : owned) {
        void* browser = nullptr;
        if (Succeeded(BootServices().HandleProtocol(handle, &EfiFormBrowser2Protocol::Id, &browser)))
            return static_cast<const EfiFormBrowser2Protocol*>(browser);
    }
    return nullptr;
}

// The package list whose form set has that title, in the firmware's English.
HiiHandle FormSetTitled(StringView title)
{
    for (const HiiHandle handle : ListPackageLists()) {
        const auto package = GetFormPackage(handle);
        if (!package)
            continue;
        const auto op = IfrOp::At(package->View().subspan(sizeof(EfiHiiPackageHeader)));
        if (!op || !op->Is(IfrOpcode::FormSet))
            continue;
        const auto formSet = op->Read<EfiIfrFormSet>();
        if (formSet && LoadHiiString(handle, formSet->formSetTitle) == title)
            return handle;
    }
    return nullptr;
}

EFI_STATUS Show(const EfiFormBrowser2Protocol& browser, const char* which, HiiHandle handle)
{
    Say("sendform: showing %a", which);
    BrowserActionRequest request = BrowserActionRequest::None;
    const EFI_STATUS status = browser.SendForm(&browser, &handle, 1, nullptr, 0, nullptr, &request);
    Say("sendform: %a returned %r", which, status);
    return status;
}

EFI_STATUS Check()
{
    if (ReadVariable<u8>(SavedBeforeReset)) {
        DeleteVariable(SavedBeforeReset);
        Say("sendform: started again after the reset");
        return EFI_SUCCESS;
    }
    TRY(LocateHiiProtocols());
    const EfiFormBrowser2Protocol* browser = SetupBrowser();
    if (!browser)
        return EFI_NOT_FOUND;
    const HiiHandle ramDisk = FormSetTitled(u"RAM Disk Configuration");
    const HiiHandle platform = FormSetTitled(u"OVMF Platform Configuration");
    Say("sendform: ram disk %a, platform %a", ramDisk ? "found" : "missing", platform ? "found" : "missing");
    if (!ramDisk || !platform)
        return EFI_NOT_FOUND;
    Show(*browser, "unchanged", ramDisk);
    Show(*browser, "unsaved", platform);
    TRY(WriteVariable(SavedBeforeReset, u8{1}));
    Show(*browser, "saved", ramDisk);
    DeleteVariable(SavedBeforeReset);
    return EFI_SUCCESS;
}

}  // namespace

extern "C" EFI_STATUS EFIAPI SendFormCheckEntry(EfiHandle image, EfiSystemTable* systemTable)
{
    AttachToFirmware(image, systemTable);
    BootServices().SetWatchdogTimer(0, 0, 0, nullptr);
    Say("sendform: booted");
    const EFI_STATUS status = Check();
    Say("sendform: done %r", status);
    for (;;)
        BootServices().Stall(1000000);
}
