/*
 * Checks the base control on its own, without a page or an application: focus, colours, the copy
 * of its published record, and the way it reports to its owner. ReportValue calls the owner's
 * handler and returns whether the control is still in use. A handler may give the control to
 * RetireControl, which takes ownership, and ReleaseRetiredControls frees it later.
 */
#include <gtest/gtest.h>

#include "tests/ui/ScreenFixtures.h"
#include "ui/ControlBase.h"

namespace {

using fixtures::Row;

TEST(ControlBase, TheFocusRepaintsOnlyWhenItChanges)
{
    ControlBase control;
    control.drawn = true;
    EXPECT_EQ(control.SetFocus(false), EFI_UNSUPPORTED);
    EXPECT_TRUE(control.drawn);

    EXPECT_EQ(control.SetFocus(true), EFI_SUCCESS);
    EXPECT_TRUE(control.focus);
    EXPECT_FALSE(control.drawn);

    control.drawn = true;
    // Moving and resizing leave drawn set, so neither of them causes a repaint by itself.
    control.SetPosition(10, 20);
    control.SetDimensions(30, 40);
    EXPECT_TRUE(control.drawn);
    EXPECT_EQ(control.Bounds(), (Rect{10, 20, 30, 40}));
}

TEST(ControlBase, ABackgroundOfZeroKeepsTheOneThereIs)
{
    ControlBase control;
    control.SetAttributes(0x01, 0x70);
    // The foreground is replaced all the same. Zero cannot be set as a background over another one
    // through this call.
    control.SetAttributes(0x0F, 0);
    EXPECT_EQ(control.foreground, 0x0F);
    EXPECT_EQ(control.background, 0x70);
}

TEST(ControlBase, CopiesOnlyAValidRecordThatNamesItsOpcode)
{
    const u8 opcode[2] = {0x03, 0x02};
    SetupControlRecord valid{};
    valid.flags = ControlFlags::Valid;
    // The record holds the opcode's address as a plain number, so it does not keep the opcode
    // alive; the array has to outlive its use.
    valid.question = reinterpret_cast<u64>(opcode);
    valid.questionId = 7;
    SetupControlRecord notValid = valid;
    notValid.flags = ControlFlags::None;
    SetupControlRecord noOpcode = valid;
    noOpcode.question = 0;

    struct Case {
        const SetupControlRecord* record;
        EFI_STATUS status;
        QuestionId copied;
    };
    // No record at all is accepted and leaves the control's record empty, while a record that is
    // refused is not copied even in part: its id 7 does not arrive.
    const Case cases[] = {{nullptr, EFI_SUCCESS, 0},
                          {&notValid, EFI_UNSUPPORTED, 0},
                          {&noOpcode, EFI_UNSUPPORTED, 0},
                          {&valid, EFI_SUCCESS, 7}};
    for (const Case& c : cases) {
        ControlBase control;
        EXPECT_EQ(control.Initialize(c.record), c.status);
        EXPECT_EQ(control.record.questionId, c.copied);
    }
}

TEST(ControlBase, HasNoHeightOfItsOwnToGiveAFrame)
{
    const auto height = ControlBase().GetControlHeight({});
    ASSERT_FALSE(height.has_value());
    EXPECT_EQ(height.error(), EFI_UNSUPPORTED);
}

// The owner's callback rebuilds the page, as a driver's callback may: the control that reported learns that it is
// retired, and its memory lives on until the loop is back on top.
TEST(ControlBase, AControlRetiredByItsOwnCallbackIsFreedOnlyWhenTheLoopIsBackOnTop)
{
    int destroyed = 0;
    auto owned = std::make_unique<Row>();
    // The handler empties the owning pointer, so the test needs this reference to reach the row
    // afterwards.
    Row& row = *owned;
    row.CountDestructionIn(destroyed);
    row.SetEventHandler([&](ControlBase&, const ControlEvent& event) {
        EXPECT_EQ(event.variableIndex, 4u);
        RetireControl(std::move(owned));
    });

    // False tells the caller that the control was retired during the call. Freeing it inside the
    // handler would destroy the object whose ReportValue is still running.
    EXPECT_FALSE(row.ReportValue(4));
    EXPECT_TRUE(row.Retired());
    EXPECT_EQ(destroyed, 0);

    ReleaseRetiredControls();
    EXPECT_EQ(destroyed, 1);
}

TEST(ControlBase, AReportThatLeavesThePageAloneSaysSo)
{
    Row row;
    bool heard = false;
    row.SetEventHandler([&](ControlBase&, const ControlEvent&) { heard = true; });
    EXPECT_TRUE(row.ReportValue(1));
    EXPECT_TRUE(heard);
    EXPECT_TRUE(Row().ReportValue(1));  // Without an owner.
}

}  // namespace
