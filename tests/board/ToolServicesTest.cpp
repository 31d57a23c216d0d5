#include <array>
#include <gtest/gtest.h>
#include <span>
#include <string>
#include <vector>

#include "SetupVariable.h"
#include "board/FormTexts.h"
#include "board/forms/BoardForms.h"
#include "board/services/FanInfo.h"
#include "board/services/MemoryTweak.h"
#include "board/services/SataDeviceInfo.h"
#include "core/support/DevicePath.h"
#include "core/support/HiiStrings.h"
#include "core/support/Pool.h"
#include "core/support/Protocols.h"
#include "platform/FanInfo.h"
#include "platform/MemoryTweak.h"
#include "platform/SataDeviceInfo.h"
#include "tests/firmware/Machine.h"
#include "uefi/BlockIo.h"
#include "uefi/DiskInfo.h"

namespace {

TEST(ToolServices, TheFanListNamesEachHeaderAndItsBlockInSetup)
{
    Machine machine({.display = false});
    machine.Attach();
    ASSERT_EQ(InstallFanInfo(), EFI_SUCCESS);
    ASSERT_EQ(InstallFanInfo(), EFI_SUCCESS) << "a second call publishes nothing more";
    const auto* fans = *LocateProtocol<FanInfoProtocol>();
    u8 count = 0;
    const FanDescriptor* list = nullptr;
    ASSERT_EQ(fans->GetFanList(&count, &list), EFI_SUCCESS);
    ASSERT_EQ(count, FanHeaderCount);
    // The record is packed: its fields are read into values, as a reader of the bytes would.
    const FanDescriptor* shared = fans->fans;
    EXPECT_EQ(list, shared) << "the tile and the page read the same descriptors";
    EXPECT_EQ(LoadHiiString(fans->names, u16{list[0].nameId}), u"CPU Fan");
    for (u8 i = 0; i < count; ++i) {
        const u16 offset = list[i].setupOffset;
        EXPECT_EQ(offset, 4149 + 14 * i);
        EXPECT_LE(u16{list[i].minTemperatureP5}, u16{list[i].maxTemperature});
    }
    // The names are the Monitor tab's, in each of setup's languages, and so is the common name.
    EXPECT_EQ(FindHiiStringIn(fans->names, u16{list[1].nameId}, "de-DE"), u"Pumpe");
    EXPECT_EQ(FindHiiStringIn(fans->names, u16{list[2].nameId}, "ru-RU"), u"Вент. корпуса 1");
    std::vector<u16> ids{fans->commonNameId};
    for (u8 i = 0; i < count; ++i)
        ids.push_back(list[i].nameId);
    std::vector<std::string> untranslated;
    for (const u16 id : ids) {
        const String english = FindHiiStringIn(fans->names, id, "en-US").value_or(String());
        for (const std::string_view language : std::span(BoardFormLanguages).subspan(1)) {
            const String shown = FindHiiStringIn(fans->names, id, language).value_or(String());
            if (shown.empty() || shown != TranslateBoardText(english, language))
                untranslated.push_back(UnicodeToAscii(english) + " (" + std::string(language) + ")");
        }
    }
    EXPECT_EQ(untranslated, std::vector<std::string>{});
}

TEST(ToolServices, TheMemoryTweakServiceOffersTheTwoModulesOfTheMachine)
{
    Machine machine({.display = false});
    machine.Attach();
    ASSERT_EQ(InstallMemoryTweak(), EFI_SUCCESS);
    auto* memory = *LocateProtocol<MemoryTweakProtocol>();
    ASSERT_EQ(memory->groupCount, 4);
    EXPECT_EQ(memory->Refresh(), EFI_SUCCESS);
    EXPECT_NE(memory->groups[0].present, 0u);
    EXPECT_EQ(memory->groups[1].present, 0u);
    EXPECT_NE(memory->groups[2].present, 0u);
    const DramTimingData& timings = *memory->groups[0].timings;
    EXPECT_EQ(timings.cells[2][0].value, 2666);
    EXPECT_EQ(std::u16string_view(timings.cells[2][0].text.data()), u"2666");
    EXPECT_EQ(timings.rowAvailable[4], 0) << "the first module has one extended profile";
    EXPECT_EQ(memory->RunTweaker, nullptr) << "until the setup driver stores its entry";
}

// Speed and voltage are named in the language that "PlatformLang" holds when the tweaker refreshes the data, which
// setup changes while it runs; the timings keep their abbreviations.
TEST(ToolServices, TheMemoryTweakServiceNamesSpeedAndVoltageInTheLanguageOfSetup)
{
    Machine machine({.display = false});
    machine.Attach();
    ASSERT_EQ(InstallMemoryTweak(), EFI_SUCCESS);
    auto* memory = *LocateProtocol<MemoryTweakProtocol>();
    const auto names = [&](std::string_view language) {
        const std::string code = std::string(language) + '\0';
        machine.Nvram().Write(u"PlatformLang", std::vector<u8>(code.begin(), code.end()));
        EXPECT_EQ(memory->Refresh(), EFI_SUCCESS);
        const DramTimingData& timings = *memory->groups[2].timings;
        return std::array<std::u16string_view, 3>{timings.columnNames[0], timings.columnNames[1],
                                                  timings.columnNames[2]};
    };
    EXPECT_EQ(names("en-US"), (std::array<std::u16string_view, 3>{u"DRAM Frequency", u"DRAM Voltage", u"tCL"}));
    EXPECT_EQ(names("de-DE"), (std::array<std::u16string_view, 3>{u"DRAM-Frequenz", u"DRAM-Spannung", u"tCL"}));
    EXPECT_EQ(names("ja-JP"), (std::array<std::u16string_view, 3>{u"DRAM 周波数", u"DRAM 電圧", u"tCL"}));
    for (const std::string_view language : std::span(BoardFormLanguages).subspan(1)) {
        const auto shown = names(language);
        EXPECT_NE(shown[0], u"DRAM Frequency") << language;
        EXPECT_NE(shown[1], u"DRAM Voltage") << language;
    }
    // A language that the board has no texts for, or none stored, reads English.
    EXPECT_EQ(names("fr-FR")[0], u"DRAM Frequency");
    machine.Nvram().Remove(u"PlatformLang");
    EXPECT_EQ(memory->Refresh(), EFI_SUCCESS);
    EXPECT_EQ(std::u16string_view(memory->groups[0].timings->columnNames[1]), u"DRAM Voltage");
}

// A drive on a port of the machine's SATA controller, as the firmware's ATA driver publishes it.
struct AtaDrive {
    explicit AtaDrive(u16 port, std::string_view model, bool optical, u64 blocks = 0)
    {
        // Texts of IDENTIFY come two characters to a word, the first in the high byte, padded with blanks.
        const auto put = [&](usize word, usize words, std::string_view text) {
            for (usize i = 0; i < 2 * words; ++i) {
                const u16 c = i < text.size() ? static_cast<u8>(text[i]) : u16{' '};
                identify[word + i / 2] |= i % 2 == 0 ? static_cast<u16>(c << 8) : c;
            }
        };
        put(10, 10, "  QM0000" + std::to_string(port));
        put(27, 20, model);
        identify[76] = 0x000E;  // Up to 6.0 Gb/s.
        identify[82] = optical ? 0 : 1;
        identify[85] = 1;
        identify[88] = 0x003F;  // Up to UDMA 5.
        media.removableMedia = optical;
        media.blockSize = optical ? 2048 : 512;
        media.lastBlock = blocks - 1;
        path = DevicePath()
                   .AddNode(PciNode{.function = 2, .device = 0x1F})
                   .AddNode(SataNode{.hbaPort = port, .multiplierPort = 0xFFFF, .lun = 0});
        handle = *InstallInterface(EfiDevicePath::Id, path.Raw());
        info.drive = this;
        EXPECT_TRUE(InstallProtocol(info.protocol, handle));
        EXPECT_TRUE(InstallProtocol(block, handle));
    }

