#include <gtest/gtest.h>
#if __has_feature(address_sanitizer)
#include <sanitizer/lsan_interface.h>
#endif

#include "board/BootOptions.h"
#include "core/support/PostState.h"
#include "core/support/StatusCodes.h"
#include "post/BootFlowHandlers.h"
#include "post/BootOptions.h"
#include "post/Launcher.h"
#include "post/PostScreen.h"
#include "post/TextShadowScreen.h"
#include "tests/firmware/Machine.h"

namespace {

const std::vector<u8> Loader = {'M', 'Z', 0x90, 0x00};

HardDriveNode PartitionOf(const hosted::FileTree& disk)
{
    const auto path = DevicePath::Parse(disk.DevicePath());
    return *path->Find<HardDriveNode>();
}

DevicePath ShortForm(HardDriveNode partition, std::u16string_view file)
{
    DevicePath path;
    path.AddNode(partition);
    path.AddNode(NodeKind::FilePath, TerminatedBytes(String(file)));
    return path;
}

std::vector<u8> WithData(std::vector<u8> option, std::vector<u8> data)
{
    option.insert(option.end(), data.begin(), data.end());
    return option;
}

bool ReportedLoadError(Machine& machine)
{
    return std::ranges::any_of(machine.StatusCodes(), [](const hosted::ReportedStatusCode& code) {
        return code.value == static_cast<u32>(StatusCode::BootOptionLoadError);
    });
}

// The boot that an image takes over is abandoned where it stands, and what its frames own is never freed, as on a
// real machine.
void RunUntilHandedOver(Machine& machine, std::function<void()> boot)
{
#if __has_feature(address_sanitizer)
    const __lsan::ScopedDisabler abandoned;
#endif
    machine.Run(std::move(boot));
}

std::optional<String> HandedOverFile(Machine& machine)
{
    const auto path = machine.HandedOverTo();
    if (!path)
        return std::nullopt;
    const auto parsed = DevicePath::Parse(*path);
    for (const DevicePathNode& node : parsed->Nodes()) {
        if (node.kind == NodeKind::FilePath)
            return StringFromBytes(node.data);
    }
    return String();
}

TEST(Launcher, AnOptionBootsWithItsNumberAndOptionalData)
{
    Machine machine;
    hosted::FileTree& disk = machine.AddDisk();
    disk.Write(u"\\EFI\\vendor\\loader.efi", Loader);
    machine.Attach();
    machine.Nvram().Write(
        u"Boot0007",
        WithData(BuildLoadOption({1, u"vendor", ShortForm(PartitionOf(disk), u"\\EFI\\vendor\\loader.efi")}),
                 {0xDE, 0xAD, 0xBE, 0xEF}));
    ASSERT_EQ(CollectLoadOptions(), EFI_SUCCESS);

    RunUntilHandedOver(machine, [] { BootByOptionNumber(7); });
    EXPECT_EQ(HandedOverFile(machine), u"\\EFI\\vendor\\loader.efi");
    EXPECT_EQ(machine.Nvram().Read(u"BootCurrent"), (std::vector<u8>{7, 0}));
    EXPECT_EQ(machine.CurrentBoot().handedOverOptions, (std::vector<u8>{0xDE, 0xAD, 0xBE, 0xEF}));
}

TEST(Launcher, AnImageStartsOnTheScreenModeOfTheEnginesLogo)
{
    for (const auto& [saved, width] : {std::pair{true, 1024u}, {false, 1920u}}) {
        SCOPED_TRACE(saved ? "a size was saved" : "none was");
        Machine machine;
        hosted::FileTree& disk = machine.AddDisk();
        disk.Write(u"\\EFI\\vendor\\loader.efi", Loader);
        machine.Attach();
        machine.Nvram().Write(
            u"Boot0007", BuildLoadOption({1, u"vendor", ShortForm(PartitionOf(disk), u"\\EFI\\vendor\\loader.efi")}));
        ASSERT_EQ(CollectLoadOptions(), EFI_SUCCESS);
        LocateGopWithDevicePath();
        ASSERT_EQ(SetGopModeByResolution(1920, 1080), EFI_SUCCESS);
        PostScreen().logoWidth = saved ? 1024 : 0;
        PostScreen().logoHeight = saved ? 768 : 0;

        RunUntilHandedOver(machine, [] { BootByOptionNumber(7); });
        EXPECT_EQ(HandedOverFile(machine), u"\\EFI\\vendor\\loader.efi");
        EXPECT_EQ(machine.Screen().Width(), width);
        PostScreen().logoWidth = PostScreen().logoHeight = 0;
    }
}

TEST(Launcher, PathsThatDoNotBootFailWithoutStartingAnything)
{
    struct Case {
        const char* what;
        bool wrongSignature;
        std::u16string_view file;
        EFI_STATUS status;
    };
    const Case cases[] = {
        {"a partition that no disk has", true, u"\\EFI\\vendor\\loader.efi", EFI_NOT_FOUND},
        {"a file that is not an image", false, u"\\notes.txt", EFI_NOT_FOUND},
        {"a file that is not there", false, u"\\missing.efi", EFI_NOT_FOUND},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        Machine machine;
        hosted::FileTree& disk = machine.AddDisk();
        disk.Write(u"\\EFI\\vendor\\loader.efi", Loader);
        disk.Write(u"\\notes.txt", std::vector<u8>{'h', 'i'});
        machine.Attach();
        HardDriveNode partition = PartitionOf(disk);
        if (test.wrongSignature)
            partition.signature.data1 ^= 1;
        machine.Nvram().Write(u"Boot0001", BuildLoadOption({1, u"x", ShortForm(partition, test.file)}));
        ASSERT_EQ(CollectLoadOptions(), EFI_SUCCESS);
        EFI_STATUS status = EFI_SUCCESS;
        machine.Run([&] { status = BootByOptionNumber(1); });
        EXPECT_EQ(status, test.status);
        EXPECT_FALSE(machine.HandedOverTo());
        EXPECT_TRUE(ReportedLoadError(machine));
        EXPECT_FALSE(machine.Nvram().Read(u"BootCurrent"));
        BootOptionList().Options().clear();
    }
}

TEST(Launcher, AVolumeWithNothingNamedBootsItsRemovableMediaDefault)
{
    Machine machine;
    hosted::FileTree& disk = machine.AddDisk();
    disk.Write(RemovableMediaBootFile, Loader);
    machine.Attach();
    const auto volume = DevicePath::Parse(disk.DevicePath());
    RunUntilHandedOver(machine, [&] { LaunchLoadOption(*volume, {}, true); });
    EXPECT_EQ(HandedOverFile(machine), RemovableMediaBootFile);
}

TEST(Launcher, TheHotkeyFlowBootsTheOptionThatThePollSaw)
{
    Machine machine;
    hosted::FileTree& disk = machine.AddDisk();
    disk.Write(u"\\one.efi", Loader);
    disk.Write(u"\\two.efi", Loader);
    machine.Attach();
    machine.Nvram().Write(u"Boot0001", BuildLoadOption({1, u"one", ShortForm(PartitionOf(disk), u"\\one.efi")}));
    machine.Nvram().Write(u"Boot0002", BuildLoadOption({1, u"two", ShortForm(PartitionOf(disk), u"\\two.efi")}));
    ASSERT_EQ(CollectLoadOptions(), EFI_SUCCESS);
    EXPECT_EQ(BootStoredOption(), EFI_NOT_FOUND);

    Post().hotkeyOption = 2;
    RunUntilHandedOver(machine, [] { BootStoredOption(); });
    EXPECT_EQ(HandedOverFile(machine), u"\\two.efi");
    EXPECT_EQ(Post().hotkeyOption.load(), NoHotkeyOption);
}

// A tool on the disk that paints the screen blue, writes on the console, may start a shell, and returns.
struct ToolRun {
    EFI_STATUS returns = EFI_SUCCESS;
    bool startsShell = false;
    bool shellFoundBlackScreen = false;
    bool shellFoundCursorOn = false;
} toolRun;

constexpr Guid ShellProtocol = "6302D008-7F9B-4F30-87AC-60C9FEF5DA4E"_guid;

bool IsBlack(const EfiGraphicsOutputBltPixel& pixel)
{
    return pixel.blue == 0 && pixel.green == 0 && pixel.red == 0;
}

EFI_STATUS EFIAPI ReturningTool(EfiHandle, EfiSystemTable* system)
{
    EfiGraphicsOutputProtocol* display = nullptr;
    system->bootServices->LocateProtocol(&EfiGraphicsOutputProtocol::Id, nullptr, reinterpret_cast<void**>(&display));
    EfiGraphicsOutputBltPixel blue{.blue = 0xC0, .green = 0, .red = 0, .reserved = 0};
    display->Blt(display, &blue, BltOperation::VideoFill, 0, 0, 0, 0, display->mode->info->horizontalResolution,
                 display->mode->info->verticalResolution, 0);
    system->conOut->OutputString(system->conOut, u"tool output");
    if (toolRun.startsShell) {
        static int shellInterface;
        EfiHandle shell = nullptr;
        system->bootServices->InstallProtocolInterface(&shell, &ShellProtocol, InterfaceType::Native, &shellInterface);
        EfiGraphicsOutputBltPixel corner{};
        display->Blt(display, &corner, BltOperation::VideoToBltBuffer, 0, 0, 0, 0, 1, 1, 0);
        toolRun.shellFoundBlackScreen = IsBlack(corner);
        toolRun.shellFoundCursorOn = system->conOut->mode->cursorVisible;
    }
    return toolRun.returns;
}

TEST(Launcher, AToolThatReturnsLeavesABlackScreenAndAFailedOneAConsoleToBeWrittenAnew)
{
    const std::vector<u8> tool = {'M', 'Z', 't', 'o', 'o', 'l'};
    struct Case {
        const char* what;
        EFI_STATUS returns;
        bool startsShell;
    };
    const Case cases[] = {
        {"a tool that succeeds", EFI_SUCCESS, false},
        {"a tool that fails", EFI_ABORTED, false},
        {"a tool that starts a shell", EFI_SUCCESS, true},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        toolRun = {.returns = test.returns, .startsShell = test.startsShell};
        Machine machine;
        machine.RegisterProgram(tool, ReturningTool);
        hosted::FileTree& disk = machine.AddDisk();
        disk.Write(u"\\tool.efi", tool);
        machine.Attach();
        machine.Nvram().Write(u"Boot0004", BuildLoadOption({1, u"tool", ShortForm(PartitionOf(disk), u"\\tool.efi")}));
        ASSERT_EQ(CollectLoadOptions(), EFI_SUCCESS);
        ASSERT_EQ(CreateShadowScreens(), EFI_SUCCESS);
        FlushShadowScreen();

        EFI_STATUS status = EFI_NOT_STARTED;
        machine.Run([&] { status = BootByOptionNumber(4); });
        EXPECT_EQ(status, test.returns);
        EXPECT_FALSE(machine.HandedOverTo());
        EXPECT_FALSE(machine.Nvram().Read(u"BootCurrent"));
        const auto& pixels = machine.Screen().Pixels();
        EXPECT_TRUE(std::ranges::all_of(pixels, IsBlack)) << "the menu or setup that follows starts on black";
        const bool failed = Failed(test.returns);
        if (failed)
            EXPECT_FALSE(machine.Text().Shows(u"tool output")) << "the console is cleared";
        EXPECT_EQ(ShadowScreen().firstDirtyRow == 0, failed) << "every cell of the next POST text is written";
        EXPECT_EQ(toolRun.shellFoundBlackScreen, test.startsShell);
        EXPECT_EQ(toolRun.shellFoundCursorOn, test.startsShell);
        ShadowScreen().drawn.reset();
        ShadowScreen().onScreen.reset();
        BootOptionList().Options().clear();
    }
}

TEST(Launcher, NoOptionOfThatNumberIsNotFound)
{
    Machine machine;
    machine.Attach();
    ASSERT_EQ(CollectLoadOptions(), EFI_SUCCESS);
    EXPECT_EQ(BootByOptionNumber(3), EFI_NOT_FOUND);
    EXPECT_EQ(LaunchBootMenuEntry(0, false), EFI_NOT_FOUND);
}

}  // namespace
