/*
 * Drives the action object on a test machine whose clock, key queue and wheel the tests control,
 * and checks the key and pointer mapping functions against tables. GetAction fills one record with
 * a key, tick or pointer action, and a pending action stays there until ClearAction. Status and
 * record have to be read together: EFI_UNSUPPORTED comes back both when an application's handler
 * has taken the key and when there is nothing to report. PointerActions adds a mouse with a wheel
 * and skips ticks, so that its tests see pointer actions alone.
 */
#include <gtest/gtest.h>

#include "board/services/MousePointer.h"
#include "core/support/KeyMapping.h"
#include "core/support/Protocols.h"
#include "render/Pointer.h"
#include "tests/firmware/Pointers.h"
#include "tests/ui/ScreenFixtures.h"
#include "uefi/SimplePointer.h"
#include "ui/ActionObject.h"
#include "ui/ApplicationObject.h"
#include "ui/FrameObject.h"
#include "ui/KeyInput.h"

namespace {

using namespace hosted::keys;
using fixtures::KeyOf;

class ActionObjectTest : public fixtures::ScreenTest {};

TEST_F(ActionObjectTest, TwoQuietSecondsAreTwentyTicks)
{
    auto action = NewAction();
    const auto start = machine_.Clock().Now();
    u32 ticks = 0;
    // Time is the machine's, and the body has no Advance, so the loop ends only if the clock moves
    // by itself or inside GetAction.
    while (machine_.Clock().Now() - start < std::chrono::seconds(2)) {
        if (Succeeded(action->GetAction())) {
            ASSERT_EQ(action->kind, ActionKind::Ticks);
            // One action can carry several ticks, so the counts are summed, not the actions.
            // Without the clear below, the pending action would be counted again.
            ticks += action->ticks;
            action->ClearAction();
        }
    }
    // Twenty ticks in two seconds is one per 100 ms. One tick either way is allowed for where the
    // window starts and ends within a period.
    EXPECT_GE(ticks, 19u);
    EXPECT_LE(ticks, 21u);
}

TEST_F(ActionObjectTest, AKeyStaysPendingUntilItIsCleared)
{
    auto action = NewAction();
    machine_.Press(Down);
    ASSERT_EQ(action->GetAction(), EFI_SUCCESS);
    ASSERT_TRUE(action->IsKey());
    EXPECT_EQ(action->Code(), ActionCode::Down);

    machine_.Advance(std::chrono::milliseconds(500));  // Ticks count meanwhile, and wait their turn.
    EXPECT_EQ(action->GetAction(), EFI_SUCCESS);
    EXPECT_TRUE(action->IsKey());

    action->ClearAction();
    ASSERT_EQ(action->GetAction(), EFI_SUCCESS);
    EXPECT_TRUE(action->IsTicks());
    // The 500 ms above make five ticks of 100 ms, delivered together in one action once the key is
    // cleared. It is a lower bound because the calls themselves may let more time pass.
    EXPECT_GE(action->ticks, 5u);
}

TEST_F(ActionObjectTest, TheKeysQueuedBehindTheFirstAreDropped)
{
    // Three keys are queued, yet the second read finds none: the read that returns Up also
    // discards Down and Enter.
    machine_.Press({Up, Down, Enter});
    KeyData key{};
    ASSERT_EQ(ReadKeyWithTimeout(key), EFI_SUCCESS);
    EXPECT_EQ(key.scanCode, ScanCode::Up);
    EXPECT_EQ(ReadKeyWithTimeout(key), EFI_NOT_READY);
}

TEST_F(ActionObjectTest, WithoutAnApplicationF12StaysInTheRecordForTheCallerToCapture)
{
    auto action = NewAction();
    machine_.Press(F12);
    EXPECT_EQ(action->GetAction(), EFI_INVALID_PARAMETER);
    // No action is reported, but the key field keeps its scan code. A caller that wants F12 must
    // therefore look at the key itself, because IsKey would not reveal it.
    EXPECT_EQ(action->kind, ActionKind::None);
    EXPECT_EQ(action->key.scanCode, ScanCode::F12);
}

TEST_F(ActionObjectTest, F12GoesToTheApplicationsKeysFromAnyLoop)
{
    // The handler's lambda captures nothing, and a static local can be used without a capture. It
    // is initialised only once per process, so the assignment below resets it when the test is
    // repeated.
    static int captures = 0;
    captures = 0;
    const HotkeyRow keys[] = {{.scanCode = ScanCode::F12,
                               .character = 0,
                               .shiftPattern = 0,
                               .handler = [](ApplicationObject&, HotkeyObject&) { ++captures; },
                               .flag = 0}};
    const fixtures::PageList pages({fixtures::PageRecord(0, 0, false)});
    ApplicationObject application;
    ASSERT_EQ(application.Initialize(pages.Lists(), keys), EFI_SUCCESS);

    // This is not the application's own action object, so the handler has to be found through the
    // current application.
    auto dialogAction = NewAction();  // A dialog's own loop.
    machine_.Press(F12);
    EXPECT_EQ(dialogAction->GetAction(), EFI_UNSUPPORTED);
    EXPECT_EQ(dialogAction->kind, ActionKind::None);
    EXPECT_EQ(captures, 1);
}

TEST_F(ActionObjectTest, WithoutAPointerServiceThereIsNoPointerAction)
{
    auto action = NewAction();
    EXPECT_EQ(action->GetAction(), EFI_UNSUPPORTED);
    EXPECT_EQ(action->kind, ActionKind::None);
}

struct KeyMapCase {
    KeyData key;
    ActionCode code;
};

TEST(KeyMapping, MapsTheEngineKeysAndAnyLetterOrDigit)
{
    // In the UEFI shift state the top bit marks the state as valid, 1 and 2 are the right and left
    // Shift, and 4 is the right Ctrl. Rows for a single character win over the general ones: k
    // scrolls the help, while K is just a letter.
    const KeyMapCase cases[] = {
        {KeyOf(ScanCode::Null, u'\r'), ActionCode::Enter},
        {KeyOf(ScanCode::Null, u'\t'), ActionCode::Tab},
        {KeyOf(ScanCode::Null, u'\t', 0x80000001), ActionCode::BackTab},
        {KeyOf(ScanCode::Null, u'\t', 0x80000002), ActionCode::BackTab},
        {KeyOf(ScanCode::Null, u'=', 0), ActionCode::Increase},
        {KeyOf(ScanCode::Null, u'+', 0), ActionCode::Increase},
        {KeyOf(ScanCode::Null, u'k'), ActionCode::ScrollHelpUp},
        {KeyOf(ScanCode::Null, u'K'), ActionCode::Letter},
        {KeyOf(ScanCode::Null, u'7'), ActionCode::Digit},
        {KeyOf(ScanCode::Null, u'.'), ActionCode::None},
        {KeyOf(ScanCode::Delete), ActionCode::Delete},
        {KeyOf(ScanCode::Escape), ActionCode::Escape},
        {KeyOf(ScanCode::Down, 0, 0x80000004), ActionCode::None},  // Ctrl+Down is no key of the table.
        {KeyOf(ScanCode::F10), ActionCode::None},
    };
    // All rows fail on the same source line, so the scan code and character are printed to tell
    // which one it was.
    for (const KeyMapCase& c : cases)
        EXPECT_EQ(DefaultMapKeyToAction(c.key), c.code) << u32(c.key.scanCode) << " " << u32(c.key.character);
}

TEST(KeyMapping, MapsPointerEventsBeforeMovesAndMovesBeforeTheWheel)
{
    struct Case {
        PointerEvent event;
        u32 moved;
        ActionCode code;
    };
    // Rows with both an event and a move show the precedence: a click with moved = 1 is still a
    // Click, but WheelUp with moved = 1 becomes PointerMoved and gives WheelUp only with moved =
    // 0.
    const Case cases[] = {
        {PointerEvent::RightClick, 1, ActionCode::Escape},
        {PointerEvent::Click, 1, ActionCode::Click},
        {PointerEvent::DoubleClick, 0, ActionCode::Enter},
        {PointerEvent::Dragging, 1, ActionCode::ButtonHeld},
        {PointerEvent::Released, 0, ActionCode::ButtonReleased},
        {PointerEvent::WheelUp, 1, ActionCode::PointerMoved},
        {PointerEvent::WheelUp, 0, ActionCode::WheelUp},
        {PointerEvent::WheelDown, 0, ActionCode::WheelDown},
        {PointerEvent::None, 0, ActionCode::None},
    };
    for (const Case& c : cases) {
        const PointerState pointer{.moved = c.moved, .event = c.event};
        EXPECT_EQ(DefaultMapPointerToAction(pointer), c.code) << u32(c.event);
    }
}

using hosted::WheelMouse;

class PointerActions : public fixtures::ScreenTest {
protected:
    PointerActions() : ScreenTest({.mouse = true})
    {
        // A constructor cannot use the ASSERT macros, which return from the function, so failures
        // here are recorded and the test goes on.
        EXPECT_TRUE(InstallProtocol(wheel_.protocol));
        EXPECT_EQ(InstallMousePointer(), EFI_SUCCESS);
        ResetFrameLayout();
    }
    // Runs before wheel_ and the base fixture are destroyed, so the pointer is stopped while both
    // still exist.
    ~PointerActions() override { StopPointer(); }