    static EFI_STATUS EFIAPI Identify(EfiDiskInfoProtocol* self, void* data, u32* size)
    {
        const AtaDrive& drive = *reinterpret_cast<Info*>(self)->drive;
        if (*size < sizeof(drive.identify))
            return EFI_BUFFER_TOO_SMALL;
        std::memcpy(data, drive.identify.data(), sizeof(drive.identify));
        *size = sizeof(drive.identify);
        return EFI_SUCCESS;
    }

    struct Info {
        EfiDiskInfoProtocol protocol;
        const AtaDrive* drive;
    } info{.protocol =
               {.interface = {}, .Inquiry = nullptr, .Identify = Identify, .SenseData = nullptr, .WhichIde = nullptr},
           .drive = nullptr};
    std::array<u16, 256> identify{};
    EfiBlockIoMedia media{};
    EfiBlockIoProtocol block{.revision = EfiBlockIoProtocol::Revision, .media = &media};
    DevicePath path;
    EfiHandle handle = nullptr;
};

std::string Text(SataDeviceInfoProtocol::TextOperation operation, void* drive)
{
    char* text = nullptr;
    if (Failed(operation(drive, &text)))
        return "(failed)";
    std::string copy(text);
    FreePool(text);
    return copy;
}

TEST(ToolServices, TheSataServiceFindsTheDriveOnAPortAndDescribesIt)
{
    Machine machine({.display = false});
    machine.Attach();
    ASSERT_EQ(InstallSataDeviceInfo(), EFI_SUCCESS);
    AtaDrive disk(0, "QEMU HARDDISK", false, 8u << 21);  // 8 GiB of 512-byte blocks.
    AtaDrive small(3, "SMALL DISK", false, 2048);        // 1 MiB.
    AtaDrive dvd(1, "QEMU DVD-ROM", true);
    auto* sata = *LocateProtocol<SataDeviceInfoProtocol>();
    constexpr u8 Type = 0xF0;
    void* found[4] = {};
    for (u8 port = 0; port < 4; ++port) {
        const EFI_STATUS status = sata->Find(static_cast<u32>(sata->revision), 0, 0, 23, 0, port, Type, &found[port]);
        EXPECT_EQ(status, port == 2 ? EFI_NOT_FOUND : EFI_SUCCESS) << "port " << int{port};
    }
    void* elsewhere = nullptr;
    EXPECT_EQ(sata->Find(1, 0, 0, 24, 0, 0, Type, &elsewhere), EFI_NOT_FOUND) << "another controller";

    // Each port keeps its own record while the caller holds several.
    EXPECT_EQ(Text(sata->Model, found[0]), "QEMU HARDDISK");
    EXPECT_EQ(Text(sata->SerialNumber, found[0]), "QM00000");
    EXPECT_EQ(Text(sata->Size, found[0]), "8 GB");
    EXPECT_EQ(Text(sata->UdmaMode, found[0]), "5");
    EXPECT_EQ(Text(sata->MaximumLinkSpeed, found[0]), "6.0 Gb/s");
    EXPECT_EQ(Text(sata->SmartStatus, found[0]), "Enabled");
    EXPECT_EQ(Text(sata->Size, found[3]), "1 MB");
    EXPECT_EQ(Text(sata->Model, found[1]), "QEMU DVD-ROM");
    EXPECT_EQ(Text(sata->SmartStatus, found[1]), "Not Supported");
    u32 noSize = 0;
    std::memcpy(&noSize, static_cast<const u8*>(found[1]) + SataDeviceNoSizeOffset, sizeof(noSize));
    EXPECT_NE(noSize, 0u) << "an optical drive has no size";
    std::memcpy(&noSize, static_cast<const u8*>(found[0]) + SataDeviceNoSizeOffset, sizeof(noSize));
    EXPECT_EQ(noSize, 0u);
    int foreign = 0;
    char* text = nullptr;
    EXPECT_EQ(sata->Model(&foreign, &text), EFI_INVALID_PARAMETER) << "a record that the service did not give";
}

}  // namespace
