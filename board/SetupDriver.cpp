#include "board/SetupDriver.h"

#include "BgrtStatusProtocol.h"
#include "EngineStatusProtocol.h"
#include "PostServicesProtocol.h"
#include "board/DebugLog.h"
#include "board/EmbeddedVolume.h"
#include "core/support/ByteReader.h"
#include "core/support/Firmware.h"
#include "core/support/HiiStrings.h"
#include "core/support/Pool.h"
#include "core/support/Protocols.h"
#include "uefi/DxeServices.h"
#include "uefi/FormBrowser2.h"
#include "uefi/HiiDatabase.h"
#include "uefi/LoadedImage.h"

namespace {

// The volume that the dispatcher was given, which the driver's image was loaded from.
constinit EfiHandle setupVolume = nullptr;

// The name of the string package that the firmware found in the driver's image, from the image's own handle.
std::optional<Guid> DriverPackageListName()
{
    for (const EfiHandle image : HandlesWith<EfiLoadedImageProtocol>()) {
        const auto* loaded = FindProtocol<EfiLoadedImageProtocol>(image);
        if (!loaded || loaded->deviceHandle != setupVolume)
            continue;
        if (const auto list = HandleInterface(image, EfiHiiPackageListProtocol::Id))
            return static_cast<const EfiHiiPackageListHeader*>(*list)->packageListGuid;
    }
    return std::nullopt;
}

// The driver registers its package itself, and carries on without it; only the HII database shows whether it did.
std::optional<HiiHandle> RegisteredPackageList(EfiHiiDatabaseProtocol& database, const Guid& name)
{
    usize size = 0;
    if (database.ListPackageLists(&database, HiiPackageType::Strings, nullptr, &size, nullptr) != EFI_BUFFER_TOO_SMALL)
        return std::nullopt;
    auto handles = PoolArray<HiiHandle>::Allocate(size / sizeof(HiiHandle));
    if (!handles ||
        Failed(database.ListPackageLists(&database, HiiPackageType::Strings, nullptr, &size, handles->data())))
        return std::nullopt;
    for (const HiiHandle handle : *handles) {
        usize exported = 0;
        if (database.ExportPackageLists(&database, handle, &exported, nullptr) != EFI_BUFFER_TOO_SMALL)
            continue;
        auto list = Buffer::Allocate(exported);
        if (!list || exported < sizeof(EfiHiiPackageListHeader) ||
            Failed(database.ExportPackageLists(&database, handle, &exported,
                                               reinterpret_cast<EfiHiiPackageListHeader*>(list->data()))))
            continue;
        if (ReadAt<Guid>(list->AsBytes()) == name)
            return handle;
    }
    return std::nullopt;
}

void LogDriverStrings()
{
    const auto name = DriverPackageListName();
    auto* database = FindProtocol<EfiHiiDatabaseProtocol>();
    if (!name || !database) {
        BoardLog("setup driver: its image carries no strings that the firmware found");
        return;
    }
    if (const auto package = RegisteredPackageList(*database, *name))
        BoardLog("setup driver: its strings are registered, in %a", GetSupportedLanguages(*package).value_or(""));
    else
        BoardLog("setup driver: its strings are not registered");
}

}  // namespace

EFI_STATUS DispatchSetupVolume()
{
    auto* dxe = static_cast<EfiDxeServices*>(FindConfigurationTable(EfiDxeServices::Id));
    if (!dxe || dxe->header.signature != EfiDxeServices::Signature) {
        BoardLog("setup volume: the firmware has no DXE services table");
        return EFI_UNSUPPORTED;
    }
    const Bytes embedded = EmbeddedSetupVolume();
    // The volume must stay where the dispatcher found it for as long as the driver runs, and aligned as volumes are.
    auto volume = TRY(Buffer::CopyOf(embedded));
    EfiHandle handle = nullptr;
    const EFI_STATUS processed = dxe->ProcessFirmwareVolume(volume.data(), volume.size(), &handle);
    BoardLog("setup volume: %d bytes handed to the dispatcher: %r", volume.size(), processed);
    TRY(processed);
    static_cast<void>(volume.Release());
    setupVolume = handle;
    const EFI_STATUS dispatched = dxe->Dispatch();
    BoardLog("setup volume: dispatch: %r", dispatched);
    return dispatched;
}

bool SetupDriverAnswers()
{
    bool answers = true;
    if (auto* engine = FindProtocol<EngineStatusProtocol>()) {
        u8 setupRequested = 0xFF;
        u32 bootFlow = 0xFFFFFFFF;
        const EFI_STATUS polled = engine->PollPostRequest(&setupRequested, &bootFlow);
        BoardLog("setup driver: engine status answers %r (setup requested %d, boot flow %x)", polled, setupRequested,
                 bootFlow);
    } else {
        BoardLog("setup driver: no engine status protocol");
        answers = false;
    }
    // A driver that did not come up must have left nothing behind, so each of its services is looked for either way.
    if (const auto engineHandles = LocateHandles(PostServicesProtocol::Id)) {
        const EfiHandle engine = (*engineHandles)[0];
        auto* post = FindProtocol<PostServicesProtocol>(engine);
        BoardLog("setup driver: POST services answer, POST state %ld", post->GetPostState(0, 0, 0, 0));
        // The stock firmware has a form browser of its own; the driver's is the one beside its POST services.
        if (FindProtocol<EfiFormBrowser2Protocol>(engine)) {
            BoardLog("setup driver: its form browser is installed");
        } else {
            BoardLog("setup driver: no form browser of its own");
            answers = false;
        }
    } else {
        BoardLog("setup driver: no POST services");
        answers = false;
    }
    if (FindProtocol<BgrtStatusProtocol>())
        BoardLog("setup driver: logo table status is installed");
    else
        BoardLog("setup driver: no logo table status");
    LogDriverStrings();
    return answers;
}