    // The next pointer action, ticks passed over.
    EFI_STATUS Next(ActionObject& action)
    {
        // Clears first, since a pending action would be returned again. Whatever is not a tick
        // ends the search, failures included, so EFI_UNSUPPORTED means that nothing happened, and
        // EFI_TIMEOUT that ten turns gave only ticks.
        for (int turn = 0; turn < 10; ++turn) {
            action.ClearAction();
            const EFI_STATUS status = action.GetAction();
            if (!action.IsTicks())
                return status;
        }
        return EFI_TIMEOUT;
    }

    WheelMouse wheel_;
};

TEST_F(PointerActions, TheRestartedPointerIsLinkedToTheScreen)
{
    EXPECT_TRUE(Graphics()->pointerLink.Filled());
}

TEST_F(PointerActions, TheWheelGivesTheStepsTurnedSinceTheLastLook)
{
    auto action = NewAction();
    WheelMouse::turned = 2;
    machine_.Advance(std::chrono::milliseconds(30));
    ASSERT_EQ(Next(*action), EFI_SUCCESS);
    ASSERT_TRUE(action->IsPointer());
    EXPECT_EQ(i32(action->pointer.wheel), 2);

    // The wheel stays where it was: no action.
    EXPECT_EQ(Next(*action), EFI_UNSUPPORTED);

    // The result is -3 and not -5, so the count is of steps since the last look, not the distance
    // from the earlier 2. A negative count maps to WheelDown.
    WheelMouse::turned = -3;
    machine_.Advance(std::chrono::milliseconds(30));
    ASSERT_EQ(Next(*action), EFI_SUCCESS);
    EXPECT_EQ(i32(action->pointer.wheel), -3);
    EXPECT_EQ(action->Code(), ActionCode::WheelDown);
}

}  // namespace
