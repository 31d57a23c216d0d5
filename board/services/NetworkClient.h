// The board's network client and download-server selector: HTTP/1.1 over the firmware's TCP4, for the internet
// update. Replies must give their length (Content-Length); a reply of another status than 200 is a failure.
#pragma once

#include "uefi/Status.h"

// Publishes both, and stores default settings when none are stored.
EFI_STATUS InstallNetworkClient();
