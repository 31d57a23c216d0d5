// The update from a disk: it finds the firmware images of this board on every file system, lets the user choose one,
// has the platform's engine verify it and programs it, by the flash tool inside the image or by the engine; a
// programmed image ends in a cold reset. Its loading, checking and programming steps serve the boot-time requests and
// the update over the internet too.
#pragma once

#include <optional>

#include "Result.h"
#include "core/support/Pool.h"
#include "core/support/Strings.h"
#include "update/disk/ImageFormats.h"

struct BootFlowRow;

// The whole feature; EFI_SUCCESS whenever it comes back (the user left, or the image failed to load or verify).
EFI_STATUS RunDiskUpdate(bool meReflash);
// The handler of the update-from-disk boot flow, which F6 asks for at POST.
EFI_STATUS RunDiskUpdateBootFlow(const BootFlowRow& row);

// A firmware image read from a disk: the buffer that owns the file, and where the image lies in it.
struct FirmwareFile {
    Buffer file;
    ImageInFile image;
};
// From `volume` only when one is given, else from the first file system that holds an acceptable file at the path:
// one whose board record is this board's and whose version rules let the running firmware take it, or, without
// `checkBoard`, any image.
std::optional<FirmwareFile> LoadImageFile(const String& path, bool checkBoard, EfiHandle volume = nullptr);

// What the check before programming found.
enum class ImageCheck : u8 {
    Verified,  // A ROM image that the engine's Verify accepted: its flash tool may start.
    Capsule,   // A sound capsule, for the engine's Program alone.
};
// Only a ROM image of the flash's size that the engine accepts, or a capsule, goes on; anything else, and a refusal,
// shows "Secure Flash check fail!". Verify may move `image`; the caller goes on with it as it is left.
Result<ImageCheck> CheckSecureFlash(usize size, u8*& image);
// Programs what the engine's data fields name: by the image's own flash tool when `toolAllowed` and the version
// rules allow it, else by the engine, up to three attempts. The last attempt's status.
EFI_STATUS ProgramImage(bool toolAllowed);
// Loads, checks and programs the file, and resets; or, for a re-flash of the management engine, stores the request
// and resets globally. Returns only when the file cannot be loaded or fails the check.
void FlashImageFile(const String& path, bool meReflash, EfiHandle volume = nullptr);

// The record of the board that the board information service describes; its failure without the service.
Result<ImageVersion> ReadImageBoardVersion(Bytes rom);
// Whether the image is for this board and the running firmware may take it; its version word when it is.
std::optional<u32> IsImageForThisBoard(const ImageInFile& image);
// The path with " (P1.05)" or " (P1.05A)" behind it.
String FormatImageDisplayName(const String& path, u32 version);
// The directory, a backslash unless the directory is the root, then the name.
String JoinPath(const String& directory, const String& name);
