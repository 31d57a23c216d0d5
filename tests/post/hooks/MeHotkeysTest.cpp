#include <gtest/gtest.h>

#include "board/services/ManagementEngine.h"
#include "core/support/Event.h"
#include "core/support/Nvram.h"
#include "core/support/Protocols.h"
#include "platform/ConsoleScreenMode.h"
#include "post/hooks/MeHotkeys.h"
#include "tests/firmware/Machine.h"
#include "tests/post/hooks/HookFixtures.h"

using namespace std::chrono_literals;

namespace {

using namespace hosted::keys;

constexpr Guid MeSetupGuid = "5432122D-D034-49D2-A6DE-65A829EB4C74"_guid;
constexpr Guid BootManagerGuid = "B4909CF3-7B93-4751-9BD8-5BA8220B9BB2"_guid;

usize Occurrences(const std::u16string& text, std::u16string_view what)
{
    usize count = 0;
    for (usize at = text.find(what); at != std::u16string::npos; at = text.find(what, at + 1))
        ++count;
    return count;
}

hosted::Key WithState(ScanCode scan, char16_t character, KeyShiftState state)
{
    return {scan, character, state};
}

TEST(MeHotkeys, CtrlPEntersTheBiosExtensionOnceWhicheverControlKeyIsHeld)
{
    BootableMachine board(5);
    board.Boot();
    board.ShowPostMessages();
    EXPECT_TRUE(board.machine.Shows(u"Press <CTRL + P> to Enter MEBX setup menu"));
    board.Press(WithState(ScanCode::Null, u'p', KeyShiftState::RightControl));
    EXPECT_EQ(BoardMeRequests().requests & me_request::BiosExtension, me_request::BiosExtension);
    board.Press(WithState(ScanCode::Null, u'P', KeyShiftState::LeftControl | KeyShiftState::RightControl));
    EXPECT_EQ(Occurrences(board.machine.Text().Transcript(), u"Entering MEBX setup menu ......"), 1u);
    EXPECT_FALSE(board.Booted());
    board.Advance(6s);
    EXPECT_TRUE(board.Booted());
}

TEST(MeHotkeys, AnEngineWhoseSettingsDoNotOfferTheKeyGetsNoPrompt)
{
    BootableMachine board(5);
    std::vector<u8> meSetup(4327);
    meSetup[1678] = 3;
    board.machine.Nvram().Write(u"MeSetup", MeSetupGuid, VariableAttributes::StoredForAll, meSetup);
    board.Boot();
    EXPECT_FALSE(board.machine.Shows(u"Press <CTRL + P>"));
    board.Press(WithState(ScanCode::Null, u'p', KeyShiftState::LeftControl));
    EXPECT_EQ(BoardMeRequests().requests, 0u);
}

TEST(MeHotkeys, CtrlAltF1RequestsRemoteAssistanceWhereTheEngineOffersIt)
{
    BootableMachine board(5);
    std::vector<u8> hob(32);
    hob[28] = 1;
    board.machine.AddGuidHob(MeDataHobGuid, hob);
    board.Boot();
    board.ShowPostMessages();
    EXPECT_TRUE(board.machine.Shows(u"Press <CTRL + ALT + F1> Remote Assistance"));
    board.Press(WithState(ScanCode::F1, 0, KeyShiftState::LeftControl | KeyShiftState::RightAlt));
    EXPECT_EQ(BoardMeRequests().requests & me_request::RemoteAssistance, me_request::RemoteAssistance);
    EXPECT_TRUE(board.machine.Shows(u"Requesting CIRA ......"));
}

TEST(MeHotkeys, TheKeysGoBeforeTheFirstScreenAndTheEngineRequestsArePassedOn)
{
    BootableMachine board(5);
    BoardManagementEngine().setupWanted = true;
    BoardManagementEngine().preBootActionWanted = true;
    board.Boot();
    EXPECT_TRUE(board.InSetup());
    board.Press(WithState(ScanCode::Null, u'p', KeyShiftState::LeftControl));
    EXPECT_EQ(BoardMeRequests().requests, 0u);
    board.machine.Run([] {
        EXPECT_TRUE(LocateInterface(PostStageMarkerProtocolGuid).has_value());
        RunMePreBootAction();
        MarkBootManagerForMe();
    });
    EXPECT_EQ(board.machine.Nvram().Read(u"BootManager", BootManagerGuid), (std::vector<u8>{0xFF, 0xFF}));
    EXPECT_EQ(BoardManagementEngine().preBootActionsRun, 1u);
}

}  // namespace

namespace {

ScreenMode ConsoleMode(Machine& machine)
{
    ScreenMode mode = ScreenMode::Text;
    machine.Run([&] {
        auto* screen = LocateProtocol<ConsoleScreenModeProtocol>().value();
        screen->GetMode(screen, &mode, nullptr, nullptr);
    });
    return mode;
}

TEST(MeHotkeys, TheBiosExtensionGetsTheTextConsoleUntilItSaysItIsDone)
{
    BootableMachine board(5);
    board.Boot();
    ASSERT_EQ(ConsoleMode(board.machine), ScreenMode::Graphics);  // The logo.
    board.Press(WithState(ScanCode::Null, u'p', KeyShiftState::LeftControl));
    EXPECT_EQ(ConsoleMode(board.machine), ScreenMode::Text);
    board.machine.Run([] { SignalEventGroup(MeBiosExtensionDoneGroup); });
    EXPECT_EQ(ConsoleMode(board.machine), ScreenMode::Graphics);
}

}  // namespace
