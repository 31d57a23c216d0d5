// The disk side of the file dialog: the volumes that carry a file system, named for the user by their disk and
// partition with a mark for USB sticks, read-only volumes told apart for saving, one folder listed through the
// dialog's name filter, and the wildcard match of names.
#pragma once

#include <vector>

#include "core/support/File.h"
#include "core/support/Strings.h"
#include "uefi/Types.h"

struct EfiSimpleFileSystemProtocol;
struct EfiDevicePath;

struct VolumeRecord {
    EfiHandle handle = nullptr;
    String name;  // "<disk> (Partition <n>)".
    bool isUsb = false;
    EfiSimpleFileSystemProtocol* fileSystem = nullptr;
};

// Every volume with a device path and a file system, in the firmware's order; for saving, only those that can be
// written. No volume at all is an empty list, not an error.
Result<std::vector<VolumeRecord>> EnumerateVolumes(bool forSaving);
// The name of the whole disk that holds the volume (or of the volume itself when no disk is found above it), with
// the number of its first hard-drive partition node, 0 without one.
String GetVolumeDisplayName(EfiHandle volume, const EfiDevicePath* path);
// Also true when the volume cannot be opened or says nothing about itself.
bool IsVolumeReadOnly(EfiSimpleFileSystemProtocol* fileSystem);

// The folder's entries as the dialog shows them: ".." first unless it is the root, then the folders, then the files
// whose name matches the filter, each group in the order of the disk. Hidden entries never show. A failure leaves
// `entries` empty, but for ".." when the folder's entries could not be read.
EFI_STATUS ListDirectory(const File& folder, std::vector<DirectoryEntry>& entries, StringView filter);

enum class WildcardMode : u8 {
    Exact = 0,
    SkipBlanksAtDot = 1,  // A '.' of the pattern skips the blanks of the name.
};
// Case-insensitive for a-z; '?' is one character; '*' at the end needs at least one, before more pattern none.
// Only the first `length` characters of the name take part.
bool WildcardMatch(StringView pattern, StringView name, WildcardMode mode = WildcardMode::Exact,
                   usize length = StringView::npos);

// The folders from a volume's root to the one shown, each with the row that was selected in it when the user went
// deeper.
struct OpenDirectory {
    File folder;
    u16 savedIndex = 0;
};
using DirectoryStack = std::vector<OpenDirectory>;
// Notes `index` as the current top's row, then puts the folder on top.
void PushDirectory(DirectoryStack& stack, File folder, u16 index);
