/*
 * Drives a frame through key, pointer and tick actions and checks which rows it shows, focuses and
 * draws. The tests on lists fill the frame with fixed-height rows that count their calls, hand it
 * one reusable action object, and then read its visible range and focus directly. A row normally
 * refuses an action, which leaves it to the frame's own navigation; a test changes the row's
 * answer to see the other path. Tests that click draw first, because drawing gives the rows and
 * the scroll bar their positions. The last test checks the control type registry without a frame.
 */
#include <fstream>
#include <gtest/gtest.h>

#include "core/forms/IfrQuestions.h"
#include "core/support/HiiStrings.h"
#include "core/support/Protocols.h"
#include "tests/ui/ScreenFixtures.h"
#include "ui/ControlTypeRegistry.h"
#include "ui/FrameObject.h"
#include "ui/widgets/ScrollBar.h"

namespace {

using fixtures::Row;

// The control list of the 1024 x 768 layout holds 14 rows of 40 pixels between its margins.
constexpr u32 RowsThatFit = 14;

// Holds a frame laid out as the control list, and the action that the tests refill for each input.
// The base class opens the graphics screen in its constructor, so the layout can already be read
// in this one.
class FrameTest : public fixtures::ScreenTest {
protected:
    FrameTest()
    {
        const FrameLayoutEntry& list = Graphics()->layout->frames[FindFrameIndexByType(FrameType::ControlList)];
        frame_.Initialize(list);
        action_ = NewAction();
    }
    // This body runs before the base destructor closes the graphics screen, so retired controls
    // are destroyed while the screen is still open.
    ~FrameTest() override { ReleaseRetiredControls(); }

    // Rows that take the focus, except those listed.
    void AddRows(u32 count, std::initializer_list<u32> unfocusable = {})
    {
        // Row 0 must be able to take the focus, because SetFocusTo(0) follows the loop; a list
        // such as {1, 2} leaves it focusable.
        for (u32 index = 0; index < count; ++index) {
            const bool focusable = std::find(unfocusable.begin(), unfocusable.end(), index) == unfocusable.end();
            ASSERT_EQ(frame_.AdoptControl(std::make_unique<Row>(40, focusable), nullptr), EFI_SUCCESS);
        }
        frame_.SetFocusTo(0);
        // The range is worked out from its first row: with 20 rows of 40 pixels it becomes 0 to
        // 13.
        frame_.ComputeVisibleRange(FrameObject::KnownEnd::First);
    }

    // Returns the frame's answer: EFI_SUCCESS when a row or the navigation used the key,
    // EFI_UNSUPPORTED when the focus had nowhere to go.
    EFI_STATUS Press(ScanCode key)
    {
        fixtures::SetKey(*action_, key);
        return frame_.HandleAction(*action_);
    }

    // The cast is unchecked, so this is only for frames filled by AddRows; FillPageControls
    // creates controls of other classes.
    Row& RowAt(u32 index) { return static_cast<Row&>(*frame_.Control(index)); }

