#include <algorithm>
#include <gtest/gtest.h>

#include "BgrtStatusProtocol.h"
#include "EngineStatusProtocol.h"
#include "PostServicesProtocol.h"
#include "board/EmbeddedVolume.h"
#include "core/support/Firmware.h"
#include "core/support/HiiStrings.h"
#include "core/support/Languages.h"
#include "core/support/PostState.h"
#include "core/support/Protocols.h"
#include "core/support/Strings.h"
#include "core/support/TitleStrings.h"
#include "core/variables/SetupData.h"
#include "strings/Common.h"
#include "tests/firmware-tests/VolumeBuilder.h"
#include "tests/firmware/FirmwareVolumes.h"
#include "tests/firmware/Machine.h"
#include "uefi/DxeServices.h"
#include "uefi/FormBrowser2.h"

extern "C" EFI_STATUS EFIAPI DriverEntry(EfiHandle image, EfiSystemTable* systemTable);

namespace {

constinit std::optional<EFI_STATUS> entryStatus;

EFI_STATUS EFIAPI RecordedDriverEntry(EfiHandle image, EfiSystemTable* systemTable)
{
    const EFI_STATUS status = DriverEntry(image, systemTable);
    entryStatus = status;
    return status;
}

// The driver's file of the built volume, whose sections a test may rearrange.
struct DriverFile {
    Guid name;
    std::vector<hosted::VolumeSection> sections;

    std::vector<std::vector<u8>> Without(SectionType unwanted) const
    {
        std::vector<std::vector<u8>> kept;
        for (const auto& section : sections) {
            if (section.type != unwanted)
                kept.push_back(VolumeBuilder::Section(section.type, {section.data.begin(), section.data.end()}));
        }
        return kept;
    }
};

DriverFile BuiltDriverFile()
{
    const auto layout = hosted::VolumeLayout::Parse(EmbeddedSetupVolume());
    if (!layout)
        return {};
    const auto file = std::ranges::find(layout->Files(), FvFileType::Driver, &hosted::VolumeFile::type);
    if (file == layout->Files().end())
        return {};
    return {file->name, hosted::VolumeLayout::Sections(file->data)};
}

// Hands the volume to the dispatcher of the test's boot, as the board's boot phase does, and gives what the driver's
// entry returned.
std::optional<EFI_STATUS> StartFrom(Machine& machine, const Guid& driverFile, Bytes volume)
{
    entryStatus.reset();
    machine.RegisterDriver(driverFile, RecordedDriverEntry);
    EfiDxeServices& dxe = *static_cast<EfiDxeServices*>(FindConfigurationTable(EfiDxeServices::Id));
    EfiHandle handle = nullptr;
    if (Failed(dxe.ProcessFirmwareVolume(volume.data(), volume.size(), &handle)))
        return std::nullopt;
    dxe.Dispatch();
    return entryStatus;
}

class Entry : public testing::Test {
protected:
    void SetUp() override { ASSERT_FALSE(EmbeddedSetupVolume().empty()) << "setup.fv has not been built"; }

    std::optional<EFI_STATUS> Start(Machine& machine) { return StartFrom(machine, file.name, EmbeddedSetupVolume()); }

    std::optional<EFI_STATUS> Start(Machine& machine, const std::vector<std::vector<u8>>& sections)
    {
        const auto volume = VolumeBuilder().File(file.name, FvFileType::Driver, sections).Build();
        return StartFrom(machine, file.name, volume);
    }

