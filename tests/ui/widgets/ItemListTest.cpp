#include "render/Shapes.h"
#include "render/layout/LayoutTable.h"
#include "strings/Dialogs.h"
#include "strings/Widgets.h"
#include "tests/ui/widgets/WidgetFixture.h"
#include "ui/widgets/ItemList.h"

namespace {

constexpr u16 ItemWidth = 200;
constexpr u16 ItemHeight = 40;
constexpr u16 Spacing = 4;
constexpr u16 Pitch = ItemHeight + Spacing;

class Items : public WidgetFixture {
protected:
    Items()
    {
        UseOwnStrings();
        normal = *PixelImage::Allocate(ItemWidth, ItemHeight, 0x202020);
        focused = *PixelImage::Allocate(ItemWidth, ItemHeight, 0x14778A);
    }

    std::unique_ptr<ItemList> Make(u16 count, u16 rows, u16 orders, u16 width = ItemWidth)
    {
        auto made = ItemList::Create();
        EXPECT_TRUE(made.has_value());
        std::unique_ptr<ItemList> list = std::move(*made);
        const ItemListConfig config{.itemCount = count,
                                    .visibleRows = rows,
                                    .orderCount = orders,
                                    .overlapDivisor = 2,
                                    .rowSpacing = Spacing,
                                    .maxLines = 2,
                                    .textX = 8,
                                    .textY = 4,
                                    .fullLineSpacing = 1,
                                    .normalFontWidth = 16,
                                    .normalFontHeight = 16,
                                    .selectedFontWidth = 16,
                                    .selectedFontHeight = 16};
        EXPECT_EQ(list->SetConfig(config), EFI_SUCCESS);
        const ItemImageSpec spec{
            .width = width, .height = ItemHeight, .normalPixels = normal.View(), .focusedPixels = focused.View()};
        const LayoutImages& images = LayoutTable1024.images;
        const ArrowImageSpec arrows{.upNormal = images.scrollUp,
                                    .upFocused = images.scrollUpFocused,
                                    .downNormal = images.scrollDown,
                                    .downFocused = images.scrollDownFocused,
                                    .arrowHeight = 20};
        EXPECT_EQ(list->SetItemStyle(ItemList::OwnImages, &spec, &arrows), EFI_SUCCESS);
        list->SetPosition(100, 100);
        const u16 arrowRoom = count > rows ? 40 : 0;
        list->SetDimensions(width, static_cast<u16>(rows * ItemHeight + (rows - 1) * Spacing + arrowRoom));
        std::vector<StringId> labels;
        for (u16 i = 0; i < count; ++i)
            labels.push_back(i % 2 ? Str::Cancel : Str::Ok);
        list->SetLabels(labels);
        list->SetItemColors(0xA9A9A9, 0xFAFAFA, 0xFAFAFA);
        list->SetFocus(true);
        EXPECT_EQ(list->Draw(), EFI_SUCCESS);
        return list;
    }

    static std::vector<u16> Orders(const ItemList& list)
    {
        std::vector<u16> orders;
        for (const ItemListEntry& item : list.items)
            orders.push_back(item.order);
        return orders;
    }

