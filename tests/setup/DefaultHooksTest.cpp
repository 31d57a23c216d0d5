#include <deque>
#include <gtest/gtest.h>

#include "core/setup/DefaultHooks.h"
#include "core/support/Event.h"
#include "core/support/Firmware.h"
#include "core/support/PostState.h"
#include "core/support/Protocols.h"
#include "platform/MousePointer.h"
#include "post/KeyOptions.h"
#include "post/TextShadowScreen.h"
#include "tests/firmware/Machine.h"

namespace {

constexpr Guid BootFlowGuid = "EF152FB4-7B2F-427D-BDB4-7E0A05826E64"_guid;
constexpr u32 ShiftValid = 0x80000000;
constexpr u32 LeftControl = 0x8;

KeyData Key(ScanCode scan, char16_t character = 0, u32 shift = 0, RawKeyCode raw = RawKeyCode::None)
{
    KeyData key{};
    key.scanCode = scan;
    key.character = character;
    key.shiftState = static_cast<KeyShiftState>(shift);
    key.rawCode = raw;
    return key;
}

// The board's key input service, fed by the test.
class QueuedKeys {
public:
    QueuedKeys()
    {
        protocol_.ReadKey = ReadKey;
        EXPECT_TRUE(InstallProtocol(protocol_, SystemTable().consoleInHandle));
    }
    ~QueuedKeys()
    {
        UninstallProtocol(SystemTable().consoleInHandle, protocol_);
        keys_.clear();
    }
    void Queue(std::initializer_list<KeyData> keys) { keys_.insert(keys_.end(), keys); }
    usize Left() const { return keys_.size(); }

private:
    static EFI_STATUS EFIAPI ReadKey(KeyCodeInputProtocol*, KeyData* key)
    {
        if (keys_.empty())
            return EFI_NOT_READY;
        *key = keys_.front();
        keys_.pop_front();
        return EFI_SUCCESS;
    }

    static inline std::deque<KeyData> keys_;
    KeyCodeInputProtocol protocol_{};
};

struct PostHotkeys : testing::Test {
    Machine machine;
    std::unique_ptr<QueuedKeys> keys;

