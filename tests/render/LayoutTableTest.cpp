#include <gtest/gtest.h>
#include <set>

#include "render/GraphicsContext.h"
#include "render/layout/LayoutTable.h"
#include "render/layout/ThemeImages.h"
#include "tests/firmware/Machine.h"

namespace {

TEST(LayoutTable, OnlyTheTwoFullHdSizesTakeTheWideTable)
{
    struct Case {
        u32 width;
        u32 height;
        const LayoutTable* table;
    };
    const Case cases[] = {
        {1920, 1080, &LayoutTable1920}, {1920, 1200, &LayoutTable1920}, {1920, 1440, &LayoutTable1024},
        {1600, 900, &LayoutTable1024},  {1280, 1024, &LayoutTable1024}, {1024, 768, &LayoutTable1024},
        {800, 600, &LayoutTable1024},
    };
    Machine machine({.display = false});
    machine.Attach();
    for (const Case& test : cases) {
        // Only the display's mode is read when the context is made.
        EfiGraphicsOutputModeInformation info{.horizontalResolution = test.width, .verticalResolution = test.height};
        EfiGraphicsOutputMode mode{.info = &info};
        EfiGraphicsOutputProtocol display{.mode = &mode};
        ASSERT_EQ(CreateGraphicsContext(display, GraphicsContext::Shape::AtLeast1024x768), EFI_SUCCESS);
        SelectLayoutTable(*Graphics());
        EXPECT_EQ(Graphics()->layout, test.table) << test.width << " x " << test.height;
        FreeGraphicsContext();
    }
}

TEST(LayoutTable, FramesAndFontsOfBothTables)
{
    EXPECT_EQ(LayoutTable1920.baseFontHeight, 26);
    EXPECT_EQ(LayoutTable1024.baseFontWidth, 16);
    ASSERT_EQ(LayoutTable1920.frames.size(), 5u);
    const FrameLayoutEntry& help = LayoutTable1920.frames[2];
    EXPECT_EQ(help.type, FrameType::Help);
    EXPECT_EQ((std::array{help.width, help.height, help.left, help.top}), (std::array<u16, 4>{563, 703, 1332, 293}));
    const FrameLayoutEntry& tabs = LayoutTable1024.frames[1];
    EXPECT_EQ((std::array{tabs.width, tabs.height, tabs.left, tabs.top}), (std::array<u16, 4>{981, 45, 22, 65}));
    EXPECT_EQ(tabs.firstTextAttribute, 0x07);
    ASSERT_EQ(LayoutTable1024.languages.size(), 8u);
    EXPECT_STREQ(LayoutTable1024.languages[7].language, "zh-cht");
    EXPECT_EQ(LayoutTable1024.languages[3].fontHeight, 15);
    EXPECT_EQ(LayoutTable1920.languages[4].fontWidth, 24);
    // A few metrics, from where the table's rows are cut apart.
    EXPECT_EQ(LayoutTable1920.controls.rowHeight, 39);
    EXPECT_EQ(LayoutTable1024.controls.rowHeight, 28);
    EXPECT_EQ(LayoutTable1024.messageBox.minimumWidth, 372);
    EXPECT_EQ(LayoutTable1920.messageBox.rightMargin, 64);
    EXPECT_EQ(LayoutTable1920.qrHint.text, (Rect{1345, 854, 440, 170}));
    EXPECT_EQ(LayoutTable1024.language.x, 585);
    EXPECT_EQ(LayoutTable1024.toolWindow.height, 680);
    EXPECT_EQ(LayoutTable1920.toolWindow.titleLineColours[2], 0xFFC4C4C4u);
    EXPECT_EQ(LayoutTable1920.header.tabIconY, 96);
    EXPECT_EQ(LayoutTable1024.separatorColours[1], 0x8F56DDFFu);
}

TEST(LayoutTable, TabRowsShareTheirImagesAsTheBarExpectsAndTablesHaveTheirOwnImages)
{
    for (const LayoutTable* table : {&LayoutTable1920, &LayoutTable1024}) {
        ASSERT_EQ(table->firstTabRow.size(), 8u);
        ASSERT_EQ(table->secondTabRow.size(), 8u);
        for (usize tab = 0; tab < 8; ++tab) {
            EXPECT_EQ(table->firstTabRow[tab].normal, table->firstTabRow[tab].highlighted);
            EXPECT_NE(table->firstTabRow[tab].normal, table->firstTabRow[tab].selected);
            EXPECT_EQ(table->secondTabRow[tab].highlighted, table->secondTabRow[tab].selected);
            EXPECT_NE(table->secondTabRow[tab].normal, table->secondTabRow[tab].selected);
        }
    }
    EXPECT_NE(LayoutTable1920.images.background, LayoutTable1024.images.background);
    std::set<std::string> seen;
    for (const LayoutTable* table : {&LayoutTable1920, &LayoutTable1024}) {
        for (const Guid& icon : table->images.helpIcons)
            EXPECT_TRUE(seen.insert(std::string(reinterpret_cast<const char*>(&icon), sizeof(Guid))).second);
    }
}

}  // namespace
