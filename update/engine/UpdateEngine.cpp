#include "update/engine/UpdateEngine.h"

#include "core/support/HiiStrings.h"
#include "core/support/Pool.h"
#include "core/support/Protocols.h"
#include "ui/dialogs/MessageBox.h"
#include "update/disk/DiskUpdate.h"
#include "update/flash/FlashScreens.h"

namespace {

constexpr u16 NoStringId = 65535;

EFI_STATUS EFIAPI EngineRunDiskUpdate(bool meReflash)
{
    return RunDiskUpdate(meReflash);
}

EFI_STATUS EFIAPI EngineNoOperation()
{
    return EFI_SUCCESS;
}

EFI_STATUS EFIAPI EngineShowMessageBox(const char16_t* title, const char16_t* message, u8 type, u8* result)
{
    return ShowMessageBox(title ? title : u"", message ? message : u"", type, result);
}

EFI_STATUS EFIAPI EngineShowProgressPopup(const char16_t* title, const char16_t* message, u8 kind)
{
    return ShowProgressPopup(title, message, kind);
}

void EFIAPI EngineSetProgressPercent(u32 percent)
{
    SetProgressPercent(percent);
}

char16_t* EFIAPI EngineGetStringById(HiiHandle package, u16 id)
{
    if (id == NoStringId)
        return nullptr;
    const String text = package ? LoadHiiString(package, id) : LoadHiiString(id);
    auto copy = PoolArray<char16_t>::Allocate(text.size() + 1);
    if (!copy)
        return nullptr;
    std::copy(text.begin(), text.end(), copy->begin());
    return copy->Release();
}

}  // namespace

UpdateEngineProtocol* FindUpdateEngine()
{
    return FindProtocol<UpdateEngineProtocol>();
}

void ConnectUpdateEngine(UpdateEngineProtocol& engine)
{
    engine.ShowMessageBox = EngineShowMessageBox;
    engine.RunDiskUpdate = EngineRunDiskUpdate;
    engine.ShowProgressPopup = EngineShowProgressPopup;
    engine.SetProgressPercent = EngineSetProgressPercent;
    engine.GetStringById = EngineGetStringById;
    engine.NoOperation = EngineNoOperation;
}

void NameEngineImage(UpdateEngineProtocol& engine, u8* image, const char16_t* title, const char16_t* path, u16 flags)
{
    engine.image = image;
    engine.title = title;
    engine.path = path;
    engine.flags = flags;
}
