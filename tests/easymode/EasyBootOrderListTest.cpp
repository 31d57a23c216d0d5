/*
 * Operates the boot order list as a user would, with keys and clicks, and checks the cached
 * BootOrder after each edit. The fixture writes four options, builds the cache and then creates,
 * focuses and draws the list over them. The list switches between the enabled options with their
 * separator and an inner list of disabled ones, so CurrentList() can name a different list after a
 * click. NVRAM is expected to change when the changes are saved, not before.
 */
#include <gtest/gtest.h>
#include <vector>

#include "easymode/boot/EasyBootOrderList.h"
#include "tests/ui/widgets/WidgetFixture.h"
#include "tests/variables/SetupVariables.h"

namespace {

using namespace testing_variables;

// Stands in the cached order where a disabled option was, which keeps the number of entries at
// four.
constexpr u16 Marker = 0xFFFF;

std::vector<u8> Bytes16(std::initializer_list<u16> values)
{
    std::vector<u8> bytes;
    for (const u16 value : values)
        bytes.insert(bytes.end(), {static_cast<u8>(value), static_cast<u8>(value >> 8)});
    return bytes;
}

// The 4 is the length of the device path, which here is just the end node 7F FF 04 00. Description
// characters are cut to their low byte, so names have to be plain ASCII.
std::vector<u8> LoadOption(u32 attributes, std::u16string_view description)
{
    std::vector<u8> option = {static_cast<u8>(attributes), 0, 0, 0, 4, 0};
    for (const char16_t c : description)
        option.insert(option.end(), {static_cast<u8>(c), 0});
    option.insert(option.end(), {0, 0, 0x7F, 0xFF, 4, 0});
    return option;
}

std::vector<u8> Cached(u32 index)
{
    const auto value = VariableCache().CopyValue(index);
    return value ? std::vector<u8>(value->begin(), value->end()) : std::vector<u8>{};
}

// Boot0001..Boot0004 in BootOrder {1, 2, 3, 4}, 3 switched off and 4 hidden, and the list over them at 1024 x 768.
class EasyBootOrderListTest : public WidgetFixture {
protected:
    // The option list and the cache have to be filled before the list is created, since its model
    // works on them. The first Draw() comes last, so a test can click right away.
    EasyBootOrderListTest()
    {
        UseOwnStrings();
        machine_.Nvram().Write(u"Boot0001", LoadOption(load_option::Active, u"Disk One"));
        machine_.Nvram().Write(u"Boot0002", LoadOption(load_option::Active, u"Disk Two"));
        machine_.Nvram().Write(u"Boot0003", LoadOption(0, u"Network"));
        machine_.Nvram().Write(u"Boot0004", LoadOption(load_option::Active | load_option::Hidden, u"Recovery"));
        machine_.Nvram().Write(u"BootOrder", Bytes16({1, 2, 3, 4}));
        variables_ = std::make_unique<SetupVariables>();
        EXPECT_EQ(ReadLoadOptions(BootOptionList()), EFI_SUCCESS);
        EXPECT_EQ(VariableCache().Build(), EFI_SUCCESS);
        list_ = *EasyBootOrderList::Create();
        EXPECT_EQ(list_->Initialize(BootListGeometry{.width = 300, .height = 300, .x = 40, .y = 100}), EFI_SUCCESS);
        list_->SetFocus(true);
        EXPECT_EQ(list_->Draw(), EFI_SUCCESS);
    }
    // Taken down in reverse: the list goes before the variables and options it was built over. The
    // option list is global and would otherwise carry over into the next test.
    ~EasyBootOrderListTest() override
    {
        list_.reset();
        variables_.reset();
        BootOptionList().Options().clear();
    }

    // The item of the option list that shows that option, by the model's indices.
    u16 ItemOf(u16 number) const
    {
        for (u16 index = 0; index < list_->Model().Count(); ++index)
            if (!list_->Model().IsSeparator(index) && list_->Model().Item(index).optionNumber == number)
                return index;
        return 0xFFFF;
    }
    // Both lists are indexed by the model's item numbers, so ItemOf() serves for the inner list
    // too. The item has to exist: the 0xFFFF of a failed search isn't caught here.
    ButtonControl& ButtonOf(u16 item) { return *list_->CurrentList()->items[item].button; }
    // Aims at the middle of the button in the list now showing, then draws again so that the next
    // click meets the buttons of whichever list the action opened.
    void Click(u16 item)
    {
        const ButtonControl& button = ButtonOf(item);
        list_->HandleAction(ClickAt(button.x + button.width / 2, button.y + button.height / 2));
        list_->Draw();
    }

