/*
 * Checks the warnings that stop the boot until a key answers them: lost clock, loaded defaults,
 * failed boots and an opened case. The tests put tokens, flags or variables in place before the
 * boot that should react to them, then press keys or advance the simulated time. Afterwards they
 * look at the screen text, at the flags that an answer clears or sets, and at whether the board
 * booted or entered Setup.
 */
#include <gtest/gtest.h>

#include "SetupVariable.h"
#include "board/services/CmosTokens.h"
#include "board/services/PostFlags.h"
#include "core/support/PostState.h"
#include "core/support/Protocols.h"
#include "platform/CmosAccess.h"
#include "post/hooks/PostWarnings.h"
#include "tests/firmware/Machine.h"
#include "tests/post/hooks/HookFixtures.h"
#include "uefi/DiskInfo.h"

using namespace std::chrono_literals;

namespace {

using namespace hosted::keys;

// Changes one byte and keeps the rest of the variable. A stored Setup must exist, because value()
// throws without one.
void StoreSetupByte(Machine& machine, usize offset, u8 value)
{
    std::vector<u8> setup = machine.Nvram().Read(u"Setup", SetupVariableGuid).value();
    setup[offset] = value;
    machine.Nvram().Write(u"Setup", SetupVariableGuid, VariableAttributes::StoredForAll, setup);
}

TEST(PostWarnings, ALostClockIsShownBeforeLoadedDefaultsAndF1ClearsBothFlagsAndBootsOn)
{
    BootableMachine board;
    BoardCmosTokens().tokens.Set(cmos_token::ClockNotSet, 0xA5);
    BoardCmosTokens().tokens.Set(cmos_token::DefaultsLoaded, 0x5A);
    BoardCmosTokens().tokens.Set(cmos_token::DefaultsLoadedCompanion, 3);
    board.Boot();
    EXPECT_TRUE(board.machine.Shows(u"CMOS Date/Time Not Set"));
    // One warning is shown at a time, and the clock comes first even though both tokens are set.
    EXPECT_FALSE(board.machine.Shows(u"UEFI Defaults have been loaded"));
    EXPECT_TRUE(board.machine.Shows(u"Press F2 or DEL to Run Setup"));
    board.Press(Enter);  // Not an answer.
    EXPECT_EQ(BoardCmosTokens().tokens.Get(cmos_token::ClockNotSet, 0), 0xA5);
    EXPECT_FALSE(board.Booted());
    board.Press(F1);
    EXPECT_EQ(BoardCmosTokens().tokens.Get(cmos_token::ClockNotSet, 0xFF), 0);
    // F1 was pressed at the clock warning alone, yet the defaults tokens are cleared too, so the
    // second warning does not follow. The fallback 0xFF tells a token cleared to 0 from a missing
    // one.
    EXPECT_EQ(BoardCmosTokens().tokens.Get(cmos_token::DefaultsLoaded, 0xFF), 0);
    EXPECT_EQ(BoardCmosTokens().tokens.Get(cmos_token::DefaultsLoadedCompanion, 0xFF), 0);
    EXPECT_TRUE(board.Booted());
}

TEST(PostWarnings, TheHotkeyPollLeavesTheKeyThatAWarningWaitsFor)
{
    BootableMachine board;
    BoardCmosTokens().tokens.Set(cmos_token::ClockNotSet, 0xA5);
    board.Boot();
    ASSERT_TRUE(board.machine.Shows(u"CMOS Date/Time Not Set"));
    // The poll has to be alive while the warning waits; otherwise signalling it below would prove
    // nothing.
    ASSERT_TRUE(Post().hotkeyPoll);
    // F1 comes just as the half-second poll runs, before the warning's own wait has seen it.
    board.Abandoning([&] {
        board.machine.Run([&] {
            board.machine.CurrentBoot().keyboard.Press(
                {{ScanCode::F1, 0}, {KeyShiftState::Valid, KeyToggleState::None}});
            // Signalled by hand in the same run as the key press. If the poll took F1 from the
            // keyboard, the warning would never see it, the token would stay and the board would
            // not boot.
            Post().hotkeyPoll.Signal();
        });
    });
    EXPECT_EQ(BoardCmosTokens().tokens.Get(cmos_token::ClockNotSet, 0xFF), 0);
    EXPECT_TRUE(board.Booted());
}

TEST(PostWarnings, DeleteAtTheDefaultsWarningEntersSetup)
{
    BootableMachine board;
    BoardCmosTokens().tokens.Set(cmos_token::DefaultsLoaded, 0x5A);
    board.Boot();
    EXPECT_TRUE(board.machine.Shows(u"UEFI Defaults have been loaded"));
    board.Press(Delete);
    EXPECT_TRUE(board.InSetup());
    EXPECT_FALSE(board.Booted());
}

// A disk whose IDENTIFY data says 65536 sectors of 512 bytes.
struct AtaDisk {
    // Only the identify entry is filled, so the disk check may call no other function of this
    // protocol.
    EfiDiskInfoProtocol protocol{{}, nullptr, Identify, nullptr, nullptr};
    static EFI_STATUS EFIAPI Identify(EfiDiskInfoProtocol*, void* data, u32* size)
    {
        std::array<u16, 256> words{};
        // Words 60 and 61 are the low and high halves of the sector count: 1 << 16 | 0 = 65536
        // sectors, times 512 bytes is 33554432 bytes, or 32 MiB.
        words[60] = 0;
        words[61] = 1;
        // Copies 512 bytes whatever size came in, so the caller's buffer must hold a full IDENTIFY
        // block.
        std::memcpy(data, words.data(), sizeof(words));
        *size = sizeof(words);
        return EFI_SUCCESS;
    }
};

TEST(PostWarnings, ASystemWithA32MiBAtaDiskNeverWarnsOfTheClock)
{
    Machine machine;
    machine.Boot();
    AtaDisk disk;
    BoardCmosTokens().tokens.Set(cmos_token::ClockNotSet, 0xA5);
    machine.Run([&] {
        InstallInterface(EfiDiskInfoProtocol::Id, &disk.protocol).value();
        EXPECT_TRUE(HasAtaDisk32MiB());
        // Called directly, since the boot was over before the disk and the token were in place. It
        // has to return without waiting, as no key is pressed here.
        ShowPostWarnings();
    });
    EXPECT_FALSE(machine.Shows(u"CMOS Date/Time Not Set"));
    // The warning is suppressed, not answered: the token keeps its value.
    EXPECT_EQ(BoardCmosTokens().tokens.Get(cmos_token::ClockNotSet, 0), 0xA5);
}

TEST(PostWarnings, AFailedBootCountsDownTenSecondsAndBootsOn)
{
    BootableMachine board;
    BoardPostFlags().failedBoot = 1;
    BoardPostFlags().bootAttempted = 1;
    board.Boot();
    EXPECT_TRUE(board.machine.Shows(u"The system failed to boot several times before."));
    EXPECT_TRUE(board.machine.Shows(u"Or UEFI will continue to boot after 10 seconds."));
    // The 100 ms beyond the second keep the checks clear of the tick itself. The later steps add
    // up to 9.1 s, where 1 second is left, and 10.1 s, where the count has run out.
    board.Advance(1100ms);
    EXPECT_TRUE(board.machine.Shows(u"Or UEFI will continue to boot after 9 seconds."));
    // The line with 10 is one character longer than the line with 9, so a rewrite that did not
    // blank the rest would leave a second full stop.
    EXPECT_FALSE(board.machine.Shows(u"after 10 seconds"));
    EXPECT_FALSE(board.machine.Shows(u"seconds.."));  // Nothing of the longer line is left behind.
    board.Press(Enter);                               // Not an answer: the count goes on.
    board.Advance(8s);
    EXPECT_TRUE(board.machine.Shows(u"Or UEFI will continue to boot after 1 seconds."));
    EXPECT_FALSE(board.Booted());
    board.Advance(1s);
    EXPECT_TRUE(board.Booted());
    // The last line was rewritten from the one before it, just before the boot cleared the screen.
    EXPECT_NE(board.machine.Text().Transcript().find(u"now."), std::u16string::npos);
    // Running out of time boots on and does not count as a request for Setup.
    EXPECT_EQ(BoardPostFlags().enterSetup, 0);
}

TEST(PostWarnings, F2InTheFailedBootWarningAsksTheNextStepForSetup)
{
    BootableMachine board;
    // The retry flag brings up the warning as failedBoot does in the test above. F2 is pressed
    // after 2.1 s, in the middle of the count.
    BoardPostFlags().failedBootRetry = 1;
    BoardPostFlags().bootAttempted = 1;
    board.Boot();
    board.Advance(2100ms);
    board.Press(F2);
    EXPECT_EQ(BoardPostFlags().enterSetup, 1);
    EXPECT_TRUE(board.InSetup());
    EXPECT_FALSE(board.Booted());
}

TEST(PostWarnings, AnOpenedCaseIsShownOnlyWhileItsWarningIsOn)
{
    // A new board in each round keeps the first round's variables and screen out of the second.
    for (const u8 enabled : {0, 1}) {
        BootableMachine board;
        board.machine.Nvram().Write(u"CaseOpenStatus", SetupVariableGuid, VariableAttributes::StoredForAll,
                                    std::vector<u8>{1});
        board.Boot();
        // Stored between two boots: the checks below look at the second one, which starts with the
        // new setting. The case status is already stored in both rounds, so the setting alone
        // makes the difference.
        StoreSetupByte(board.machine, offsetof(SetupVariable, caseOpenWarning), enabled);
        board.Boot();
        EXPECT_EQ(board.machine.Shows(u"Warning! Case open detected!"), enabled == 1);
        EXPECT_EQ(board.Booted(), enabled == 0);
        if (enabled) {
            board.Press(F1);
            EXPECT_TRUE(board.Booted());
        }
    }
}

}  // namespace