    PixelImage normal;
    PixelImage focused;
};

TEST_F(Items, TheItemsStandInTheirOrderAndShowTheirImages)
{
    auto list = Make(4, 4, 4);
    EXPECT_EQ(Orders(*list), (std::vector<u16>{1, 2, 3, 4}));
    for (u16 i = 0; i < 4; ++i)
        EXPECT_EQ(list->items[i].button->y, 100 + i * Pitch - 1);
    FlushLayers();
    EXPECT_EQ(Composed(250, 100 + Pitch + 30), 0x202020u);
    EXPECT_EQ(Composed(250, 100 + 30), 0x14778Au) << "the selected item is highlighted";
}

TEST_F(Items, KeysMoveTheSelectionAndSwapItemsButNeverOntoTheLastPlace)
{
    auto list = Make(4, 4, 4);
    int stored = 0;
    list->storeOrderHook = [&](ItemList&) { ++stored; };
    const struct {
        char16_t character;
        ScanCode scan;
        EFI_STATUS status;
        std::vector<u16> orders;
    } steps[] = {
        {u'+', ScanCode::Null, EFI_UNSUPPORTED, {1, 2, 3, 4}}, {0, ScanCode::Up, EFI_UNSUPPORTED, {1, 2, 3, 4}},
        {u'-', ScanCode::Null, EFI_SUCCESS, {2, 1, 3, 4}},     {u'-', ScanCode::Null, EFI_SUCCESS, {3, 1, 2, 4}},
        {u'-', ScanCode::Null, EFI_UNSUPPORTED, {3, 1, 2, 4}}, {u'+', ScanCode::Null, EFI_SUCCESS, {2, 1, 3, 4}},
    };
    for (const auto& step : steps) {
        EXPECT_EQ(list->HandleAction(Key(step.scan, step.character)), step.status) << char(step.character);
        EXPECT_EQ(Orders(*list), step.orders) << char(step.character);
    }
    EXPECT_EQ(list->window.selected, 0);
    EXPECT_EQ(list->HandleAction(Key(ScanCode::Down)), EFI_SUCCESS);
    EXPECT_EQ(list->window.selected, 2) << "the item of the next order";
    list->Draw();
    EXPECT_EQ(list->items[0].button->y, 100 + Pitch - 1) << "placed by its order";
    list->StoreOrder();
    EXPECT_EQ(stored, 1);
}

TEST_F(Items, DraggingAnItemPastItsNeighbourReordersThemUnlessVetoedOrLocked)
{
    enum class Case { Free, Vetoed, Locked };
    for (const Case which : {Case::Free, Case::Vetoed, Case::Locked}) {
        SCOPED_TRACE(static_cast<int>(which));
        auto list = Make(4, 4, 4);
        if (which == Case::Vetoed)
            list->reorderVetoHook = [](ItemList&, u16 target) { return target == 1; };
        if (which == Case::Locked)
            list->items[0].locked = true;
        const EFI_STATUS pressed = list->HandleAction(HeldAt(150, 110));
        EXPECT_EQ(pressed, which == Case::Locked ? EFI_UNSUPPORTED : EFI_SUCCESS);
        EXPECT_EQ(list->items[0].Dragged(), which != Case::Locked);
        // Down by most of an item: the dragged one covers more than half of the next.
        list->HandleAction(HeldAt(150, 110 + 32));
        list->HandleAction(Pointer(150, 110 + 32, PointerEvent::Released));
        const std::vector<u16> expected =
            which == Case::Free ? std::vector<u16>{2, 1, 3, 4} : std::vector<u16>{1, 2, 3, 4};
        EXPECT_EQ(Orders(*list), expected);
        EXPECT_GE(list->dragCounter, 0u);
        list->HandleAction(MovedTo(150, 300));
        EXPECT_FALSE(list->items[0].Dragged()) << "the next pointer action ends the drag";
        list->Draw();
        EXPECT_EQ(list->items[0].button->y, 100 + (expected[0] - 1) * Pitch - 1);
    }
}

TEST_F(Items, DraggingUpwardIsNeverVetoed)
{
    auto list = Make(4, 4, 4);
    list->reorderVetoHook = [](ItemList&, u16) { return true; };
    const i32 third = 100 + 2 * Pitch;
    list->HandleAction(HeldAt(150, third + 10));
    list->HandleAction(HeldAt(150, third + 10 - 30));
    EXPECT_EQ(Orders(*list), (std::vector<u16>{1, 3, 2, 4}));
}

TEST_F(Items, WithAllOrdersInTheWindowNoArrowShows)
{
    auto list = Make(6, 4, 4);
    EXPECT_TRUE(list->arrowsNeeded);
    EXPECT_EQ(list->window.firstVisible, 1);
    EXPECT_EQ(list->window.lastVisible, 4);
    ASSERT_NE(list->UpArrow(), nullptr);
    EXPECT_FALSE(list->UpArrow()->GetLayer()->Queued());
    EXPECT_FALSE(list->DownArrow()->GetLayer()->Queued());
    EXPECT_FALSE(list->items[4].button->GetLayer()->Queued()) << "order 5 never shows";
}

TEST_F(Items, ArrowsPageTheWindowWhenThereAreMoreOrdersThanRows)
{
    auto list = Make(6, 4, 6);
    ASSERT_NE(list->DownArrow(), nullptr);
    EXPECT_TRUE(list->DownArrow()->GetLayer()->Queued());
    const ButtonControl& down = *list->DownArrow();
    EXPECT_EQ(list->HandleAction(ClickAt(down.x + 1, down.y + 1)), EFI_SUCCESS);
    EXPECT_EQ(list->window.firstVisible, 2);
    EXPECT_EQ(list->window.lastVisible, 5);
    EXPECT_EQ(list->items[4].button->y, list->config.firstRowY + 3 * Pitch - 1);
}

TEST_F(Items, ALongLabelIsCutToItsMostLines)
{
    auto list = Make(2, 2, 2, 90);
    list->SetLabels({Str::FileDialogOverwrite, Str::Ok});
    list->Draw();
    const ItemListEntry& item = list->items[0];
    EXPECT_EQ(item.selectedLines.size(), 2u);
    EXPECT_EQ(item.selectedLineSpacing, 1);
    EXPECT_EQ(list->items[1].normalLines.size(), 1u);
}

TEST_F(Items, AToggleIsDrawnIntoItsItemAndAClickOnItIsNoted)
{
    auto made = ItemList::Create();
    ASSERT_TRUE(made.has_value());
    std::unique_ptr<ItemList> list = std::move(*made);
    ASSERT_EQ(list->SetConfig({.itemCount = 2,
                               .visibleRows = 2,
                               .orderCount = 2,
                               .overlapDivisor = 2,
                               .rowSpacing = Spacing,
                               .textX = 8,
                               .normalFontWidth = 16,
                               .normalFontHeight = 16,
                               .selectedFontWidth = 16,
                               .selectedFontHeight = 16,
                               .toggleX = 150,
                               .toggleY = 10}),
              EFI_SUCCESS);
    const ItemImageSpec spec{
        .width = ItemWidth, .height = ItemHeight, .normalPixels = normal.View(), .focusedPixels = focused.View()};
    ASSERT_EQ(list->SetItemStyle(ItemList::OwnImages, &spec, nullptr), EFI_SUCCESS);
    const PixelImage off = *PixelImage::Allocate(30, 20, 0xAA0000);
    const PixelImage on = *PixelImage::Allocate(30, 20, 0x00AA00);
    list->style = ItemListStyle::Toggles;
    ASSERT_EQ(list->SetToggleStyle(ButtonImageMode::TwoStatesSized,
                                   {.width = 30, .height = 20, .normalPixels = off.View(), .focusedPixels = on.View()}),
              EFI_SUCCESS);
    list->SetPosition(100, 100);
    list->SetDimensions(ItemWidth, 2 * ItemHeight + Spacing);
    list->SetFocus(true);
    ASSERT_EQ(list->Draw(), EFI_SUCCESS);
    ASSERT_NE(list->items[1].toggle, nullptr);
    EXPECT_EQ(list->items[1].button->GetLayer()->Pixels().At(160, 15) & ColourMask, 0xAA0000u);

    const ButtonControl& toggle = *list->items[1].toggle;
    EXPECT_EQ(list->HandleAction(ClickAt(toggle.x + 5, toggle.y + 5)), EFI_SUCCESS);
    EXPECT_TRUE(list->toggleClicked);
    list->style = ItemListStyle::Toggles | ItemListStyle::InertToggles;
    list->HandleAction(ClickAt(toggle.x + 5, toggle.y + 5));
    EXPECT_FALSE(list->toggleClicked) << "shown but inert";
}

}  // namespace
