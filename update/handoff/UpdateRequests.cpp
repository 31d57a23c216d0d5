#include "update/handoff/UpdateRequests.h"

#include "core/support/ByteReader.h"
#include "core/support/Firmware.h"
#include "core/support/HiiStrings.h"
#include "core/support/Protocols.h"
#include "post/BootFlows.h"
#include "render/GraphicsScreen.h"
#include "strings/FirmwareUpdate.h"
#include "strings/InternetUpdate.h"
#include "uefi/Hob.h"
#include "ui/dialogs/MessageBox.h"
#include "update/disk/DiskUpdate.h"
#include "update/engine/UpdateEngine.h"
#include "update/flash/FlashPlatform.h"
#include "update/flash/FlashScreens.h"
#include "update/internet/UpdateSchedule.h"

namespace {

constexpr u32 RecoveryBootFlow = 0xB;
// A list whose handoff table does not say where it ends is not read beyond this.
constexpr usize LongestHobList = 1 << 20;

// Management-engine status fields of PCI device 0:22:0: a re-flash waits while both read zero.
constexpr u32 MeStatusLow = PciAddress(0, 22, 0, 0x42);
constexpr u32 MeStatusHigh = PciAddress(0, 22, 0, 0x41);

constexpr usize MeRegionBlocks = 512;
constexpr usize WholeRomBlocks = FlashSize / FlashBlockSize;
constexpr usize BiosRegionOffset = 0x200000;
constexpr usize BiosRegionBlocks = (FlashSize - BiosRegionOffset) / FlashBlockSize;

Result<String> ReadSelectedPath()
{
    const Buffer value = TRY(ReadVariableAlloc(Nv::SelRomFile));
    String path = ReadRequestPath(value.AsBytes());
    if (path.empty())
        return Error(EFI_NOT_FOUND);
    return path;
}

bool DeleteFileRequest()
{
    return Succeeded(DeleteVariable(Nv::MeReFlash)) && Succeeded(DeleteVariable(Nv::SelRomFile));
}

// The last 16 MiB of what was read: what the direct writes put on the flash part.
MutableBytes LastFlashBytes(FirmwareFile& loaded)
{
    return loaded.file.AsBytes().last(FlashSize);
}

// A direct write goes only to a part that the engine accepted.
bool VerifyForDirectWrite(MutableBytes rom16, u8*& source)
{
    source = rom16.data();
    const auto check = CheckSecureFlash(FlashSize, source);
    return check && *check == ImageCheck::Verified;
}

// Keys and the power button stay off while the part is written.
void DirectWrite(FlashWriteContextProtocol& context, const u8* source, usize blocks, u64 address, StringId title,
                 ProgressKind kind)
{
    UpdateEngineProtocol* engine = FindUpdateEngine();
    const String text = LoadHiiString(title);
    ShowProgressPopup(text.c_str(), nullptr, std::to_underlying(kind));
    LockInputWhileFlashing();
    u64 result = 0;
    if (engine && engine->FlashWrite)
        static_cast<void>(engine->FlashWrite(&context, source, blocks, address, &result, blocks));
}

// Both direct writes of the utility come back only when there is no write context: the ordinary programming follows.
void FlashEntireRomRequest(MutableBytes rom16)
{
    if (!VariableExists(Nv::FlashEntireRom)) {
        // The first pass only marks the request and resets globally; the next boot writes.
        if (Failed(WriteVariable(Nv::FlashEntireRom, u8{1})))
            return;
        SetGpioPadOutputLow();
        GlobalReset();
    }
    auto* context = FindProtocol<FlashWriteContextProtocol>();
    if (!context)
        return;
    OpenFlashScreen();
    u8* source = nullptr;
    if (!VerifyForDirectWrite(rom16, source)) {
        DeleteVariable(Nv::FlashEntireRom);
        DeleteVariable(Nv::FlashUtilityRequest);
        CloseGraphicsScreen();
        return;
    }
    if (Failed(DeleteVariable(Nv::FlashEntireRom)) || Failed(DeleteVariable(Nv::FlashUtilityRequest))) {
        CloseGraphicsScreen();
        return;
    }
    DirectWrite(*context, source, WholeRomBlocks, FlashBase, Str::DovraFlash, ProgressKind::FirmwareUpdate);
    UnlockInputAfterFlashing();
    GlobalReset();
}

void FlashBiosRegionRequest(MutableBytes rom16)
{
    auto* context = FindProtocol<FlashWriteContextProtocol>();
    if (!context)
        return;
    OpenFlashScreen();
    u8* source = nullptr;
    if (!VerifyForDirectWrite(rom16, source) || Failed(DeleteVariable(Nv::FlashUtilityRequest))) {
        DeleteVariable(Nv::FlashUtilityRequest);
        CloseGraphicsScreen();
        return;
    }
    DirectWrite(*context, source + BiosRegionOffset, BiosRegionBlocks, FlashBase + BiosRegionOffset, Str::DovraFlash,
                ProgressKind::FirmwareUpdate);
    UnlockInputAfterFlashing();
    ColdReset();
}

void RequestMeReflash(const String& path)
{
    const bool stored = Succeeded(StoreMeReflashRequest(path));
    DeleteVariable(Nv::FlashUtilityRequest);
    if (!stored)
        return;
    SetGpioPadOutputLow();
    GlobalReset();
}

using RequestHandler = void (*)();

void CheckInternetUpdateSchedule()
{
    static_cast<void>(CheckScheduledInternetUpdate());
}

// After the engine is connected, in this order.
constexpr RequestHandler FlashRequestHookList[] = {
    HandleFlashFileRequest, HandleMeReflashRequest,      HandleFlashUtilityRequest,
    HandleRecoveryImageHob, CheckInternetUpdateSchedule,
};

}  // namespace

