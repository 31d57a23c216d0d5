#include <gtest/gtest.h>
#if __has_feature(address_sanitizer)
#include <sanitizer/lsan_interface.h>
#endif

#include "SetupVariable.h"
#include "board/BootOptions.h"
#include "core/support/Format.h"
#include "core/support/PostState.h"
#include "core/support/StatusCodes.h"
#include "core/variables/LoadOptions.h"
#include "post/BootFlows.h"
#include "post/BootMenuState.h"
#include "post/Launcher.h"
#include "post/PostFlow.h"
#include "tests/firmware/Machine.h"
#include "tests/firmware/MachineHardware.h"
#include "ui/ApplicationObject.h"

namespace {

using namespace std::chrono_literals;

const std::vector<u8> Loader = {'M', 'Z', 0x90, 0x00};

std::vector<u8> U16(u16 value)
{
    return {static_cast<u8>(value), static_cast<u8>(value >> 8)};
}

std::vector<u8> U32(u32 value)
{
    return {static_cast<u8>(value), static_cast<u8>(value >> 8), static_cast<u8>(value >> 16),
            static_cast<u8>(value >> 24)};
}

std::vector<u8> Order(std::initializer_list<u16> numbers)
{
    std::vector<u8> bytes;
    for (const u16 number : numbers) {
        const auto entry = U16(number);
        bytes.insert(bytes.end(), entry.begin(), entry.end());
    }
    return bytes;
}

DevicePath FileOn(const hosted::FileTree& disk, std::u16string_view file)
{
    const auto volume = DevicePath::Parse(disk.DevicePath());
    DevicePath path;
    path.AddNode(*volume->Find<HardDriveNode>());
    path.AddNode(NodeKind::FilePath, TerminatedBytes(String(file)));
    return path;
}

constexpr Guid BoardTimeoutGuid = "C811FA38-42C8-4579-A9BB-60E94EDDFB34"_guid;

// A machine whose driver has loaded, with a disk whose files the options name, and no time to wait at POST.
struct PostMachine {
    Machine machine;
    hosted::FileTree& disk = machine.AddDisk();

    explicit PostMachine(u16 timeout = 0)
    {
        disk.Write(u"\\EFI\\one.efi", Loader);
        disk.Write(u"\\EFI\\two.efi", Loader);
        machine.Nvram().Write(u"Timeout", U16(timeout));
        // The board puts back the timeout that setup stored last, in place of the one that firmware leaves.
        machine.Nvram().Write(u"TvxBootTimeout", BoardTimeoutGuid, VariableAttributes::StoredForAll, U16(timeout));
    }

    void AddOption(u16 number, u32 attributes, std::u16string_view file)
    {
        machine.Nvram().Write(FormatString(u"Boot%04X", number),
                              BuildLoadOption({attributes, FormatString(u"Option %d", number), FileOn(disk, file)}));
    }

    // The board hands the machine to the POST flow, which runs until it waits; an image that boots takes the
    // machine over.
    void Start()
    {
        hosted::DebugConsole().clear();
#if __has_feature(address_sanitizer)
        const __lsan::ScopedDisabler abandoned;
#endif
        machine.Boot();
    }

    // Time passes at POST; a boot that it leads to takes the machine over.
    void Wait(hosted::Ticks duration)
    {
#if __has_feature(address_sanitizer)
        const __lsan::ScopedDisabler abandoned;
#endif
        machine.Advance(duration);
    }

    bool FlowReturned(std::string_view status) const
    {
        return hosted::DebugConsole().find("the POST flow returned " + std::string(status) + "\n") != std::string::npos;
    }

    usize LoadErrors()
    {
        return static_cast<usize>(std::ranges::count_if(machine.StatusCodes(), [](const auto& code) {
            return code.value == static_cast<u32>(StatusCode::BootOptionLoadError);
        }));
    }

    std::optional<String> BootedFile()
    {
        const auto path = machine.HandedOverTo();
        if (!path)
            return std::nullopt;
        for (const DevicePathNode& node : DevicePath::Parse(*path)->Nodes()) {
            if (node.kind == NodeKind::FilePath)
                return StringFromBytes(node.data);
        }
        return String();
    }

