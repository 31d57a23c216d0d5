// The internet update's two conversations over a connection that the caller opened: the question to the
// update-information server which firmware is the latest, and the download of the firmware archive, which is
// unpacked here. Every request goes through the platform's network client as an HTTP/1.1 text.
#pragma once

#include "core/support/Pool.h"
#include "platform/NetworkClient.h"
#include "update/internet/UpdateDescriptor.h"

struct NetworkConnection {
    NetworkClientProtocol* client;
    void* context;
    void* socket;
};

struct LatestFirmware {
    FirmwareOffer offer;
    std::string description;  // Empty when the reply had none.
};

// The region of this board's descriptor entries, from the default platform language in the standard defaults.
UpdateRegion ReadUpdateRegion();

// The update-information server's answer. EFI_SUCCESS with a newer firmware (with `anyVersion`, any firmware);
// EFI_UNSUPPORTED when the offer is not newer than the running firmware; EFI_ABORTED when nothing usable came back.
Result<LatestFirmware> QueryLatestFirmware(const NetworkConnection& connection, bool anyVersion);

// The archive at `path` of `host`, unpacked: the image. EFI_ABORTED when a request failed or came back incomplete, or
// the archive would not unpack; EFI_OUT_OF_RESOURCES as it comes.
Result<Buffer> DownloadFirmwareArchive(const NetworkConnection& connection, std::string_view host,
                                       std::string_view path);

// The transfer's progress in percent, to be shown while a request runs; 0 when nothing is known yet.
u32 TransferPercent(const TransferRecord& record);

// What shows a request's progress; a test or a screen sets it, and nothing is shown without one.
using TransferProgressDisplay = void (*)(u32 percent);
void SetTransferProgressDisplay(TransferProgressDisplay display);