EFI_STATUS StoreMeReflashRequest(const String& path)
{
    TRY(WriteVariable(Nv::MeReFlash, MeReflashRequest));
    const EFI_STATUS stored = WriteVariableBytes(Nv::SelRomFile, ElementBytes(path));
    if (Failed(stored))
        DeleteVariable(Nv::MeReFlash);
    return stored;
}

void HandleFlashFileRequest()
{
    if (ReadVariable<u8>(Nv::MeReFlash).value_or(0) != FlashFileRequest)
        return;
    const auto path = ReadSelectedPath();
    if (!path)
        return;
    // Gone before the flash is written: a request that fails in the middle is not taken up again.
    if (!DeleteFileRequest())
        return;
    OpenFlashScreen();
    FlashImageFile(*path, false);
    CloseGraphicsScreen();
}

void HandleMeReflashRequest()
{
    auto* context = FindProtocol<FlashWriteContextProtocol>();
    if (!FindUpdateEngine() || !context)
        return;
    if (ReadVariable<u8>(Nv::MeReFlash).value_or(0) != MeReflashRequest)
        return;
    if ((PciRead8(MeStatusLow) & 0x0F) == 0 && (PciRead8(MeStatusHigh) & 0xF0) == 0)
        return;
    const auto path = ReadSelectedPath();
    if (!path || !DeleteFileRequest())
        return;
    auto loaded = LoadImageFile(*path, true);
    if (!loaded)
        return;
    OpenFlashScreen();
    u8* source = nullptr;
    if (!VerifyForDirectWrite(LastFlashBytes(*loaded), source)) {
        CloseGraphicsScreen();
        return;
    }
    DirectWrite(*context, source, MeRegionBlocks, FlashBase, Str::MeUpdate, ProgressKind::MeUpdate);
    GlobalReset();
}

void HandleFlashUtilityRequest()
{
    auto value = ReadVariableAlloc(Nv::FlashUtilityRequest);
    if (!value) {
        if (value.error() != EFI_NOT_FOUND)
            DeleteVariable(Nv::FlashUtilityRequest);
        return;
    }
    const auto request = ReadUtilityRequest(value->AsBytes());
    if (!request || !FindUpdateEngine()) {
        DeleteVariable(Nv::FlashUtilityRequest);
        return;
    }
    auto loaded = LoadImageFile(request->path, (request->flags & UtilityFlags::BiosRegion) == 0);
    if (!loaded) {
        DeleteVariable(Nv::FlashUtilityRequest);
        return;
    }
    const MutableBytes rom16 = LastFlashBytes(*loaded);
    if (request->flags & UtilityFlags::WholeRom)
        FlashEntireRomRequest(rom16);
    else if (request->flags & UtilityFlags::MeRegion)
        RequestMeReflash(request->path);
    else if (request->flags & UtilityFlags::BiosRegion)
        FlashBiosRegionRequest(rom16);
    if (!VariableExists(Nv::FlashUtilityRequest))
        return;
    // Without a write context the engine programs the image.
    DeleteVariable(Nv::FlashEntireRom);
    OpenFlashScreen();
    u8* image = loaded->image.image.data();
    const auto check = CheckSecureFlash(loaded->image.image.size(), image);
    if (!check || Failed(DeleteVariable(Nv::FlashUtilityRequest))) {
        DeleteVariable(Nv::FlashUtilityRequest);
        CloseGraphicsScreen();
        return;
    }
    const String title = LoadHiiString(Str::DovraFlash);
    NameEngineImage(*FindUpdateEngine(), image, title.c_str(), request->path.c_str(), request->engineFlags);
    if (Failed(ProgramImage(*check == ImageCheck::Verified))) {
        CloseGraphicsScreen();
        return;
    }
    if ((request->flags & UtilityFlags::Quiet) == 0) {
        DestroyProgressPopup();
        ShowMessageBox(title, LoadHiiString(Str::InternetUpdateProgrammed), u8(MessageBoxType::Ok));
    }
    ColdReset();
}

void HandleRecoveryImageHob()
{
    UpdateEngineProtocol* engine = FindUpdateEngine();
    const auto* list = static_cast<const u8*>(FindConfigurationTable(HobListGuid));
    if (!engine || !list)
        return;
    EfiHobHandoffInfoTable handoff;
    std::memcpy(&handoff, list, sizeof(handoff));
    const u64 start = reinterpret_cast<u64>(list);
    const usize length = handoff.endOfHobList >= start
                             ? static_cast<usize>(handoff.endOfHobList - start) + sizeof(EfiHobGenericHeader)
                             : LongestHobList;
    const auto address = FindRecoveryImage({list, length});
    if (!address || *address == 0)
        return;
    u8* image = reinterpret_cast<u8*>(*address);
    const String title = LoadHiiString(Str::DovraFlash);
    const bool recoveryFlow = ReadVariable<u32>(Nv::BootFlow).value_or(0) == RecoveryBootFlow;
    NameEngineImage(*engine, image, title.c_str(), nullptr, recoveryFlow ? UpdateFlags::RecoveryBootFlow : 0);
    OpenFlashScreen();
    if (recoveryFlow) {
        // The image is never refused here: its verification decides only whether the tool inside it may start.
        u64 result = 0;
        u8* verified = image;
        const bool toolAllowed = engine->Verify && Succeeded(engine->Verify(&verified, &result)) && verified == image;
        ProgramImage(toolAllowed);
    } else if (engine->Program) {
        engine->Program();
    }
    ColdReset();
}

void HandOffUpdateRequests()
{
    UpdateEngineProtocol* engine = FindUpdateEngine();
    if (!engine)
        return;
    ConnectUpdateEngine(*engine);
    for (const RequestHandler handler : FlashRequestHookList)
        handler();
}