    bool InSetup() const
    {
        const PostState state = Post().state.load();
        return state == PostState::EnteringSetup || state == PostState::InSetup;
    }
};

TEST(PostFlow, LeftAloneItWaitsOutTheTimeoutAndBootsTheFirstOption)
{
    PostMachine post(3);
    post.AddOption(1, load_option::Active, u"\\EFI\\one.efi");
    post.machine.Nvram().Write(u"BootOrder", Order({1}));
    post.Start();
    EXPECT_EQ(Post().state.load(), PostState::WaitingForKeys);
    post.Wait(2900ms);
    EXPECT_FALSE(post.machine.HandedOverTo());
    post.Wait(200ms);
    EXPECT_EQ(post.BootedFile(), u"\\EFI\\one.efi");
}

TEST(PostFlow, WithoutATimeoutStoredItWaitsTenSecondsAndStoresThem)
{
    PostMachine post;
    post.machine.Nvram().Remove(u"Timeout");
    post.AddOption(1, load_option::Active, u"\\EFI\\one.efi");
    post.machine.Nvram().Write(u"BootOrder", Order({1}));
    post.Start();
    EXPECT_EQ(post.machine.Nvram().Read(u"Timeout"), U16(10));
    post.Wait(9900ms);
    EXPECT_FALSE(post.machine.HandedOverTo());
    post.Wait(200ms);
    EXPECT_TRUE(post.machine.HandedOverTo());
}

TEST(PostFlow, AnOptionThatFailsGivesWayToTheNextActiveOne)
{
    PostMachine post;
    post.AddOption(3, load_option::Active, u"\\missing.efi");
    post.AddOption(1, 0, u"\\EFI\\one.efi");
    post.AddOption(2, load_option::Active, u"\\EFI\\two.efi");
    post.machine.Nvram().Write(u"BootOrder", Order({3, 1, 2}));
    post.Start();
    // The repaired order puts the inactive option behind the active ones, where it is never reached.
    EXPECT_EQ(post.LoadErrors(), 1u);
    EXPECT_EQ(post.BootedFile(), u"\\EFI\\two.efi");
    EXPECT_EQ(post.machine.Nvram().Read(u"BootOrder").value_or(std::vector<u8>()).size() >= 6, true);
}

TEST(PostFlow, BootNextBootsOnceAndOnlyWhenItIsOneNumber)
{
    {
        PostMachine post;
        post.AddOption(1, load_option::Active, u"\\EFI\\one.efi");
        post.AddOption(2, load_option::Active, u"\\EFI\\two.efi");
        post.machine.Nvram().Write(u"BootOrder", Order({1}));
        post.machine.Nvram().Write(u"BootNext", U16(2));
        post.Start();
        EXPECT_EQ(post.BootedFile(), u"\\EFI\\two.efi");
        EXPECT_FALSE(post.machine.Nvram().Read(u"BootNext"));
    }
    {
        PostMachine post;
        post.AddOption(1, load_option::Active, u"\\EFI\\one.efi");
        post.AddOption(2, load_option::Active, u"\\EFI\\two.efi");
        post.machine.Nvram().Write(u"BootOrder", Order({1}));
        post.machine.Nvram().Write(u"BootNext", U32(2));
        post.Start();
        EXPECT_EQ(post.BootedFile(), u"\\EFI\\one.efi");
        EXPECT_EQ(post.machine.Nvram().Read(u"BootNext"), U32(2));
    }
}

TEST(PostFlow, NothingToBootOpensSetup)
{
    PostMachine post;
    post.Start();
    EXPECT_TRUE(post.InSetup());
    EXPECT_FALSE(post.FlowReturned("EFI_SUCCESS"));
}

TEST(PostFlow, TheHandOffFlowReturnsInsteadOfBootingBootNext)
{
    PostMachine post;
    post.AddOption(1, load_option::Active, u"\\EFI\\one.efi");
    post.machine.Nvram().Write(u"BootNext", U16(1));
    post.machine.Nvram().Write(u"BootFlow", Nv::BootFlowGuid, VariableAttributes::StoredForFirmware, U32(7));
    post.Start();
    EXPECT_TRUE(post.FlowReturned("EFI_SUCCESS"));
    EXPECT_FALSE(post.machine.HandedOverTo());
    EXPECT_FALSE(post.machine.Nvram().Read(u"BootNext"));
    EXPECT_EQ(Post().flowNestingCount, 0u);
}

struct StoredFlow {
    const char* what;
    const char16_t* variable;
    Guid vendor;
    u32 flow;
    bool setup;
};

// One machine to a test: a boot that enters setup leaves state of the driver's screens behind it.
class PostFlowStored : public testing::TestWithParam<StoredFlow> {};

TEST_P(PostFlowStored, AFlowThatAnotherDriverStoredOpensItsPage)
{
    const StoredFlow& test = GetParam();
    SCOPED_TRACE(test.what);
    PostMachine post;
    post.AddOption(1, load_option::Active, u"\\EFI\\one.efi");
    post.machine.Nvram().Write(u"BootOrder", Order({1}));
    post.machine.Nvram().Write(test.variable, test.vendor, VariableAttributes::StoredForFirmware, U32(test.flow));
    post.Start();
    EXPECT_EQ(post.InSetup(), test.setup);
    EXPECT_EQ(post.machine.HandedOverTo().has_value(), !test.setup);
}

INSTANTIATE_TEST_SUITE_P(Flows, PostFlowStored,
                         testing::Values(StoredFlow{"the firmware user interface, through the TPM's flow",
                                                    u"TPMBootFlow", Nv::TpmBootFlow.guid, 4, true},
                                         StoredFlow{"a flow that the table does not know", u"BootFlow",
                                                    Nv::BootFlowGuid, 0x1234, false}));

TEST(PostFlow, TheSetupOnlyFlowNeverBoots)
{
    PostMachine post;
    post.AddOption(1, load_option::Active, u"\\EFI\\one.efi");
    post.machine.Nvram().Write(u"BootOrder", Order({1}));
    post.machine.Nvram().Write(u"BootFlow", Nv::BootFlowGuid, VariableAttributes::StoredForFirmware, U32(1));
    post.Start();
    EXPECT_TRUE(Post().stayInSetup);
    EXPECT_FALSE(post.machine.HandedOverTo());
}

TEST(PostFlow, ACallWhileTheFlowRunsOnlyRunsSetupAndReturnsItsStatus)
{
    PostMachine post(60);
    post.Start();
    ASSERT_EQ(Post().flowNestingCount, 1u);
    std::optional<EFI_STATUS> returned;
    post.machine.Run([&] { returned = RunPostToBoot(); });
    EXPECT_TRUE(post.InSetup());
    // Setup is left without a reset, as its exit page's "Save and Exit" leaves it: the caller gets its status, and
    // only the first call goes on.
    post.machine.Run([] { Application()->quit = true; });
    post.Wait(200ms);
    EXPECT_EQ(returned, EFI_SUCCESS);
    EXPECT_EQ(Post().flowNestingCount, 1u);
}

}  // namespace