    const DriverFile file = BuiltDriverFile();
};

TEST_F(Entry, StartsFromTheBuiltVolumeWithItsStringsSetupDataAndProtocols)
{
    Machine machine;
    machine.Attach();
    ASSERT_EQ(Start(machine), EFI_SUCCESS);

    EXPECT_EQ(LoadHiiString(Str::LanguageName), u"English");
    const SetupLists& lists = OwnSetupData().Static();
    ASSERT_FALSE(lists.variables.empty());
    EXPECT_EQ(FieldText(std::span<const char16_t>(lists.variables[0].name)), u"Setup");
    EXPECT_EQ(lists.variables[0].size, 4327);

    auto* status = FindProtocol<EngineStatusProtocol>();
    ASSERT_NE(status, nullptr);
    u8 setupRequested = 0xFF;
    u32 bootFlow = 0xFFFF;
    EXPECT_EQ(status->PollPostRequest(&setupRequested, &bootFlow), EFI_NOT_READY);
    EXPECT_EQ(setupRequested, 0);
    EXPECT_EQ(bootFlow, 0u);
    Post().setupRequested = true;
    EXPECT_EQ(status->PollPostRequest(&setupRequested, &bootFlow), EFI_SUCCESS);
    EXPECT_EQ(setupRequested, 1);
    EXPECT_EQ(status->PollPostRequest(nullptr, &bootFlow), EFI_INVALID_PARAMETER);
    EXPECT_EQ(status->StopPostHotkeyPoll(), EFI_SUCCESS);

    // The POST services, the form browser and the logo table's status share one handle.
    const auto engines = HandlesWith<PostServicesProtocol>();
    ASSERT_EQ(engines.size(), 1u);
    const auto* post = FindProtocol<PostServicesProtocol>(engines[0]);
    ASSERT_NE(post, nullptr);
    EXPECT_EQ(post->GetPostState(0, 0, 0, 0), 0u);
    EXPECT_NE(FindProtocol<EfiFormBrowser2Protocol>(engines[0]), nullptr);
    const auto* bgrt = FindProtocol<BgrtStatusProtocol>(engines[0]);
    ASSERT_NE(bgrt, nullptr);
    EXPECT_EQ(bgrt->InvalidateBgrt(), EFI_SUCCESS);
}

TEST_F(Entry, WithoutItsSetupDataItFailsAndLeavesNothingBehind)
{
    // The firmware fails the test for any protocol, event, string package or pool block that is left.
    Machine machine;
    machine.Attach();
    ASSERT_EQ(Start(machine, file.Without(SectionType::FreeformSubtypeGuid)), EFI_NOT_FOUND);
    EXPECT_EQ(FindProtocol<EngineStatusProtocol>(), nullptr);
    EXPECT_EQ(FindProtocol<PostServicesProtocol>(), nullptr);
}

TEST_F(Entry, TakesItsSetupDataFromTheSectionWithItsSubtype)
{
    usize plainOutstanding = 0;
    {
        Machine machine;
        machine.Attach();
        ASSERT_EQ(Start(machine, file.Without(SectionType::All)), EFI_SUCCESS);
        plainOutstanding = machine.Pool().Outstanding();
    }
    constexpr Guid Other = "9E3F7B10-55A2-4C71-8E0B-2D4C6F8A1B3E"_guid;
    auto sections = file.Without(SectionType::All);
    sections.insert(sections.begin() + 1, VolumeBuilder::Freeform(Other, {1, 2, 3, 4}));
    Machine machine;
    machine.Attach();
    ASSERT_EQ(Start(machine, sections), EFI_SUCCESS);
    EXPECT_EQ(FieldText(std::span<const char16_t>(OwnSetupData().Static().variables[0].name)), u"Setup");
    EXPECT_EQ(machine.Pool().Outstanding(), plainOutstanding) << "the other section's buffer was given back";
}

TEST_F(Entry, AStartThatRunsOutOfMemoryAnywhereLeavesNothingBehind)
{
    for (usize after = 0;; ++after) {
        // The firmware fails the test for whatever a failed entry leaves behind.
        Machine machine;
        machine.Attach();
        machine.Pool().FailNext(1, after);
        const auto status = Start(machine);
        if (machine.Pool().FailedAllocations() == 0) {
            EXPECT_EQ(status, EFI_SUCCESS) << "with memory enough";
            EXPECT_GT(after, 0u) << "the start allocates";
            break;
        }
        // Only our own strings may go missing without failing the start; any other failure says what it was.
        if (status != EFI_SUCCESS)
            EXPECT_EQ(status, EFI_OUT_OF_RESOURCES) << "allocation " << after;
    }
}

EFI_STATUS EFIAPI RefuseInstallation(EfiHandle*, ...)
{
    return EFI_OUT_OF_RESOURCES;
}

TEST_F(Entry, WithoutItsPostServicesItFailsWithTheirErrorAndLeavesNothingBehind)
{
    Machine machine;
    machine.Attach();
    // The POST services are the one thing that the driver installs several at a time, and the first it installs.
    EfiBootServices& boot = BootServices();
    const auto install = std::exchange(boot.InstallMultipleProtocolInterfaces, RefuseInstallation);
    const auto status = Start(machine);
    boot.InstallMultipleProtocolInterfaces = install;

    EXPECT_EQ(status, EFI_OUT_OF_RESOURCES);
    EXPECT_EQ(FindProtocol<EngineStatusProtocol>(), nullptr);
    EXPECT_EQ(FindProtocol<EfiFormBrowser2Protocol>(), nullptr);
    EXPECT_EQ(FindProtocol<BgrtStatusProtocol>(), nullptr);
}

TEST_F(Entry, ReplacesTheFirstFormBrowserOfAnotherDriverOnly)
{
    Machine machine;
    machine.Attach();
    EfiFormBrowser2Protocol first{}, second{};
    const EfiHandle firstHandle = *InstallProtocol(first);
    const EfiHandle secondHandle = *InstallProtocol(second);
    ASSERT_EQ(Start(machine), EFI_SUCCESS);

    // Only handles that still carry a browser are looked at: the removed one may be gone altogether.
    const auto browsers = HandlesWith<EfiFormBrowser2Protocol>();
    ASSERT_EQ(browsers.size(), 2u);
    const EfiHandle engine = HandlesWith<PostServicesProtocol>()[0];
    const auto has = [&](EfiHandle handle) { return std::ranges::find(browsers, handle) != browsers.end(); };
    EXPECT_TRUE(has(engine));
    EXPECT_NE(has(firstHandle), has(secondHandle)) << "exactly one of the others is removed";
    if (has(firstHandle))
        UninstallProtocol(firstHandle, first);
    else
        UninstallProtocol(secondHandle, second);
}

TEST_F(Entry, TheTitleLinesCarryTheBuildsNumbersInEveryLanguage)
{
    Machine machine;
    machine.Attach();
    ASSERT_EQ(Start(machine), EFI_SUCCESS);
    LanguageList() = {{.code = "en-US"}, {.code = "de-DE"}, {.code = "ja-JP"}};
    UpdateTitleStrings();
    UpdateTitleStrings();
    EXPECT_EQ(FindHiiStringIn(OwnStrings(), Str::VersionLine, "en-US"),
              u"Version 2.17.1249. Copyright (C) 2018 Torvex");
    EXPECT_EQ(FindHiiStringIn(OwnStrings(), Str::TitleLine, "de-DE"),
              u"Torvex Setup-Programm - Copyright (C) 2018 Torvex");
    EXPECT_EQ(FindHiiStringIn(OwnStrings(), Str::VersionLine, "ja-JP"),
              u"バージョン 2.17.1249. Copyright (C) 2018 Torvex");
}

TEST_F(Entry, ALanguageWithoutTheTitleLinesEndsTheirUpdate)
{
    Machine machine;
    machine.Attach();
    ASSERT_EQ(Start(machine), EFI_SUCCESS);
    LanguageList() = {{.code = "en-US"}, {.code = "fr-FR"}, {.code = "de-DE"}};
    UpdateTitleStrings();
    EXPECT_EQ(FindHiiStringIn(OwnStrings(), Str::TitleLine, "en-US"),
              u"Torvex Setup Utility - Copyright (C) 2018 Torvex");
    EXPECT_EQ(FindHiiStringIn(OwnStrings(), Str::TitleLine, "de-DE"),
              u"Torvex Setup-Programm - Copyright (C) %04x Torvex");
}

}  // namespace