namespace {

// A warning in the platform's language: the console's font draws it, with the glyphs that our string package adds
// for the scripts that the firmware's font lacks.
struct ConsoleLanguageCase {
    // Becomes part of the test's name, so it may hold only letters, digits and underscores.
    const char* name;
    const char* language;
    const char16_t* shown;
};

class PostWarningLanguages : public testing::TestWithParam<ConsoleLanguageCase> {};

TEST_P(PostWarningLanguages, TheWarningIsReadableOnTheConsole)
{
    const ConsoleLanguageCase& row = GetParam();
    BootableMachine board;
    // The variable holds ASCII with its terminating zero, so "ru-RU" is stored as 6 bytes. c_str()
    // would not bring the zero along, hence the explicit one.
    const std::string code = std::string(row.language) + '\0';
    board.machine.Nvram().Write(u"PlatformLang", std::vector<u8>(code.begin(), code.end()));
    BoardCmosTokens().tokens.Set(cmos_token::ClockNotSet, 0xA5);
    board.Boot();
    EXPECT_TRUE(board.machine.Shows(row.shown));
    board.Press(F1);
    EXPECT_TRUE(board.Booted());
}

INSTANTIATE_TEST_SUITE_P(
    Rows, PostWarningLanguages,
    testing::Values(ConsoleLanguageCase{"Russian", "ru-RU", u"Дата и время CMOS не установлены"},
                    ConsoleLanguageCase{"Japanese", "ja-JP", u"CMOS の日付/時刻が設定されていません"},
                    ConsoleLanguageCase{"German", "de-DE", u"CMOS-Datum/-Uhrzeit nicht eingestellt"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