    FrameObject frame_;
    std::unique_ptr<ActionObject> action_;
};

TEST_F(FrameTest, DownMovesTheFocusAndScrollsPastTheBottom)
{
    AddRows(20);
    EXPECT_EQ(frame_.first, 0u);
    EXPECT_EQ(frame_.last, RowsThatFit - 1);

    // Thirteen presses take the focus from row 0 to row 13, the last one in sight, so nothing
    // scrolls yet.
    for (u32 step = 1; step < RowsThatFit; ++step)
        ASSERT_EQ(Press(ScanCode::Down), EFI_SUCCESS);
    EXPECT_EQ(frame_.focused, RowsThatFit - 1);
    EXPECT_EQ(frame_.first, 0u);

    // The fourteenth press needs row 14, so the range moves by a single row, from 0..13 to 1..14.
    EXPECT_EQ(Press(ScanCode::Down), EFI_SUCCESS);
    EXPECT_EQ(frame_.focused, RowsThatFit);
    EXPECT_EQ(frame_.first, 1u);
    EXPECT_EQ(frame_.last, RowsThatFit);
    EXPECT_TRUE(RowAt(RowsThatFit).focus);
    EXPECT_FALSE(RowAt(RowsThatFit - 1).focus);
}

TEST_F(FrameTest, UpAndDownStopAtTheEndsOfTheList)
{
    AddRows(3, {2});
    // Nothing lies above row 0, so the key is reported as unused and the focus stays where it is.
    EXPECT_EQ(Press(ScanCode::Up), EFI_UNSUPPORTED);
    EXPECT_EQ(frame_.focused, 0u);
    EXPECT_EQ(Press(ScanCode::Down), EFI_SUCCESS);
    // The last row takes no focus: the move goes nowhere, and the focus stays.
    EXPECT_EQ(Press(ScanCode::Down), EFI_UNSUPPORTED);
    EXPECT_EQ(frame_.focused, 1u);
}

TEST_F(FrameTest, RowsThatRefuseTheFocusArePassedOver)
{
    // With rows 1 and 2 refusing, Down goes from 0 straight to 3, and Up from 3 straight back to
    // 0.
    AddRows(5, {1, 2});
    ASSERT_EQ(Press(ScanCode::Down), EFI_SUCCESS);
    EXPECT_EQ(frame_.focused, 3u);
    ASSERT_EQ(Press(ScanCode::Up), EFI_SUCCESS);
    EXPECT_EQ(frame_.focused, 0u);
}

TEST_F(FrameTest, PagesAndEndsOfALongList)
{
    AddRows(40);
    struct Step {
        ScanCode key;
        u32 first;
        u32 last;
        u32 focused;
    };
    // Each step starts where the one before it ended, so the order matters. The second PageDown
    // would reach rows 28 to 41, but the list ends at 39 and the range is held at 26 to 39. Paging
    // down focuses the last visible row, paging up the first: 26 - 14 = 12.
    const Step steps[] = {
        {ScanCode::PageDown, 14, 27, 27}, {ScanCode::PageDown, 26, 39, 39}, {ScanCode::PageUp, 12, 25, 12},
        {ScanCode::Home, 0, 13, 0},       {ScanCode::End, 26, 39, 39},
    };
    for (const Step& step : steps) {
        EXPECT_EQ(Press(step.key), EFI_SUCCESS) << u32(step.key);
        EXPECT_EQ(frame_.first, step.first) << u32(step.key);
        EXPECT_EQ(frame_.last, step.last) << u32(step.key);
        EXPECT_EQ(frame_.focused, step.focused) << u32(step.key);
    }
}

TEST_F(FrameTest, TheFocusedControlTakesAKeyBeforeTheNavigation)
{
    AddRows(3);
    // The focused row now claims the key, so the frame must not move the focus as well.
    RowAt(0).answer = EFI_SUCCESS;
    EXPECT_EQ(Press(ScanCode::Down), EFI_SUCCESS);
    EXPECT_EQ(RowAt(0).actions, 1);
    EXPECT_EQ(frame_.focused, 0u);
}

TEST_F(FrameTest, TicksReachEveryControl)
{
    AddRows(3);
    // Only row 2 claims the tick. The frame still returns success although the other two refuse,
    // and each row has been called once.
    RowAt(2).answer = EFI_SUCCESS;
    action_->kind = ActionKind::Ticks;
    action_->ticks = 1;
    EXPECT_EQ(frame_.HandleAction(*action_), EFI_SUCCESS);
    for (u32 index = 0; index < 3; ++index)
        EXPECT_EQ(RowAt(index).actions, 1);
}

TEST_F(FrameTest, TheWheelMovesTheFocusAStepForEachNotch)
{
    AddRows(20);
    action_->kind = ActionKind::Pointer;
    // The notch count is signed but travels in an unsigned field: -3 with WheelDown means three
    // steps down, from row 0 to row 3.
    action_->pointer = {.event = PointerEvent::WheelDown, .wheel = u32(-3)};
    frame_.HandleAction(*action_);
    EXPECT_EQ(frame_.focused, 3u);
    action_->kind = ActionKind::Pointer;
    action_->pointer = {.event = PointerEvent::WheelUp, .wheel = 1};
    frame_.HandleAction(*action_);
    EXPECT_EQ(frame_.focused, 2u);
}

TEST_F(FrameTest, AClickFocusesTheRowUnderThePointer)
{
    AddRows(5, {3});
    // Rows get the x and y that the clicks below aim at when the frame is drawn.
    ASSERT_EQ(frame_.Draw(), EFI_SUCCESS);
    struct Case {
        u32 row;
        EFI_STATUS status;
        u32 focused;
    };
    // Row 3 refuses the focus, so its click is reported as unused and the focus stays on row 2
    // from the case before.
    const Case cases[] = {{2, EFI_SUCCESS, 2}, {3, EFI_UNSUPPORTED, 2}, {4, EFI_SUCCESS, 4}};
    for (const Case& c : cases) {
        const ControlBase& row = *frame_.Control(c.row);
        action_->kind = ActionKind::Pointer;
        action_->pointer = {.x = u32(row.x + 5), .y = u32(row.y + 5), .event = PointerEvent::Click};
        EXPECT_EQ(frame_.HandleAction(*action_), c.status) << c.row;
        EXPECT_EQ(frame_.focused, c.focused) << c.row;
    }
}

// A control whose record it cannot show.
class Refusing : public Row {
public:
    // The refusal makes AdoptControl fail with the same status.
    EFI_STATUS Initialize(const SetupControlRecord*) override { return EFI_UNSUPPORTED; }
};

TEST_F(FrameTest, AControlThatCannotInitialiseIsNotKept)
{
    AddRows(2);
    int destroyed = 0;
    auto refusing = std::make_unique<Refusing>();
    refusing->CountDestructionIn(destroyed);
    EXPECT_EQ(frame_.AdoptControl(std::move(refusing), nullptr), EFI_UNSUPPORTED);
    // Ownership moved into the call, so a count of 1 here shows that the frame destroyed the
    // control at once instead of retiring it for later.
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(frame_.Count(), 2u);
}

TEST_F(FrameTest, ARecordOfATypeWithoutAClassIsSkipped)
{
    // Everything but the Valid flag is zero, so the record passes as valid but its type has no
    // class to create.
    SetupControlRecord marker{};
    marker.flags = ControlFlags::Valid;
    EXPECT_EQ(frame_.AddControl(marker), EFI_UNSUPPORTED);
    EXPECT_EQ(frame_.skipped, 1u);
    EXPECT_EQ(frame_.Count(), 0u);
}

TEST_F(FrameTest, DrawingPlacesTheVisibleRowsOneBelowTheOther)
{
    AddRows(20);
    ASSERT_EQ(frame_.Draw(), EFI_SUCCESS);
    const FrameMetrics& metrics = Graphics()->layout->frameMetrics;
    for (u32 index = 0; index < 20; ++index) {
        // Rows 14 to 19 are out of sight and must not be drawn at all.
        const bool visible = index < RowsThatFit;
        EXPECT_EQ(RowAt(index).draws, visible ? 1 : 0) << index;
        if (visible)
            EXPECT_EQ(RowAt(index).y, frame_.layout.top + metrics.topMargin + 40 * index) << index;
    }
    EXPECT_TRUE(frame_.scrollShown);
    ASSERT_NE(frame_.ScrollBar(), nullptr);
    // The scroll bar measures in pixels, not rows: 0 to 560 is visible out of 800.
    EXPECT_EQ(frame_.ScrollBar()->firstVisible, 0);
    EXPECT_EQ(frame_.ScrollBar()->lastVisible, i16(40 * RowsThatFit));
    EXPECT_EQ(frame_.ScrollBar()->total, 40 * 20);
}

TEST_F(FrameTest, TheScrollBarsArrowMovesTheFocus)
{
    AddRows(20);
    ASSERT_EQ(frame_.Draw(), EFI_SUCCESS);
    ASSERT_NE(frame_.ScrollBar(), nullptr);
    // The button has a position only after the draw; the click goes to its centre and acts like
    // one press of Down.
    const ButtonControl& down = frame_.ScrollBar()->DownButton();
    action_->kind = ActionKind::Pointer;
    action_->pointer = {
        .x = u32(down.x + down.width / 2), .y = u32(down.y + down.height / 2), .event = PointerEvent::Click};
    EXPECT_EQ(frame_.HandleAction(*action_), EFI_SUCCESS);
    EXPECT_EQ(frame_.focused, 1u);
}

TEST_F(FrameTest, AClickInTheTrackBelowTheThumbScrollsTheListThere)
{
    AddRows(40);
    ASSERT_EQ(frame_.Draw(), EFI_SUCCESS);
    ScrollBarControl& bar = *frame_.ScrollBar();
    action_->kind = ActionKind::Pointer;
    // Two pixels above the end of the track is far below the thumb, which stands at the top while
    // row 0 is the first visible.
    action_->pointer = {.x = u32(bar.Thumb().x + 1), .y = u32(bar.TrackBottom() - 2), .event = PointerEvent::Click};
    frame_.HandleAction(*action_);
    // With row 39 last and 14 rows in sight the first would be 26; the check asks only for more
    // than 20.
    EXPECT_GT(frame_.first, 20u);
    EXPECT_EQ(frame_.last, 39u);
    EXPECT_EQ(frame_.focused, FrameObject::NoFocus);  // The focused row went out of sight.
}

TEST_F(FrameTest, AListThatFitsShowsNoScrollBar)
{
    // Exactly 14 rows is the limit: one more would need the scroll bar.
    AddRows(RowsThatFit);
    ASSERT_EQ(frame_.Draw(), EFI_SUCCESS);
    EXPECT_FALSE(frame_.scrollShown);
}

TEST_F(FrameTest, ARebuildInsideAControlsCallbackLeavesItAliveUntilTheLoopIsBackOnTop)
{
    AddRows(3);
    int destroyed = 0;
    RowAt(1).CountDestructionIn(destroyed);
    // The handler empties the frame while row 1 is still inside its own ReportValue. Destroying
    // the row there would leave a running method without its object, so ClearControls only retires
    // it.
    RowAt(1).SetEventHandler([&](ControlBase&, const ControlEvent&) { frame_.ClearControls(); });
    // Taken before the report, since afterwards the frame has no row 1 to ask for. The reference
    // stays good until ReleaseRetiredControls.
    Row& reporting = RowAt(1);
    EXPECT_FALSE(reporting.ReportValue(0));
    EXPECT_EQ(frame_.Count(), 0u);
    EXPECT_EQ(destroyed, 0);
    ReleaseRetiredControls();
    EXPECT_EQ(destroyed, 1);
}

TEST_F(FrameTest, TheFirstPageShowsOnlyItsSixExitRows)
{
    // The page record brings no controls of its own, so the six rows are those that
    // FillPageControls adds itself.
    const fixtures::PageList pages({fixtures::PageRecord(0, 0)});
    frame_.pageId = 0;
    ASSERT_EQ(frame_.FillPageControls(pages.Lists().Page(0)), EFI_SUCCESS);
    ASSERT_EQ(frame_.Count(), 6u);
    EXPECT_EQ(frame_.focused, 0u);
    // Each row's statement carries its prompt, and its head the help that the help frame shows: texts of our own
    // package.
    std::ifstream file(TORVEX_STRING_PACKAGE_PATH, std::ios::binary);
    const std::vector<u8> package{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    ASSERT_TRUE(InstallInterface(EfiHiiPackageListProtocol::Id, package.data(), machine_.ImageHandle()));
    ASSERT_EQ(RegisterOwnStrings(), EFI_SUCCESS);
    // The two tables pair up by row: row 0 has prompt 36 and help 37, row 3 has prompt 50 and help
    // 155.
    const StringId prompts[] = {36, 39, 42, 50, 45, 52};
    const StringId helps[] = {37, 40, 43, 155, 46, 156};
    for (u32 index = 0; index < 6; ++index) {
        const SetupControlRecord& record = frame_.Control(index)->record;
        const auto op = QuestionOpcodeOf(record);
        ASSERT_TRUE(op.has_value());
        EXPECT_EQ(op->Read<EfiIfrText>()->statement.prompt, prompts[index]);
        EXPECT_EQ(record.help, helps[index]);
        EXPECT_FALSE(LoadHiiString(prompts[index]).empty()) << prompts[index];
        EXPECT_FALSE(LoadHiiString(helps[index]).empty()) << helps[index];
    }
    UnregisterOwnStrings();
}

TEST(ControlTypeRegistry, EveryRowNamesAClassAndAType)
{
    for (const ControlTypeRow& row : ControlTypeRegistry()) {
        EXPECT_NE(row.type, ControlType::None);
        EXPECT_NE(row.create, nullptr);
        // Comparing addresses also catches duplicates: if two rows had the same type, the lookup
        // could return only one of them.
        EXPECT_EQ(FindControlType(row.type), &row);
    }
    EXPECT_EQ(FindControlType(ControlType::Date), nullptr);  // Dates and times have no control.
}

}  // namespace
