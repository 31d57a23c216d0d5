// The copy of the support disc's storage driver folder ("SATADRV") into the root of a USB disk that the user
// chooses, so that the driver can be loaded while an operating system is installed. A box names the file being
// copied; the screen's clock keeps going meanwhile.
#pragma once

#include <functional>

#include "ToolProtocols.h"
#include "core/support/File.h"

// Member of the once-only hook point before the first setup or boot menu: installs the interface unless a driver
// has done so.
void InstallCopyDriverTool();

EFI_STATUS EFIAPI RunCopyDriver();

// The volumes that the filter accepts; with `askUser` the user picks one from a list, else the last one is taken.
// EFI_UNSUPPORTED when there is none, EFI_ABORTED when the user left the list.
using VolumeFilter = bool (*)(EfiHandle volume);
Result<EfiHandle> SelectCopyVolume(bool askUser, VolumeFilter filter);
bool IsSupportDiscVolume(EfiHandle volume);
bool IsUsbVolume(EfiHandle volume);

// Copies what the folder `source` holds into the folder `destination`, replacing files of the same names (read-only
// ones too). `copying` hears of each file before its bytes go. The first failure stops the copy and is returned.
EFI_STATUS CopyDirectoryTree(const File& source, const File& destination,
                             const std::function<void(const String& name)>& copying = {});

inline constexpr const char16_t* DriverFolderName = u"SATADRV";
