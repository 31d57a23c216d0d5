// The images that the last search of the disks found, in the order of their discovery, and the order in which the
// selection dialog shows them: newest first. The search rebuilds it; the dialog sets the choice or asks for another
// search.
#pragma once

#include <atomic>
#include <vector>

#include "core/support/Strings.h"

inline constexpr u16 NoImageSelected = 65535;
// The list holds no more; further images are not listed.
inline constexpr usize MostListedImages = 255;

struct FoundImage {
    String path;  // On its volume, from "\".
    String displayName;
    u32 version = 0;
    EfiHandle volume = nullptr;  // Where it was found, and where it is read again when it is flashed.
};

struct DiskImageList {
    std::vector<FoundImage> images;
    std::vector<u8> order;           // The image at each place of the dialog.
    u16 selected = NoImageSelected;  // A place of the dialog.
    bool rescanRequested = false;
    std::atomic<bool> stopRequested = false;  // Set by the ESC poll.

    u16 Count() const { return static_cast<u16>(images.size()); }
    const FoundImage& AtPlace(u16 place) const { return images[order[place]]; }
};

DiskImageList& DiskImages();

// The dialog over the sorted list: sets the selection (after the user confirmed it) or the rescan request, or the
// setup request of POST. EFI_NOT_FOUND without images, EFI_OUT_OF_RESOURCES without its title.
EFI_STATUS RunRomSelectionDialog();