    std::unique_ptr<SetupVariables> variables_;
    std::unique_ptr<EasyBootOrderList> list_;
};

TEST_F(EasyBootOrderListTest, MovingTwoAboveOneAndEnablingThreeIsWhatSetupSaves)
{
    // This refers to the list of options, not to whichever list is current later. Its five rows
    // take 5 × 52 + 4 × 4 = 276 pixels; a sixth would need 332, more than the 292 there are.
    ItemList& options = *list_->CurrentList();
    // 1024 x 768: items of 52 pixels 4 apart; 292 pixels hold five rows.
    EXPECT_EQ(u16{options.config.visibleRows}, 5);
    EXPECT_EQ(u16{options.config.orderCount}, 3);  // Two enabled options and the separator.

    options.window.selected = ItemOf(2);
    // The key '+' moves the selected option up one place, so 2 trades places with 1.
    EXPECT_EQ(list_->HandleAction(Key(ScanCode::Null, u'+')), EFI_SUCCESS);
    EXPECT_EQ(Cached(Variable::BootOrder), Bytes16({2, 1, Marker, 4}));

    // The separator opens the disabled options; choosing one enables it behind the others.
    Click(list_->Model().SeparatorIndex());
    ASSERT_EQ(list_->State(), BootListState::DisabledOptions);
    Click(ItemOf(3));
    // Choosing a disabled option also closes the inner list, as it was the last one in it.
    EXPECT_EQ(list_->State(), BootListState::Options);
    EXPECT_EQ(Cached(Variable::BootOrder), Bytes16({2, 1, 3, 4}));
    EXPECT_EQ(u16{list_->CurrentList()->config.orderCount}, 3);  // Nothing is disabled: no separator.

    EXPECT_EQ(machine_.Nvram().Read(u"BootOrder"), Bytes16({1, 2, 3, 4}));
    ASSERT_TRUE(SaveAllChanges(nullptr));
    EXPECT_EQ(machine_.Nvram().Read(u"BootOrder"), Bytes16({2, 1, 3, 4}));
}

TEST_F(EasyBootOrderListTest, AnOptionPushedPastTheSeparatorIsDisabledAndEscLeavesTheInnerList)
{
    ItemList& options = *list_->CurrentList();
    options.window.selected = ItemOf(2);
    // The key '-' moves the option down one place. Below option 2 is the separator, so the swap
    // leaves 2 behind it, disabled along with 3.
    EXPECT_EQ(list_->HandleAction(Key(ScanCode::Null, u'-')), EFI_SUCCESS);
    EXPECT_EQ(Cached(Variable::BootOrder), Bytes16({1, Marker, Marker, 4}));
    // Option 1 and the separator.
    EXPECT_EQ(u16{options.config.orderCount}, 2);

    Click(list_->Model().SeparatorIndex());
    ASSERT_EQ(list_->State(), BootListState::DisabledOptions);
    // The inner list holds the two disabled options, 2 and 3.
    EXPECT_EQ(u16{list_->CurrentList()->config.orderCount}, 2);
    // Escape closes the inner list without enabling anything, so both markers are still in the
    // cached order afterwards.
    EXPECT_EQ(list_->HandleAction(Key(ScanCode::Escape)), EFI_SUCCESS);
    EXPECT_EQ(list_->State(), BootListState::Options);
    // Without the focus in the option list the separator's row is still there to choose.
    EXPECT_EQ(Cached(Variable::BootOrder), Bytes16({1, Marker, Marker, 4}));
}

TEST_F(EasyBootOrderListTest, AChangeOfTheCachedOrderElsewhereShowsAtTheNextDraw)
{
    ASSERT_EQ(VariableCache().WriteValue(Variable::BootOrder, 0, Bytes16({2})), EFI_SUCCESS);
    // No key or click is needed: drawing compares the model with the cache and takes over the new
    // order.
    list_->Draw();
    const ItemList& options = *list_->CurrentList();
    // The order counts from 1. Option 2 now leads, and option 1 stays enabled right behind it.
    EXPECT_EQ(options.items[ItemOf(2)].order, 1);
    EXPECT_EQ(options.items[ItemOf(1)].order, 2);
}

}  // namespace