namespace {

class PostFlowSetupKey : public testing::TestWithParam<hosted::Key> {};

TEST_P(PostFlowSetupKey, DeleteOrF2DuringTheWaitOpenSetupInsteadOfBooting)
{
    PostMachine post(5);
    post.AddOption(1, load_option::Active, u"\\EFI\\one.efi");
    post.machine.Nvram().Write(u"BootOrder", Order({1}));
    post.Start();
    post.machine.Press(GetParam());
    post.Wait(200ms);
    EXPECT_TRUE(post.InSetup());
    EXPECT_FALSE(post.machine.HandedOverTo());
}

INSTANTIATE_TEST_SUITE_P(Keys, PostFlowSetupKey, testing::Values(hosted::keys::Delete, hosted::keys::F2));

}  // namespace

namespace {

std::vector<u8> ShiftF3KeyFor(u16 option, u32 crc)
{
    constexpr u32 OneKeyWithShift = (1u << 30) | (1u << 8);
    constexpr u16 ScanF3 = 0x0D;
    std::vector<u8> key = U32(OneKeyWithShift);
    for (const auto& part : {U32(crc), U16(option), U16(ScanF3), U16(0)})
        key.insert(key.end(), part.begin(), part.end());
    return key;
}

// CRC-32 as the UEFI standard computes it for Key####.
u32 Crc32Of(const std::vector<u8>& bytes)
{
    u32 crc = 0xFFFFFFFF;
    for (const u8 byte : bytes) {
        crc ^= byte;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320 & (0 - (crc & 1)));
    }
    return ~crc;
}

