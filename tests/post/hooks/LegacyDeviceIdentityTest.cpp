#include <gtest/gtest.h>

#include "core/support/Protocols.h"
#include "core/variables/OrderQuestions.h"
#include "core/variables/VariableCache.h"
#include "post/BootOptions.h"
#include "post/Launcher.h"
#include "post/hooks/FavoriteBootDevices.h"
#include "post/hooks/LegacyDeviceIdentity.h"
#include "tests/firmware/LegacyBios.h"
#include "tests/firmware/Machine.h"
#include "tests/variables/SetupVariables.h"
#include "uefi/DiskInfo.h"

namespace {

// IDENTIFY data whose serial number field (words 10 to 19) holds `serial` as ATA stores it: two characters a word,
// the first in the high byte.
std::array<u8, 512> IdentifyWithSerial(std::string_view serial)
{
    std::array<u8, 512> identify{};
    std::string padded(serial);
    padded.resize(20, ' ');
    for (usize i = 0; i < 20; i += 2) {
        identify[20 + i] = static_cast<u8>(padded[i + 1]);
        identify[20 + i + 1] = static_cast<u8>(padded[i]);
    }
    return identify;
}

std::string IdentityText(const LegacyDeviceIdentity& identity)
{
    return std::string(identity.data(), std::find(identity.begin(), identity.end(), '\0'));
}

TEST(LegacyDeviceIdentity, TheAtaSerialIsSwappedTrimmedAndCutAtNineteenCharacters)
{
    const struct {
        std::string_view serial;
        std::string_view identity;
    } cases[] = {
        {"  WD-WCC4E1234567", "WD-WCC4E1234567"},
        {"S3Z9NB0K123456A    ", "S3Z9NB0K123456A"},
        {"ABCDEFGHIJKLMNOPQRST", "ABCDEFGHIJKLMNOPQRS"},  // The stored form keeps 19 of the 20.
        {"", ""},
    };
    for (const auto& row : cases) {
        const LegacyDeviceIdentity identity = AtaSerialIdentity(IdentifyWithSerial(row.serial));
        EXPECT_EQ(IdentityText(identity), row.identity) << row.serial;
        EXPECT_TRUE(std::all_of(identity.begin() + row.identity.size(), identity.end(), [](char c) { return c == 0; }));
    }
}

// A disk that answers IDENTIFY with its serial number, as an ATA disk's driver would.
struct AtaDisk {
    EfiDiskInfoProtocol protocol{
        .interface = {}, .Inquiry = nullptr, .Identify = Identify, .SenseData = nullptr, .WhichIde = nullptr};
    std::array<u8, 512> identify{};

    static EFI_STATUS EFIAPI Identify(EfiDiskInfoProtocol* self, void* data, u32* size)
    {
        const AtaDisk& disk = *reinterpret_cast<const AtaDisk*>(self);
        if (*size < disk.identify.size())
            return EFI_BUFFER_TOO_SMALL;
        std::memcpy(data, disk.identify.data(), disk.identify.size());
        *size = static_cast<u32>(disk.identify.size());
        return EFI_SUCCESS;
    }
};

// The boot-menu entry of a legacy group's device, by its place in the BBS table.
std::optional<u16> MenuIndexOfDevice(u16 bbsIndex)
{
    for (u16 index = 0; index < ExpandedBootMenuCount(); ++index) {
        const auto entry = MapBootMenuIndex(index, true, false);
        if (entry && entry->device && entry->option->devices.at(*entry->device).bbsIndex == bbsIndex)
            return index;
    }
    return std::nullopt;
}

// A legacy disk chosen as a favourite is remembered by its serial number: at a later boot, on another SATA port and
// in another place of the table, the favourite still finds it, and the boot of the favourite starts that disk first.
TEST(LegacyFavorite, ADiskIsFoundByItsSerialNumberWhereverItSitsAndBootsFirst)
{
    constexpr u16 Hdd = 2;
    constexpr u16 Usb = 5;
    Machine machine;
    machine.Attach();
    testing_variables::SetupVariables variables;
    AtaDisk data;
    data.identify = IdentifyWithSerial("  WD-WCC4E1234567");
    BootDeviceListRow row{};
    std::optional<FavoriteBootRecord> record;
    {
        hosted::LegacyBios bios(machine, {{Hdd, 0}, {Hdd, 1}, {Usb, 3}});
        bios.WriteFirstBootVariables();
        ASSERT_TRUE(InstallInterface(EfiDiskInfoProtocol::Id, &data.protocol, bios.DeviceHandle(1)));
        ASSERT_EQ(VariableCache().Build(), EFI_SUCCESS);
        ASSERT_EQ(CollectLoadOptions(), EFI_SUCCESS);
        const auto index = MenuIndexOfDevice(1);
        ASSERT_TRUE(index);
        ASSERT_EQ(SaveFavoriteForEntry(*index, u"Data", 0, row), EFI_SUCCESS);
        auto stored = ReadFavoriteRecord(0);
        ASSERT_TRUE(stored);
        record = *std::move(stored);
        EXPECT_EQ(static_cast<FavoriteDeviceKind>(record->head.deviceKind), FavoriteDeviceKind::LegacyAta);
        EXPECT_EQ(std::string(record->device.begin(), std::ranges::find(record->device, 0)), "WD-WCC4E1234567");
        BootOptionList().Options().clear();
        VariableCache().Free();
        UninstallInterface(bios.DeviceHandle(1), EfiDiskInfoProtocol::Id, &data.protocol);
    }

    // The next boot: the disk is the table's first device now, on the first port.
    machine.Nvram().Remove(u"LegacyDevOrder", LegacyOrderVariableGuid);
    hosted::LegacyBios bios(machine, {{Hdd, 0}, {Hdd, 2}, {Usb, 3}});
    bios.WriteFirstBootVariables();
    ASSERT_TRUE(InstallInterface(EfiDiskInfoProtocol::Id, &data.protocol, bios.DeviceHandle(0)));
    ASSERT_EQ(VariableCache().Build(), EFI_SUCCESS);
    ASSERT_EQ(CollectLoadOptions(), EFI_SUCCESS);
    BootDeviceListRow found{};
    ASSERT_EQ(MatchFavoriteRecord(*record, found), EFI_SUCCESS);
    EXPECT_EQ(found.bootMenuIndex, MenuIndexOfDevice(0));
    EXPECT_EQ(std::u16string(found.name.data()), u"Data");

    machine.Run([&] { LaunchBootMenuEntry(found.bootMenuIndex, true); });
    ASSERT_EQ(bios.Boots().size(), 1u);
    EXPECT_EQ(bios.Boots()[0].priorities[0], 0) << "the favourite disk boots first";

    // A device without a serial number is no favourite's: an all-zero identity matches nothing.
    UninstallInterface(bios.DeviceHandle(0), EfiDiskInfoProtocol::Id, &data.protocol);
    BootOptionList().Options().clear();
    ASSERT_EQ(CollectLoadOptions(), EFI_SUCCESS);
    FavoriteBootRecord nameless = *record;
    std::ranges::fill(nameless.device, 0);
    EXPECT_EQ(MatchFavoriteRecord(nameless, found), EFI_NOT_FOUND);
    BootOptionList().Options().clear();
    VariableCache().Free();
}

}  // namespace
