#include <gtest/gtest.h>

#include "core/support/PostState.h"
#include "tests/update/UpdateMachine.h"
#include "update/disk/DiskImageList.h"
#include "update/flash/FlashScreens.h"

namespace {

using namespace update_tests;
namespace img = update_images;
namespace k = hosted::keys;

struct ListOpen : UpdateMachine {
    ListOpen()
    {
        stick.Write(u"\\K3390P130.ROM", img::Rom({.minor = 30}));
        stick.Write(u"\\K3390P120.ROM", img::Rom({.minor = 20}));
    }

    void FromPost()
    {
        Boot();
        Press({k::F6});
        machine.Advance(6s);
    }
};

// From POST the buttons are "Update", "Enter Setup" and "Rescan Device", in the order that Tab visits them.
struct FocusCase {
    const char* what;
    std::vector<hosted::Key> keys;
    enum { Confirms, EntersSetup, Rescans, Stays } outcome;
};

class RomSelectionKeys : public testing::TestWithParam<FocusCase> {};

TEST_P(RomSelectionKeys, MoveTheFocusAmongTheListAndTheButtons)
{
    const FocusCase& test = GetParam();
    ListOpen board;
    board.FromPost();
    ASSERT_EQ(DiskImages().Count(), 2u);
    // An image put on the stick now is found only by a new search.
    board.stick.Write(u"\\K3390P110.ROM", img::Rom({.minor = 10}));
    for (const hosted::Key& key : test.keys)
        board.Press({key});
    switch (test.outcome) {
    case FocusCase::Confirms:
        EXPECT_EQ(board.Message(), u"Do you want to update UEFI to \\K3390P130.ROM (P1.30)?") << test.what;
        break;
    case FocusCase::EntersSetup:
        board.machine.Advance(2s);
        EXPECT_EQ(Post().state.load(), PostState::InSetup) << test.what;
        break;
    case FocusCase::Rescans:
        EXPECT_EQ(DiskImages().Count(), 3u) << test.what;
        break;
    case FocusCase::Stays:
        EXPECT_EQ(board.Message(), u"") << test.what;
        EXPECT_EQ(DiskImages().Count(), 2u) << test.what;
        EXPECT_EQ(DiskImages().selected, NoImageSelected) << test.what;
        break;
    }
}

INSTANTIATE_TEST_SUITE_P(
    FromPost, RomSelectionKeys,
    testing::Values(
        FocusCase{"Enter on the list", {k::Enter}, FocusCase::Confirms},
        FocusCase{"Tab to Update", {k::Tab, k::Enter}, FocusCase::Confirms},
        FocusCase{"Tab twice to Enter Setup", {k::Tab, k::Tab, k::Enter}, FocusCase::EntersSetup},
        FocusCase{"Tab three times to Rescan Device", {k::Tab, k::Tab, k::Tab, k::Enter}, FocusCase::Rescans},
        FocusCase{"Left from Update wraps to Rescan Device", {k::Tab, k::Left, k::Enter}, FocusCase::Rescans},
        FocusCase{
            "Tab four times is back on the list", {k::Tab, k::Tab, k::Tab, k::Tab, k::Down, k::Up}, FocusCase::Stays},
        FocusCase{"Right from the list does nothing", {k::Right}, FocusCase::Stays}));

TEST(RomSelection, EscapeLeavesTheListWithoutAChoiceAndPostGoesOn)
{
    ListOpen board;
    board.FromPost();
    EXPECT_EQ(DiskImages().Count(), 2u);
    board.Press({k::Escape});
    EXPECT_EQ(DiskImages().selected, NoImageSelected);
    EXPECT_FALSE(board.machine.WasReset());
}

TEST(RomSelection, InSetupTheToolsPageStartsItWithoutEnterSetupAndEscapeReturns)
{
    ListOpen board;
#if __has_feature(address_sanitizer)
    const __lsan::ScopedDisabler abandoned;
#endif
    board.machine.EnterSetup().Select(u"Dovra Flash");
    ASSERT_EQ(DiskImages().Count(), 2u);
    board.stick.Write(u"\\K3390P110.ROM", img::Rom({.minor = 10}));
    // Tab goes "Update", "Rescan Device": there is no "Enter Setup" in setup.
    board.machine.Press({k::Tab, k::Tab, k::Enter});
    EXPECT_EQ(DiskImages().Count(), 3u);
    board.machine.Press({k::Escape});
    EXPECT_EQ(Post().state.load(), PostState::InSetup);
    EXPECT_FALSE(board.machine.WasReset());
}

}  // namespace

namespace {

TEST(FlashHotkey, F6WhateverItsCharacterAndShiftsStartsTheUpdateFromDiskAndNoOtherKeyDoes)
{
    const struct {
        char16_t character;
        u16 scanCode;
        u32 shiftState;
        bool takes;
    } keys[] = {
        {0, 0x10, 0, true},
        {u'x', 0x10, 0x80000002, true},
        {0, 0x0F, 0, false},
        {u'6', 0, 0, false},
    };
    for (const auto& key : keys) {
        EFI_STATUS (*handler)(const BootFlowRow&) = nullptr;
        EXPECT_EQ(CheckFlashHotkey(key.character, key.scanCode, key.shiftState, &handler), key.takes);
        EXPECT_EQ(handler != nullptr, key.takes);
    }
}

}  // namespace