TEST(PostFlow, AKeyOptionBootsItsOptionUnlessItsOptionChangedSince)
{
    for (const bool stale : {false, true}) {
        SCOPED_TRACE(stale ? "stale" : "current");
        PostMachine post(3);
        post.AddOption(1, load_option::Active, u"\\EFI\\one.efi");
        post.AddOption(2, load_option::Active, u"\\EFI\\two.efi");
        post.machine.Nvram().Write(u"BootOrder", Order({1, 2}));
        const u32 crc = Crc32Of(*post.machine.Nvram().Read(u"Boot0002"));
        post.machine.Nvram().Write(u"Key0001", ShiftF3KeyFor(2, stale ? crc ^ 1 : crc));
        post.Start();
        post.machine.Press(hosted::keys::Shift(hosted::keys::F3));
        post.Wait(100ms);
        if (!stale) {
            EXPECT_EQ(post.BootedFile(), u"\\EFI\\two.efi");
            continue;
        }
        EXPECT_FALSE(post.machine.HandedOverTo());
        post.Wait(3s);
        EXPECT_EQ(post.BootedFile(), u"\\EFI\\one.efi");
    }
}

}  // namespace

namespace {

TEST(PostFlow, AKeyOptionAsksForThePasswordBeforeItBoots)
{
    PostMachine post(3);
    post.AddOption(1, load_option::Active, u"\\EFI\\one.efi");
    post.AddOption(2, load_option::Active, u"\\EFI\\two.efi");
    post.machine.Nvram().Write(u"BootOrder", Order({1, 2}));
    post.machine.Nvram().Write(u"Key0001", ShiftF3KeyFor(2, Crc32Of(*post.machine.Nvram().Read(u"Boot0002"))));
    // A user password, asked for at every boot.
    std::vector<u8> passwords(65, 0);
    passwords[0] = 'x';
    post.machine.Nvram().Write(u"TvxPassword", "C811FA38-42C8-4579-A9BB-60E94EDDFB34"_guid,
                               VariableAttributes::StoredForFirmware, passwords);
    std::vector<u8> setup(sizeof(SetupVariable), 0);
    setup[offsetof(SetupVariable, passwordPolicy)] = 2;
    post.machine.Nvram().Write(u"Setup", SetupVariableGuid, VariableAttributes::StoredForAll, setup);
    post.Start();
    post.machine.Press(hosted::keys::Shift(hosted::keys::F3));
    post.Wait(10s);
    EXPECT_FALSE(post.machine.HandedOverTo());
}

}  // namespace

namespace {

TEST(PostFlow, AFlowThatRetriesSaysThatNothingBootsAndWaitsForAKey)
{
    PostMachine post;
    post.machine.Nvram().Write(u"BootFlow", Nv::BootFlowGuid, VariableAttributes::StoredForFirmware, U32(5));
    post.Start();
    EXPECT_TRUE(post.machine.Text().Shows(u"No option to boot to."));
    EXPECT_FALSE(post.InSetup());
    // The boot menu's key asks for nothing here, and leaves the keys for setup free.
    post.machine.Press(hosted::keys::F11);
    EXPECT_FALSE(post.InSetup());
    post.machine.Press(hosted::keys::Delete);
    EXPECT_TRUE(post.InSetup());
}

}  // namespace

namespace {

TEST(PostFlow, TheOperatingSystemsRequestForTheFirmwareUserInterfaceOpensSetupOnce)
{
    PostMachine post;
    post.AddOption(1, load_option::Active, u"\\EFI\\one.efi");
    post.machine.Nvram().Write(u"BootOrder", Order({1}));
    post.machine.Nvram().Write(u"OsIndications", std::vector<u8>{1, 0, 0, 0, 0, 0, 0, 0});
    post.Start();
    EXPECT_TRUE(post.InSetup());
    EXPECT_FALSE(post.machine.HandedOverTo());
    EXPECT_EQ(post.machine.Nvram().Read(u"OsIndications"), std::vector<u8>(8, 0));
}

}  // namespace

namespace {

TEST(PostFlow, TheNextBootFollowsTheOrderAsItWasLastSaved)
{
    PostMachine post;
    post.AddOption(1, load_option::Active, u"\\EFI\\one.efi");
    post.AddOption(2, load_option::Active, u"\\EFI\\two.efi");
    post.machine.Nvram().Write(u"BootOrder", Order({1, 2}));
    post.Start();
    EXPECT_EQ(post.BootedFile(), u"\\EFI\\one.efi");
    post.machine.Nvram().Write(u"BootOrder", Order({2, 1}));
    post.Start();
    EXPECT_EQ(post.BootedFile(), u"\\EFI\\two.efi");
}

}  // namespace

