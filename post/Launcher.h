// Every boot of the system goes through here: a device path with its optional data is started as a UEFI image, or
// handed to the Legacy BIOS as a BBS device, with ReadyToBoot signalled first, the board maker's hook points around
// it, and events that tell other drivers that an image starts and has come back.
#pragma once

#include <optional>
#include <span>

#include "core/support/DevicePath.h"

namespace Events {

inline constexpr Guid BootImageStart = "3677770F-EFB2-43B2-B8AE-B302E9604882"_guid;
inline constexpr Guid BootImageReturn = "8C12A959-70BC-4362-B437-B80514A1916E"_guid;

}  // namespace Events

inline constexpr StringView RemovableMediaBootFile = u"\\EFI\\BOOT\\BOOTX64.EFI";

// An operating system that boots does not come back; an image that returns gives StartImage's status.
EFI_STATUS LaunchLoadOption(const DevicePath& path, Bytes optionalData, bool reportErrors);

// Boots the Boot#### of that number with BootCurrent set while it runs. `order` is the boot order being walked, whose
// legacy options give the BBS devices behind this one their priorities.
EFI_STATUS BootByOptionNumber(u16 number, std::span<const u16> order = {});

// Boots a boot menu's entry; with expanded legacy groups an entry may be one device of a group.
EFI_STATUS LaunchBootMenuEntry(u16 index, bool expandLegacyGroups);

// Tries the file on each volume in turn until one boots it.
EFI_STATUS BootFileFromAnyVolume(const String& filePath);

// Launches the firmware file of that name from the first firmware volume from which it starts. EFI_UNSUPPORTED when
// none does.
EFI_STATUS BootFvFile(const Guid& fileName);

// For a path that begins with a USB class or USB WWID node: the file system on a matching USB device from which the
// removable-media default loads. Nothing for any other path.
std::optional<EfiHandle> FindRemovableMediaBootHandle(const DevicePath& path);

struct EfiUsbIoProtocol;
// Whether the device behind `usb` is the one that a USB class or WWID node names.
bool UsbDeviceMatches(const DevicePathNode& node, EfiUsbIoProtocol& usb);

// A short-form path names a partition by its number and signature alone: the full path of the partition that
// matches, with the rest of the given path behind it. EFI_NOT_FOUND when no partition matches.
Result<DevicePath> ExpandShortFormHdPath(const DevicePath& path);