    PostHotkeys()
    {
        machine.Attach();
        std::construct_at(&Post());
        keys = std::make_unique<QueuedKeys>();
    }
    ~PostHotkeys() override
    {
        keys.reset();
        KeyOptionHotkeys().clear();
        std::construct_at(&Post());
    }
};

TEST_F(PostHotkeys, DeleteOrF2RequestSetupWithoutAModifierUnlessTheKeyboardSaysDelete)
{
    const struct {
        KeyData key;
        bool requested;
    } cases[] = {
        {Key(ScanCode::Delete), true},
        {Key(ScanCode::F2), true},
        {Key(ScanCode::F2, 0, ShiftValid), true},  // The valid bit alone is no modifier.
        {Key(ScanCode::Delete, 0, ShiftValid | LeftControl), false},
        {Key(ScanCode::Null, 0, ShiftValid | LeftControl, RawKeyCode::Delete), true},
        {Key(ScanCode::F3), false},
    };
    for (const auto& c : cases) {
        std::construct_at(&Post());
        keys->Queue({c.key});
        DefaultCheckPostHotkeys();
        EXPECT_EQ(Post().setupRequested.load(), c.requested) << static_cast<int>(c.key.scanCode);
    }
    // The progress code goes out once for each request.
    const usize reported = std::ranges::count_if(
        machine.StatusCodes(), [](const hosted::ReportedStatusCode& code) { return code.value == 0x00008101u; });
    EXPECT_EQ(reported, 4);
}

TEST_F(PostHotkeys, OnlyTheFirstOfKeysQueuedTogetherIsActedOn)
{
    keys->Queue({Key(ScanCode::F2), Key(ScanCode::F11), Key(ScanCode::Null, u'\r')});
    DefaultCheckPostHotkeys();
    EXPECT_TRUE(Post().setupRequested);
    EXPECT_EQ(Post().requestedBootFlow, BootFlow::Normal);
    EXPECT_EQ(keys->Left(), 0u);

    // Once a request stands the poll reads nothing more.
    keys->Queue({Key(ScanCode::F11)});
    DefaultCheckPostHotkeys();
    EXPECT_EQ(keys->Left(), 1u);
}

TEST_F(PostHotkeys, F11AsksForTheBootMenuAndSaysSoOnce)
{
    ASSERT_EQ(CreateShadowScreens(), EFI_SUCCESS);
    ResetPostMessageArea();
    keys->Queue({Key(ScanCode::F11)});
    DefaultCheckPostHotkeys();
    EXPECT_EQ(Post().requestedBootFlow, BootFlow::BootMenu);
    EXPECT_EQ(ShadowScreen().messages.cursorRow, 1u);

    std::construct_at(&Post());
    keys->Queue({Key(ScanCode::F11)});
    DefaultCheckPostHotkeys();
    EXPECT_EQ(Post().requestedBootFlow, BootFlow::BootMenu);
    EXPECT_EQ(ShadowScreen().messages.cursorRow, 1u);
    ShadowScreen().drawn.reset();
    ShadowScreen().onScreen.reset();
}

TEST_F(PostHotkeys, ABootOptionHotkeyBootsTheOptionOfTheFirstEntryThatMatches)
{
    constexpr u16 F3 = 0x0D;
    KeyOptionHotkeys() = {
        {.scanCode = F3, .character = 0, .shiftState = ShiftValid | 0x1 | 0x2, .bootOption = 1},
        {.scanCode = F3, .character = 0, .shiftState = ShiftValid | 0x4 | 0x8, .bootOption = 2},
        {.scanCode = F3, .character = 0, .shiftState = ShiftValid | 0x10 | 0x20, .bootOption = 3},
    };
    keys->Queue({Key(ScanCode::F3, 0, ShiftValid | 0x20)});  // Left Alt.
    DefaultCheckPostHotkeys();
    EXPECT_EQ(Post().requestedBootFlow, BootFlow::HotkeyBoot);
    EXPECT_EQ(Post().hotkeyOption, 3u);
}

TEST(BootToFirmwareUi, APendingRequestBecomesTheFirmwareUiFlowAndOnlyItsBitIsCleared)
{
    Machine machine;
    constexpr u8 OtherRequests = 0x50;
    const std::vector<u8> indications{0x01 | OtherRequests, 0, 0, 0, 0, 0, 0, 0};
    machine.Nvram().Write(u"OsIndications", GlobalVariableGuid, VariableAttributes::StoredForAll, indications);
    machine.Boot();
    EXPECT_EQ(machine.Nvram().Read(u"OsIndications"), (std::vector<u8>{OtherRequests, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(machine.Nvram().Read(u"BootFlow", BootFlowGuid), (std::vector<u8>{4, 0, 0, 0}));
}

TEST(BootToFirmwareUi, WithoutTheSupportDeclaredTheRequestIsLeftAlone)
{
    Machine machine;
    machine.Attach();  // Without the board, the firmware keeps "OsIndicationsSupported" to itself.
    const std::vector<u8> indications{0x01, 0, 0, 0, 0, 0, 0, 0};
    machine.Nvram().Write(u"OsIndications", GlobalVariableGuid, VariableAttributes::StoredForAll, indications);
    EXPECT_EQ(DefaultBootToFirmwareUi(), EFI_WRITE_PROTECTED);
    EXPECT_EQ(machine.Nvram().Read(u"OsIndications"), indications);
    EXPECT_FALSE(machine.Nvram().Read(u"BootFlow", BootFlowGuid));
}

}  // namespace

namespace {

TEST(EnterSetup, TheTopTabListIsFilledOnceWhateverTheNumberOfEntries)
{
    Machine machine;
    const std::vector<u8> firmwareUi{4, 0, 0, 0};
    machine.Nvram().Write(u"BootFlow", BootFlowGuid, VariableAttributes::BootServiceAccess, firmwareUi);
    machine.Boot();
    machine.Run([] {
        DefaultEnterSetup();
        DefaultEnterSetup();
    });
    // No group serves flow 4: the board's eight tabs, once.
    const std::span<const PageTableRow> tabs = TopTabList();
    ASSERT_EQ(tabs.size(), 8u);
    EXPECT_EQ(tabs.front().formId, 0x29B3);
    EXPECT_EQ(tabs.back().formId, 0x29CF);
}

// A pointer service that reports one event.
class ReportingPointer {
public:
    explicit ReportingPointer(PointerEvent event)
    {
        event_ = event;
        protocol_.Poll = &Poll;
        protocol_.GetEvent = &GetEvent;
        const Result<EfiHandle> installed = InstallProtocol(protocol_);
        EXPECT_TRUE(installed);
        handle_ = installed.value_or(nullptr);
    }
    ~ReportingPointer() { UninstallProtocol(handle_, protocol_); }

private:
    static EFI_STATUS EFIAPI Poll(MousePointerProtocol*, usize, usize) { return EFI_SUCCESS; }
    static EFI_STATUS EFIAPI GetEvent(MousePointerProtocol*, PointerEvent* reported)
    {
        *reported = event_;
        return EFI_SUCCESS;
    }

    static inline PointerEvent event_ = PointerEvent::None;
    MousePointerProtocol protocol_{};
    EfiHandle handle_ = nullptr;
};

TEST(PointerServiceHook, AClickOrABootUnderWayStopsThePostTimer)
{
    struct Case {
        PointerEvent event;
        PostState state;
        bool stopped;
    };
    constexpr Case Cases[] = {
        {PointerEvent::Click, PostState::WaitingForKeys, true},
        {PointerEvent::DoubleClick, PostState::WaitingForKeys, true},
        {PointerEvent::RightClick, PostState::WaitingForKeys, true},
        {PointerEvent::WheelUp, PostState::WaitingForKeys, false},
        {PointerEvent::None, PostState::WaitingForKeys, false},
        {PointerEvent::None, PostState::Booting, true},
    };
    for (const Case& row : Cases) {
        Machine machine;
        machine.Attach();
        std::construct_at(&Post());
        const ReportingPointer pointer(row.event);
        auto timer = StartTimerEvent(TimerType::Periodic, Milliseconds(1000));
        ASSERT_TRUE(timer);
        Post().postTimer = *std::move(timer);
        Post().state = row.state;
        DefaultPointerService();
        EXPECT_EQ(!Post().postTimer, row.stopped) << std::to_underlying(row.event);
        std::construct_at(&Post());
    }
}

}  // namespace
