#include "strings/Dialogs.h"
#include "strings/Widgets.h"
#include "tests/ui/widgets/WidgetFixture.h"
#include "ui/widgets/DropDownList.h"

namespace {

// An id that our package does not have.
constexpr StringId Missing = 0xFFFE;

class DropDown : public WidgetFixture {
protected:
    DropDown() { UseOwnStrings(); }

    std::unique_ptr<DropDownList> Make(std::vector<StringId> ids, u16 visibleRows)
    {
        auto made = DropDownList::Create();
        EXPECT_TRUE(made.has_value());
        std::unique_ptr<DropDownList> list = std::move(*made);
        const DropDownConfig config{.rowWidth = 120,
                                    .rowHeight = 24,
                                    .listOffsetX = 10,
                                    .listOffsetY = 30,
                                    .textX = 8,
                                    .textY = 2,
                                    .visibleRows = visibleRows,
                                    .itemCount = static_cast<u16>(ids.size()),
                                    .highlightTransparency = 0,
                                    .highlightBlend = 0,
                                    .rowSpacing = 2};
        EXPECT_EQ(list->Initialize(config), EFI_SUCCESS);
        list->SetDimensions(200, 30 + visibleRows * 26 + 10);
        list->SetPosition(100, 100);
        list->SetListFonts(16, 16, 16, 16);
        EXPECT_EQ(list->SetItems(OwnStrings(), ids), EFI_SUCCESS);
        list->SetColors({});
        list->SetImageMode(1, SkinGradient::None);
        list->SetChoiceCallback([this](DropDownList&, u16 selected) { chosen.push_back(selected); });
        list->SetListColors(0x202020, 0xFFFFFF, 0x14778A);
        return list;
    }

    ActionObject& Wheel(i32 steps)
    {
        ActionObject& action = MovedTo(600, 600);
        action.pointer.wheel = static_cast<u32>(steps);
        return action;
    }

    std::vector<u16> chosen;
};

TEST_F(DropDown, DropsItemsWithoutTextAndWidensItsRowsToTheWidest)
{
    auto list = Make({Str::Ok, Missing, NoString, Str::Cancel}, 4);
    EXPECT_EQ(list->ItemCount(), 2);
    EXPECT_GE(list->rowWidth, 120);
    ASSERT_EQ(list->Draw(), EFI_SUCCESS);
    EXPECT_EQ(list->ScrollBar(), nullptr) << "as many items as rows need no bar";
    EXPECT_EQ(list->listX, 110);
    EXPECT_EQ(list->listY, 130);
}

TEST_F(DropDown, AListWithNoItemsDrawsItsPanelAndNothingMovesTheSelection)
{
    auto list = Make({Missing, Missing}, 3);
    EXPECT_EQ(list->ItemCount(), 0);
    ASSERT_EQ(list->Draw(), EFI_SUCCESS);
    EXPECT_NE(list->GetLayer(), nullptr);
    for (const ScanCode key : {ScanCode::Down, ScanCode::Up, ScanCode::PageDown, ScanCode::PageUp, ScanCode::End}) {
        list->HandleAction(Key(key));
        EXPECT_EQ(list->selected, 0);
    }
    list->HandleAction(Wheel(-2));
    EXPECT_EQ(list->selected, 0);
    // There is no row to choose; Esc still closes the list.
    EXPECT_EQ(list->HandleAction(Enter()), EFI_SUCCESS);
    EXPECT_TRUE(chosen.empty()) << "no row 0 reported";
    EXPECT_EQ(list->HandleAction(Key(ScanCode::Escape)), EFI_ABORTED);
}

TEST_F(DropDown, KeysMoveTheSelectionAndTheWindowFollows)
{
    auto list = Make({Str::Ok, Str::Cancel, Str::Yes, Str::No, Str::Ok, Str::Cancel, Str::Yes}, 3);
    ASSERT_EQ(list->ItemCount(), 7);
    ASSERT_EQ(list->Draw(), EFI_SUCCESS);
    ASSERT_NE(list->ScrollBar(), nullptr);
    EXPECT_GE(list->rowWidth, 8 + 112 + 25 + 8) << "room for the bar";

    const struct {
        ScanCode key;
        u16 selected, first, last;
        EFI_STATUS status;
    } steps[] = {
        {ScanCode::Down, 1, 0, 2, EFI_SUCCESS},     {ScanCode::Down, 2, 0, 2, EFI_SUCCESS},
        {ScanCode::Down, 3, 1, 3, EFI_SUCCESS},     {ScanCode::PageDown, 5, 4, 6, EFI_SUCCESS},
        {ScanCode::PageDown, 6, 4, 6, EFI_SUCCESS}, {ScanCode::Home, 6, 4, 6, EFI_SUCCESS},
        {ScanCode::PageUp, 4, 2, 4, EFI_SUCCESS},   {ScanCode::PageUp, 2, 0, 2, EFI_SUCCESS},
        {ScanCode::PageUp, 0, 0, 2, EFI_SUCCESS},   {ScanCode::Up, 0, 0, 2, EFI_SUCCESS},
        {ScanCode::F1, 0, 0, 2, EFI_UNSUPPORTED},
    };
    for (const auto& step : steps) {
        EXPECT_EQ(list->HandleAction(Key(step.key)), step.status) << u32(step.key);
        EXPECT_EQ(list->selected, step.selected) << u32(step.key);
        EXPECT_EQ(list->firstVisible, step.first) << u32(step.key);
        EXPECT_EQ(list->lastVisible, step.last) << u32(step.key);
    }
    EXPECT_EQ(list->HandleAction(Enter()), EFI_SUCCESS);
    EXPECT_EQ(chosen, std::vector<u16>{0});
    EXPECT_EQ(list->HandleAction(Key(ScanCode::Escape)), EFI_ABORTED);
}

TEST_F(DropDown, ThePointerSelectsByMovingAndAClickReportsThatRow)
{
    auto list = Make({Str::Ok, Str::Cancel, Str::Yes}, 3);
    ASSERT_EQ(list->Draw(), EFI_SUCCESS);
    const Layer* second = list->RowLayer(1);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->y, 130 + 26);
    EXPECT_EQ(list->HandleAction(MovedTo(115, second->y + 5)), EFI_SUCCESS);
    EXPECT_EQ(list->selected, 1);
    EXPECT_EQ(list->HandleAction(ClickAt(115, second->y + 5)), EFI_SUCCESS);
    EXPECT_EQ(chosen, std::vector<u16>{1});
    EXPECT_EQ(list->HandleAction(MovedTo(600, 600)), EFI_UNSUPPORTED);

    EXPECT_EQ(list->HandleAction(Wheel(-1)), EFI_SUCCESS) << "towards the user: down";
    EXPECT_EQ(list->selected, 2);
    list->HandleAction(Wheel(5));
    EXPECT_EQ(list->selected, 0) << "not before the first";

    EXPECT_EQ(list->HandleAction(Pointer(5, 5, PointerEvent::RightClick)) == EFI_ABORTED,
              MapPointerToAction(action_->pointer) == ActionCode::Escape);
}

}  // namespace
