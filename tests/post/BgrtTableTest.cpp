/*
 * Follows the boot logo's ACPI table through publishing, marking as not displayed, removal and
 * reinstallation, against an AcpiTables service that records what is installed. The code under
 * test remembers its table between calls, so each test ends with WithdrawBgrt, and the interface
 * is uninstalled before the local service behind it goes away.
 */
#include <cstring>
#include <gtest/gtest.h>
#include <numeric>

#include "core/support/Protocols.h"
#include "post/BgrtTable.h"
#include "tests/firmware/Machine.h"
#include "tests/post/AcpiTables.h"
#include "uefi/AcpiTable.h"

namespace {

BootGraphicsTable ShownLogo(u32 x, u32 y)
{
    BootGraphicsTable table{};
    std::memcpy(table.signature, "BGRT", 4);
    table.length = sizeof(table);
    table.revision = 1;
    table.version = 1;
    table.status = 1;
    table.offsetX = x;
    table.offsetY = y;
    const auto bytes = BytesOf(table);
    // Must come last, while the checksum field is still 0: the negated sum makes all bytes add up
    // to 0 modulo 256.
    table.checksum = static_cast<u8>(-std::accumulate(bytes.begin(), bytes.end(), 0));
    return table;
}

u8 ByteSum(const std::vector<u8>& table)
{
    return static_cast<u8>(std::accumulate(table.begin(), table.end(), 0));
}

TEST(BgrtTable, OneTableIsPublishedAndMarkedAsNoLongerShown)
{
    Machine machine;
    machine.Attach();
    AcpiTables acpi;
    const auto handle = InstallInterface(EfiAcpiTableProtocol::Id, &acpi.protocol);
    ASSERT_TRUE(handle);

    EXPECT_EQ(InvalidateBgrt(), EFI_SUCCESS);  // Nothing published yet.
    EXPECT_TRUE(acpi.tables.empty());

    ASSERT_EQ(PublishBgrtTable(ShownLogo(10, 20)), EFI_SUCCESS);
    ASSERT_EQ(PublishBgrtTable(ShownLogo(312, 243)), EFI_SUCCESS);
    ASSERT_EQ(acpi.tables.size(), 1u);
    const usize firstKey = acpi.tables.begin()->first;

    for (int pass = 0; pass < 2; ++pass) {
        ASSERT_EQ(InvalidateBgrt(), EFI_SUCCESS);
        ASSERT_EQ(acpi.tables.size(), 1u);
        const auto& [key, table] = *acpi.tables.begin();
        // The service never hands out a key twice, so a new key shows that the table was installed
        // afresh, not changed in place.
        EXPECT_NE(key, firstKey);
        EXPECT_EQ(table[offsetof(BootGraphicsTable, status)], 0);
        EXPECT_EQ(ByteSum(table), 0);
        // The low byte of 312 is 56; a 10 here would mean that the first logo came back.
        EXPECT_EQ(table[offsetof(BootGraphicsTable, offsetX)], 312 & 0xFF);
    }

    // Taken away around a legacy boot, it stays away until it is reinstalled.
    UninstallBgrt();
    EXPECT_TRUE(acpi.tables.empty());
    EXPECT_EQ(InvalidateBgrt(), EFI_NOT_FOUND);
    EXPECT_TRUE(acpi.tables.empty());
    ReinstallBgrtNotDisplayed();
    EXPECT_EQ(acpi.tables.size(), 1u);
    WithdrawBgrt();
    EXPECT_TRUE(acpi.tables.empty());
    UninstallInterface(*handle, EfiAcpiTableProtocol::Id, &acpi.protocol);
}

// The caller frees the picture of a table that could not be installed: no later call may install it.
TEST(BgrtTable, ATableThatFailedToInstallIsNeverInstalledLater)
{
    Machine machine;
    machine.Attach();
    AcpiTables acpi;
    const auto handle = InstallInterface(EfiAcpiTableProtocol::Id, &acpi.protocol);
    ASSERT_TRUE(handle);
    acpi.installStatus = EFI_OUT_OF_RESOURCES;
    EXPECT_EQ(PublishBgrtTable(ShownLogo(312, 243)), EFI_OUT_OF_RESOURCES);
    acpi.installStatus = EFI_SUCCESS;

    // Success is also the answer when nothing was published, whereas a table taken away gives
    // EFI_NOT_FOUND. The service accepts tables again by now, so an attempt to install would show
    // in the map.
    EXPECT_EQ(InvalidateBgrt(), EFI_SUCCESS);
    ReinstallBgrtNotDisplayed();
    EXPECT_TRUE(acpi.tables.empty());
    WithdrawBgrt();
    UninstallInterface(*handle, EfiAcpiTableProtocol::Id, &acpi.protocol);
}

}  // namespace
