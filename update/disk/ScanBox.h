// The box that the image search shows while it looks through the disks, with the path that it searches. It stands
// for the length of a scope; without a screen the search runs without it.
#pragma once

#include <optional>

#include "core/support/Scoped.h"
#include "core/support/Strings.h"
#include "ui/dialogs/HeldBox.h"

class [[nodiscard]] ScanBox : Pinned {
public:
    ScanBox();
    ~ScanBox();

private:
    HeldBox held_;
};

// The path in the scan box, shortened from the left to its last 47 characters around the last backslash; a path
// whose last 46 characters hold no backslash leaves the text as it was. Nothing without a scan box.
void ShowScanPath(const String& path);
// What the box shows for the path, or nothing when it keeps its text.
std::optional<String> ShortenScanPath(const String& path);
