#include "board/services/SmbusHost.h"

#include "core/support/Protocols.h"
#include "uefi/SmbusHc.h"

namespace {

// DDR4 SPD EEPROMs answer at 0x50 and up; two addresses select the page that the others show.
constexpr usize FirstModuleAddress = 0x50;
constexpr usize SecondModuleAddress = 0x52;
constexpr usize SelectPage0 = 0x36;
constexpr usize SelectPage1 = 0x37;

struct SpdEeprom {
    std::array<u8, 512> bytes;
};

// The modules as the board is started: two of 512 MiB, built of 2 Gbit x16 devices on a 32-bit bus, at DDR4-2400
// 17-17-17-39; the first with an extended profile for DDR4-3200 16-18-18-38.
constexpr std::array<u8, 512> MakeModule(u8 maker, bool profile)
{
    std::array<u8, 512> spd{};
    spd[0] = 0x23;   // 512 bytes, 384 used.
    spd[1] = 0x11;   // Revision 1.1.
    spd[2] = 0x0C;   // DDR4.
    spd[3] = 0x02;   // Unbuffered.
    spd[4] = 0x03;   // 2 Gbit per die.
    spd[6] = 0x00;   // Monolithic.
    spd[12] = 0x02;  // One rank of x16 devices.
    spd[13] = 0x02;  // 32-bit bus.
    spd[18] = 7;     // tCK 875 - 42 = 833 ps.
    spd[125] = 0xD6;
    spd[24] = 110;   // tAA 13750 ps.
    spd[25] = 110;   // tRCD.
    spd[26] = 110;   // tRP.
    spd[27] = 0x01;  // tRAS 256 x 125 ps.
    spd[28] = 0x00;
    spd[320] = 0x80;
    spd[321] = maker;
    if (profile) {
        spd[384] = 0x0C;  // The extended profile's identifier.
        spd[385] = 0x4A;
        spd[386] = 0x01;  // Profile 1 enabled.
        spd[387] = 0x20;  // Version 2.0.
        spd[396] = 5;     // tCK 625 ps.
        spd[401] = 80;    // tAA 10000 ps.
        spd[402] = 90;    // tRCD 11250 ps.
        spd[403] = 90;    // tRP.
        spd[404] = 0x00;  // tRAS 190 x 125 ps.
        spd[405] = 190;
    }
    return spd;
}

constexpr std::array<SpdEeprom, 2> StartingModules{{{MakeModule(0x98, true)}, {MakeModule(0xCE, false)}}};
constinit std::array<SpdEeprom, 2> modules = StartingModules;
constinit u8 page = 0;

EFI_STATUS EFIAPI Execute(const EfiSmbusHcProtocol*, usize address, usize command, SmbusOperation operation, bool,
                          usize* length, void* buffer)
{
    if (!length || !buffer || *length < 1)
        return EFI_INVALID_PARAMETER;
    if (operation == SmbusOperation::WriteByte && (address == SelectPage0 || address == SelectPage1)) {
        page = address == SelectPage1 ? 1 : 0;
        return EFI_SUCCESS;
    }
    if (address != FirstModuleAddress && address != SecondModuleAddress)
        return EFI_DEVICE_ERROR;  // No device acknowledges.
    if (operation != SmbusOperation::ReadByte || command > 0xFF)
        return EFI_UNSUPPORTED;
    const SpdEeprom& module = modules[address == FirstModuleAddress ? 0 : 1];
    *static_cast<u8*>(buffer) = module.bytes[page * 256u + command];
    *length = 1;
    return EFI_SUCCESS;
}

constinit const EfiSmbusHcProtocol Host{
    .Execute = Execute, .ArpDevice = nullptr, .GetArpMap = nullptr, .Notify = nullptr};

}  // namespace

EFI_STATUS InstallSmbusHost()
{
    modules = StartingModules;
    page = 0;
    return InstallProtocolOnce(Host);
}

std::array<u8, 512>& BoardSpdBytes(usize module)
{
    return modules[module < modules.size() ? module : 0].bytes;
}
