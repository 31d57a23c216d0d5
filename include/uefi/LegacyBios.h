// The Legacy BIOS protocol of the compatibility support module: its table of BBS devices, and booting one of them.
#pragma once

#include "uefi/DevicePath.h"
#include "uefi/Status.h"

// One device that the compatibility module can boot.
struct [[gnu::packed]] BbsTableEntry {
    u16 bootPriority;
    u32 bus;
    u32 device;
    u32 function;
    u8 classCode;
    u8 subClass;
    u16 manufacturerStringOffset;
    u16 manufacturerStringSegment;
    u16 deviceType;
    u16 statusFlags;
    u16 bootHandlerOffset;
    u16 bootHandlerSegment;
    u16 descStringOffset;
    u16 descStringSegment;
    u32 initPerReserved;
    u32 additionalIrq13Handler;
    u32 additionalIrq18Handler;
    u32 additionalIrq19Handler;
    u32 additionalIrq40Handler;
    u8 assignedDriveNumber;
    u32 additionalIrq41Handler;
    u32 additionalIrq46Handler;
    u32 ibv1;  // With ibv2, the device's EFI handle.
    u32 ibv2;
};
static_assert(sizeof(BbsTableEntry) == 69);

namespace bbs_priority {

inline constexpr u16 DoNotBoot = 0xFFFC;
inline constexpr u16 Lowest = 0xFFFD;
inline constexpr u16 Unprioritized = 0xFFFE;
inline constexpr u16 Ignore = 0xFFFF;

}  // namespace bbs_priority

// The registers of a real-mode call, in their 32-bit form: AX is the low half of eax, BH bits 15 to 8 of ebx.
struct [[gnu::packed]] LegacyRegisterSet {
    u32 eax;
    u32 ebx;
    u32 ecx;
    u32 edx;
    u32 esi;
    u32 edi;
    u32 eflags;
    u16 es;
    u16 cs;
    u16 ss;
    u16 ds;
    u16 fs;
    u16 gs;
    u32 ebp;
    u32 esp;
};
static_assert(sizeof(LegacyRegisterSet) == 48);

struct EfiLegacyBiosProtocol {
    static constexpr Guid Id = "DB9A1E3D-45CB-4ABB-853B-E5387FDB2E2D"_guid;

    // True when the interrupt failed (carry set).
    bool(EFIAPI* Int86)(EfiLegacyBiosProtocol* self, u8 interrupt, LegacyRegisterSet* registers);
    void* FarCall86;
    void* CheckPciRom;
    void* InstallPciRom;
    EFI_STATUS(EFIAPI* LegacyBoot)(EfiLegacyBiosProtocol* self, const EfiDevicePath* bbsPath, u32 loadOptionsSize,
                                   void* loadOptions);
    void* UpdateKeyboardLedStatus;
    EFI_STATUS(EFIAPI* GetBbsInfo)(EfiLegacyBiosProtocol* self, u16* hddCount, void** hddInfo, u16* bbsCount,
                                   BbsTableEntry** bbsTable);
    void* ShadowAllLegacyOproms;
    void* PrepareToBootEfi;
    void* GetLegacyRegion;
    void* CopyLegacyRegion;
    void* BootUnconventionalDevice;
};
static_assert(sizeof(EfiLegacyBiosProtocol) == 96);
