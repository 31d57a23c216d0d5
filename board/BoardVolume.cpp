#include "board/BoardVolume.h"

#include "board/DebugLog.h"
#include "board/EmbeddedVolume.h"
#include "core/support/Firmware.h"
#include "uefi/DxeServices.h"

EFI_STATUS PublishBoardVolume()
{
    auto* dxe = static_cast<EfiDxeServices*>(FindConfigurationTable(EfiDxeServices::Id));
    if (!dxe || dxe->header.signature != EfiDxeServices::Signature)
        return EFI_UNSUPPORTED;
    // The image stays in memory for the whole boot, aligned as volumes are, so the volume is read where it lies.
    const Bytes volume = EmbeddedBoardVolume();
    EfiHandle handle = nullptr;
    TRY(dxe->ProcessFirmwareVolume(volume.data(), volume.size(), &handle));
    BoardLog("board volume: %d bytes", volume.size());
    return EFI_SUCCESS;
}
