#include "board/services/DrivePortInfo.h"

#include <array>

#include "core/support/Protocols.h"

namespace {

constexpr u8 AhciDevice = 31;
constexpr u8 AhciFunction = 2;
constexpr u8 NotPresent = 0xFF;

// Pair k is records 2k and 2k + 1. A SATA port is matched by its second record's channel, an NVMe slot by its
// first record's slot.
constinit std::array<DrivePortRecord, 14> records{{
    {1, 0, 0, 0, 0},  // M2_1: the first M.2 slot, behind its bridge.
    {NotPresent, 0, 0, 0, 0},
    {0, AhciDevice, AhciFunction, 0, 0x00},  // SATA3_0
    {0, AhciDevice, AhciFunction, 0, 0},
    {0, AhciDevice, AhciFunction, 0, 0x10},  // SATA3_1
    {0, AhciDevice, AhciFunction, 1, 0},
    {0, AhciDevice, AhciFunction, 0, 0x20},  // SATA3_2
    {0, AhciDevice, AhciFunction, 2, 0},
    {0, AhciDevice, AhciFunction, 0, 0x30},  // SATA3_3
    {0, AhciDevice, AhciFunction, 3, 0},
    {2, 0, 0, 0, 0},  // PCIE1: the x4 slot.
    {NotPresent, 0, 0, 0, 0},
    {3, 0, 0, 0, 0},  // M2_2: shared with SATA3_3 by the strap pads.
    {NotPresent, 0, 0, 0, 0},
}};

constexpr DrivePortLabel Label(u8 id, const char* text)
{
    DrivePortLabel label{.labelId = id, .reserved = {}, .label = {}};
    for (usize i = 0; text[i] != '\0' && i + 1 < label.label.size(); ++i)
        label.label[i] = text[i];
    return label;
}

constinit std::array<DrivePortLabel, 7> labels{
    Label(1, "M2_1"),    Label(2, "SATA3_0"), Label(3, "SATA3_1"), Label(4, "SATA3_2"),
    Label(5, "SATA3_3"), Label(6, "PCIE1"),   Label(7, "M2_2"),
};

}  // namespace

DrivePortInfoProtocol& BoardDrivePorts()
{
    static constinit DrivePortInfoProtocol ports{
        .revision = 1, .recordCount = records.size(), .records = records.data(), .labels = labels.data()};
    return ports;
}

EFI_STATUS InstallDrivePortInfo()
{
    return InstallProtocolOnce(BoardDrivePorts());
}