namespace {

TEST(BootMenu, HiddenOptionsHaveNoRowButKeepTheIndexesOfTheRowsBehindThem)
{
    PostMachine post(60);
    post.disk.Write(u"\\EFI\\three.efi", Loader);
    post.AddOption(1, load_option::Active, u"\\EFI\\one.efi");
    post.AddOption(2, load_option::Active | load_option::Hidden, u"\\EFI\\two.efi");
    post.AddOption(3, load_option::Active, u"\\EFI\\three.efi");
    post.machine.Nvram().Write(u"BootOrder", Order({1, 2, 3}));
    post.Start();
    post.machine.Run([] { RunBootMenu(); });
    EXPECT_EQ(Post().state.load(), PostState::BootMenu);
    const std::vector<std::optional<String>>& names = BootMenu().names;
    ASSERT_EQ(names.size(), 3u);
    EXPECT_TRUE(names[0]);
    EXPECT_FALSE(names[1]);
    EXPECT_TRUE(names[2]);

    // The choice of the third row boots the third option, and says that the menu chose it.
    BootMenu().selection = 2;
#if __has_feature(address_sanitizer)
    const __lsan::ScopedDisabler abandoned;
#endif
    post.machine.Run([] { BootPopupMenuChoice(); });
    EXPECT_EQ(post.BootedFile(), u"\\EFI\\three.efi");
    EXPECT_EQ(post.machine.Nvram().Read(u"BbsPopupCalled", "B540A530-6978-4DA7-91CB-7207D764D262"_guid),
              U32(0x55AA55AA));
}

TEST(BootMenu, AChoiceOfSetupBootsNothing)
{
    PostMachine post(60);
    post.AddOption(1, load_option::Active, u"\\EFI\\one.efi");
    post.machine.Nvram().Write(u"BootOrder", Order({1}));
    post.Start();
    BootMenu().selection = 0;
    Post().setupRequested = true;
    EFI_STATUS status = EFI_NOT_STARTED;
    post.machine.Run([&] { status = BootPopupMenuChoice(); });
    EXPECT_EQ(status, EFI_SUCCESS);
    EXPECT_FALSE(post.machine.HandedOverTo());
}

}  // namespace

namespace {

TEST(PostFlow, TheHandOffFlowRefusesWhileAPasswordIsSetAndNobodyHasLoggedIn)
{
    PostMachine post;
    post.AddOption(1, load_option::Active, u"\\EFI\\one.efi");
    post.machine.Nvram().Write(u"BootFlow", Nv::BootFlowGuid, VariableAttributes::StoredForFirmware, U32(7));
    std::vector<u8> passwords(65, 0);
    passwords[32] = 'x';
    post.machine.Nvram().Write(u"TvxPassword", "C811FA38-42C8-4579-A9BB-60E94EDDFB34"_guid,
                               VariableAttributes::StoredForFirmware, passwords);
    post.Start();
    EXPECT_TRUE(post.FlowReturned("EFI_UNSUPPORTED"));
    EXPECT_FALSE(post.machine.HandedOverTo());
    EXPECT_EQ(Post().flowNestingCount, 0u);
}

}  // namespace

namespace {

TEST(BootMenu, F11ShowsTheMenuAndEnterBootsTheChoice)
{
    PostMachine post(5);
    post.AddOption(1, load_option::Active, u"\\EFI\\one.efi");
    post.AddOption(2, load_option::Active, u"\\EFI\\two.efi");
    post.machine.Nvram().Write(u"BootOrder", Order({1, 2}));
    post.Start();
    post.machine.Press(hosted::keys::F11);
    post.Wait(200ms);
    EXPECT_EQ(Post().state.load(), PostState::BootMenu);
    // The board's menu is the graphical one, whose texts the font service does not draw: its rows are the entries.
    ASSERT_EQ(BootMenu().names.size(), 2u);
    EXPECT_TRUE(BootMenu().names[1]);
    EXPECT_FALSE(post.machine.HandedOverTo());
#if __has_feature(address_sanitizer)
    const __lsan::ScopedDisabler abandoned;
#endif
    post.machine.Press({hosted::keys::Down, hosted::keys::Enter});
    EXPECT_EQ(post.BootedFile(), u"\\EFI\\two.efi");
}

}  // namespace
