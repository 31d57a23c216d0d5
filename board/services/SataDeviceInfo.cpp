#include "board/services/SataDeviceInfo.h"

#include "board/services/SataDrives.h"
#include "core/support/Protocols.h"
#include "uefi/BlockIo.h"

namespace {

// What is collected: the number of disks that the firmware found.
constinit u64 collectedDiskCount = 0;

EFI_STATUS EFIAPI Collect(SataDeviceInfoProtocol*, void** devices)
{
    SataDeviceInfoState& state = BoardSataDeviceInfo();
    if (!devices)
        return EFI_INVALID_PARAMETER;
    if (Failed(state.failure))
        return state.failure;
    ++state.collections;
    collectedDiskCount = 0;
    for (const EfiHandle handle : HandlesWith<EfiBlockIoProtocol>())
        if (const auto* block = FindProtocol<EfiBlockIoProtocol>(handle); block && !block->media->logicalPartition)
            ++collectedDiskCount;
    *devices = &collectedDiskCount;
    return EFI_SUCCESS;
}

constinit SataDeviceInfoProtocol service{.revision = 1,
                                         .devices = nullptr,
                                         .Collect = Collect,
                                         .Find = FindSataDrive,
                                         .Model = SataDriveModel,
                                         .SerialNumber = SataDriveSerialNumber,
                                         .Size = SataDriveSize,
                                         .UdmaMode = SataDriveUdmaMode,
                                         .MaximumLinkSpeed = SataDriveLinkSpeed,
                                         .SmartStatus = SataDriveSmartStatus};

}  // namespace

SataDeviceInfoState& BoardSataDeviceInfo()
{
    static constinit SataDeviceInfoState state;
    return state;
}

EFI_STATUS InstallSataDeviceInfo()
{
    service.devices = nullptr;
    return InstallProtocolOnce(service);
}
