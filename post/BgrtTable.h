// The ACPI boot graphics table that tells the operating system where the logo stands on the screen: published once
// the logo is drawn, and marked as no longer shown once something draws over it or boots.
#pragma once

#include "core/support/Bytes.h"
#include "uefi/Status.h"

// The table, as the operating system reads it. Its byte sum is 0.
struct [[gnu::packed]] BootGraphicsTable {
    char signature[4];
    u32 length;
    u8 revision;
    u8 checksum;
    char oemId[6];
    char oemTableId[8];
    u32 oemRevision;
    char creatorId[4];
    u32 creatorRevision;
    u16 version;
    u8 status;  // Bit 0: the image is shown.
    u8 imageType;
    u64 imageAddress;
    u32 offsetX;
    u32 offsetY;
};
static_assert(sizeof(BootGraphicsTable) == 56);

// Installs the table for a picture at that place, in place of one that we installed before.
EFI_STATUS PublishBgrtTable(const BootGraphicsTable& table);

// The table says the logo is no longer shown. Succeeds when there is no table.
EFI_STATUS InvalidateBgrt();
// Around a legacy boot: the table goes while the compatibility module runs, and comes back as not shown.
void UninstallBgrt();
void ReinstallBgrtNotDisplayed();
// Takes our table away for good, as when the driver leaves.
void WithdrawBgrt();
// Drops the table of an earlier load of the driver, whose firmware it was installed in.
void ForgetBgrt();

// The table for a picture at that place on the screen. `displayed` false says that the picture is not on the screen as
// it stands in the table (an animation runs there).
BootGraphicsTable BuildBgrtTable(u64 imageAddress, u32 x, u32 y, bool displayed);
