// The internet update: asks the board maker's update-information server for the latest firmware of this board,
// offers a newer one, downloads and unpacks its archive from the download server that the platform chooses, and
// hands the image to the update engine, which verifies and programs it; the system then resets cold. All networking
// goes through the platform's network client and download-server selector.
#pragma once

#include "core/support/Nvram.h"
#include "core/support/Pool.h"
#include "core/support/Strings.h"
#include "post/UsbKeys.h"

namespace Nv {

// The network client's own settings, read and written whole.
inline constexpr NvVariable NetConfigData{u"NetConfigData", BoardVariableGuid};
inline constexpr NvVariable AutoJexaUpdate{u"AutoJexaUpdate", BoardVariableGuid};

}  // namespace Nv

inline constexpr usize NetConfigDataSize = 106;

struct InternetUpdateToolProtocol {
    static constexpr Guid Id = "FC543115-38ED-4C12-A93C-9BCC42E8DDF6"_guid;

    // Returns only when no update happened; `strings` is not used.
    EFI_STATUS(EFIAPI* RunInternetUpdate)(HiiHandle strings, bool interactive);
};
static_assert(sizeof(InternetUpdateToolProtocol) == 8);

// The whole update. An interactive run says that the firmware is up to date; one that POST starts does not.
EFI_STATUS EFIAPI RunInternetUpdate(HiiHandle strings, bool interactive);

// The run that the schedule starts during POST, on a screen of its own.
void RunScheduledInternetUpdate();

// For the hook point before the first user interface: installs the tool's protocol unless a driver has.
void InstallInternetUpdateTool();

// Hands a downloaded image to the update engine. Returns only when the image was refused.
void FlashDownloadedImage(Buffer image);

// The first file system on a USB device, and a copy of the image in its root.
Result<EfiHandle> FindUsbFileSystem();
EFI_STATUS SaveImageToUsbDisk(EfiHandle fileSystem, Bytes image, StringView fileName);
