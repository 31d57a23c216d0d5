#include <gtest/gtest.h>

#include "SetupVariable.h"
#include "board/services/BootDeviceListHost.h"
#include "core/support/DevicePath.h"
#include "core/support/Format.h"
#include "post/hooks/BootPicker.h"
#include "post/hooks/FavoriteBootDevices.h"
#include "tests/firmware/Machine.h"
#include "tests/post/hooks/HookFixtures.h"

using namespace std::chrono_literals;

namespace {

using namespace hosted::keys;

std::optional<std::vector<u8>> StoredFavorite(Machine& machine, u8 slot)
{
    return machine.Nvram().Read(FavoriteVariableName(slot), BoardVariableGuid);
}

std::u16string NameIn(const std::vector<u8>& record)
{
    std::u16string name;
    for (usize at = 3; at + 1 < 67; at += 2) {
        const char16_t c = static_cast<char16_t>(record[at] | record[at + 1] << 8);
        if (c == 0)
            break;
        name.push_back(c);
    }
    return name;
}

// In setup, the host's slot button on the Tools page: the slot's popups open over the screen.
void OpenSlot(BootableMachine& board, u8 slot)
{
    board.machine.Select(u"Favourite " + std::u16string(1, static_cast<char16_t>(u'1' + slot)));
}

// Setup ends as the user ends it, with a reset, so that the next boot starts from a machine that was left alone.
void LeaveSetup(Machine& machine)
{
    machine.Press(Escape);
    if (!machine.WasReset())
        machine.Press(Enter);
    ASSERT_TRUE(machine.WasReset());
}

void EnablePicker(Machine& machine, u8 seconds)
{
    std::vector<u8> setup = machine.Nvram().Read(u"Setup", SetupVariableGuid).value();
    setup[offsetof(SetupVariable, bootPicker)] = 1;
    setup[offsetof(SetupVariable, bootPickerCountdown)] = seconds != 0;
    setup[offsetof(SetupVariable, bootPickerSeconds)] = seconds;
    machine.Nvram().Write(u"Setup", SetupVariableGuid, VariableAttributes::StoredForAll, setup);
}

// A favourite chosen in the host's first slot under the name "Work".
void ChooseWork(BootableMachine& board)
{
    board.machine.EnterSetup();
    OpenSlot(board, 0);
    board.machine.Press(Enter);  // The only disk option.
    board.machine.Type(u"Work");
    board.machine.Press(Enter);
}

TEST(FavoriteBootDevices, AChosenDeviceIsStoredNamedAndMadeTheDefault)
{
    BootableMachine board(5);
    ChooseWork(board);
    auto record = StoredFavorite(board.machine, 0);
    ASSERT_TRUE(record);
    EXPECT_EQ((*record)[0], 1);
    EXPECT_EQ((*record)[1], 3);  // A file on a disk partition.
    EXPECT_EQ((*record)[2], 0);
    EXPECT_EQ(NameIn(*record), u"Work");
    const auto path = DevicePath::Parse(Bytes(*record).subspan(67, record->size() - 67 - 38));
    ASSERT_TRUE(path);
    EXPECT_EQ(record->size(), path->AsBytes().size() + 105);
    EXPECT_EQ(BoardBootDeviceList().rows[0].name[0], u'W');

    // The second slot has nothing left to offer.
    OpenSlot(board, 1);  // Says so in a message box.
    board.machine.Press(Enter);
    EXPECT_FALSE(StoredFavorite(board.machine, 1));

    OpenSlot(board, 0);
    board.machine.Press(Enter);  // "Set as default".
    record = StoredFavorite(board.machine, 0);
    EXPECT_EQ((*record)[2], FavoriteIsDefault);

    // Renaming keeps the default; deleting takes the record and the row.
    OpenSlot(board, 0);
    board.machine.Press({Down, Down, Enter});
    board.machine.Press({Right, Backspace});
    board.machine.Type(u"x");
    board.machine.Press(Enter);
    record = StoredFavorite(board.machine, 0);
    EXPECT_EQ(NameIn(*record), u"Worx");
    EXPECT_EQ((*record)[2], FavoriteIsDefault);
    OpenSlot(board, 0);
    board.machine.Press({Down, Enter});
    EXPECT_FALSE(StoredFavorite(board.machine, 0));
    EXPECT_EQ(BoardBootDeviceList().rows[0].name[0], 0);
}

TEST(FavoriteBootDevices, ANewFavoriteIsNamedInThePlatformLanguage)
{
    BootableMachine board(5);
    board.machine.Nvram().Write(u"PlatformLang", std::vector<u8>{'d', 'e', '-', 'D', 'E', 0});
    board.machine.EnterSetup();
    board.machine.Select(u"Favorit 3");
    board.machine.Press({Enter, Enter});  // The only disk option, under the name offered.
    const auto record = StoredFavorite(board.machine, 2);
    ASSERT_TRUE(record);
    EXPECT_EQ(NameIn(*record), u"Startgerät 3");
}

TEST(FavoriteBootDevices, SettingADefaultClearsTheOthersAndADamagedRecordIsNoFavorite)
{
    BootableMachine board(5);
    ChooseWork(board);
    std::vector<u8> other = *StoredFavorite(board.machine, 0);
    other[2] = FavoriteIsDefault;
    board.machine.Nvram().Write(FavoriteVariableName(3), BoardVariableGuid, VariableAttributes::StoredForAll, other);
    std::vector<u8> damaged = other;
    damaged.resize(damaged.size() - 10);
    board.machine.Nvram().Write(FavoriteVariableName(5), BoardVariableGuid, VariableAttributes::StoredForAll, damaged);
    OpenSlot(board, 0);
    board.machine.Press(Enter);
    EXPECT_EQ((*StoredFavorite(board.machine, 3))[2], 0);
    board.machine.Run([] {
        EXPECT_EQ(StatusOf(ReadFavoriteRecord(5)), EFI_COMPROMISED_DATA);
        EXPECT_EQ(SelectFavoriteDevice(8), EFI_INVALID_PARAMETER);
    });
}

TEST(FavoriteBootDevices, ThePickerCountsDownAndBootsTheDefault)
{
    BootableMachine board(5);
    ChooseWork(board);
    LeaveSetup(board.machine);
    EnablePicker(board.machine, 5);
    board.Boot();
    board.Advance(6s);  // POST's wait.
    const BootPickerWindow* picker = ActiveBootPicker();
    ASSERT_TRUE(picker);
    EXPECT_TRUE(picker->CountingDown());
    const u8 before = picker->SecondsLeft();
    board.Advance(1100ms);
    EXPECT_EQ(picker->SecondsLeft(), before - 1);
    EXPECT_FALSE(board.Booted());
    board.Advance(6s);
    EXPECT_TRUE(board.Booted());
}

// Whether the lower right corner of the 1024 x 768 screen, where the countdown stands, shows any text.
bool CountdownShown(Machine& machine)
{
    for (u32 y = 680; y < 715; ++y)
        for (u32 x = 610; x < 1024; ++x)
            if (machine.Screen().Pixel(x, y).green > 0x80)
                return true;
    return false;
}

TEST(FavoriteBootDevices, AnArrowKeyStopsTheCountdownAndEnterBootsTheChoice)
{
    BootableMachine board(5);
    ChooseWork(board);
    LeaveSetup(board.machine);
    EnablePicker(board.machine, 3);
    board.Boot();
    board.Advance(6s);
    ASSERT_TRUE(ActiveBootPicker());
    EXPECT_TRUE(CountdownShown(board.machine));
    board.Press(Right);
    EXPECT_FALSE(ActiveBootPicker()->CountingDown());
    EXPECT_FALSE(CountdownShown(board.machine)) << "a stopped countdown no longer promises a boot";
    board.Advance(10s);
    EXPECT_FALSE(board.Booted());
    ASSERT_TRUE(ActiveBootPicker());
    board.Press(Escape);  // Leaves with the default, which boots.
    EXPECT_TRUE(board.Booted());
}

}  // namespace

namespace {

// The first path of a stored Boot#### option.
std::vector<u8> OptionPath(Machine& machine, u16 number)
{
    const auto option = machine.Nvram().Read(FormatString(u"Boot%04X", number)).value();
    const u16 length = static_cast<u16>(option[4] | option[5] << 8);
    usize at = 6;
    while (option[at] != 0 || option[at + 1] != 0)
        at += 2;
    at += 2;
    return {option.begin() + static_cast<long>(at), option.begin() + static_cast<long>(at + length)};
}

void StoreFavorite(Machine& machine, u8 slot, const std::vector<u8>& path, std::u16string_view name, bool isDefault)
{
    std::vector<u8> record(67 + path.size() + 38);
    record[0] = 1;
    record[1] = 3;
    record[2] = isDefault ? FavoriteIsDefault : 0;
    for (usize i = 0; i < name.size(); ++i) {
        record[3 + 2 * i] = static_cast<u8>(name[i]);
        record[4 + 2 * i] = static_cast<u8>(name[i] >> 8);
    }
    std::copy(path.begin(), path.end(), record.begin() + 67);
    machine.Nvram().Write(FavoriteVariableName(slot), BoardVariableGuid, VariableAttributes::StoredForAll, record);
}

TEST(BootPicker, SixDevicesShowFourAroundTheLastDefaultAndTheArrowsScroll)
{
    BootableMachine board(1);
    for (int disk = 1; disk < 6; ++disk)
        board.machine.AddDisk(u"DISK", u"Hosted SATA Disk")
            .Write(u"\\EFI\\BOOT\\BOOTX64.EFI", std::vector<u8>{'M', 'Z', 0x90, 0x00});
    board.Boot();
    for (u8 slot = 0; slot < 6; ++slot)
        StoreFavorite(board.machine, slot, OptionPath(board.machine, slot), u"Disk", slot == 1 || slot == 5);
    EnablePicker(board.machine, 0);
    board.Boot();
    board.Advance(2s);
    const BootPickerWindow* picker = ActiveBootPicker();
    ASSERT_TRUE(picker);
    EXPECT_FALSE(picker->CountingDown());
    EXPECT_EQ(picker->focus, 5);  // The later default wins.
    EXPECT_EQ(picker->firstVisible, 2);
    EXPECT_EQ(picker->lastVisible, 5);
    board.Press(Left);
    board.Press(Left);
    board.Press(Left);
    EXPECT_EQ(picker->firstVisible, 2);
    board.Press(Left);
    EXPECT_EQ(picker->focus, 1);
    EXPECT_EQ(picker->firstVisible, 1);
    EXPECT_EQ(picker->lastVisible, 4);
    board.Press(End);
    EXPECT_EQ(picker->lastVisible, 5);
    board.Advance(30s);
    EXPECT_FALSE(board.Booted());  // Without a countdown only a choice ends it.
    board.Press(Enter);
    EXPECT_TRUE(board.Booted());
}

// The tablet at a pixel of the 1024 x 768 screen: down, then up, for a click.
void TouchAt(BootableMachine& board, u64 x, u64 y, bool pressed)
{
    board.Abandoning(
        [&] { board.machine.Touch(x * hosted::Tablet::Range / 1023, y * hosted::Tablet::Range / 767, pressed); });
    board.Advance(200ms);  // The pointer service reads the tablet on its own timer.
}

// The pointer moves there, then presses and lets go, unless the press ended the boot.
void ClickAt(BootableMachine& board, u64 x, u64 y)
{
    TouchAt(board, x, y, false);
    TouchAt(board, x, y, true);
    if (board.Booted())
        return;
    TouchAt(board, x, y, false);
    board.Advance(1s);  // Apart, so that no two clicks make a double click.
}

TEST(BootPicker, ThePointerStopsTheCountTheArrowsScrollAndAClickOnADeviceBootsIt)
{
    BootableMachine board(1, {.tablet = true});
    for (int disk = 1; disk < 6; ++disk)
        board.machine.AddDisk(u"DISK", u"Hosted SATA Disk")
            .Write(u"\\EFI\\BOOT\\BOOTX64.EFI", std::vector<u8>{'M', 'Z', 0x90, 0x00});
    board.Boot();
    for (u8 slot = 0; slot < 6; ++slot)
        StoreFavorite(board.machine, slot, OptionPath(board.machine, slot), u"Disk", slot == 0);
    EnablePicker(board.machine, 5);
    board.Boot();
    board.Advance(2s);
    const BootPickerWindow* picker = ActiveBootPicker();
    ASSERT_TRUE(picker);
    ASSERT_TRUE(picker->CountingDown());
    EXPECT_EQ(picker->focus, 0);

    // The right arrow stands in the middle of the margin right of the four places, above the names.
    const i32 margin = picker->LeftMargin();
    const u64 arrowX = static_cast<u64>(margin + BootPickerWindow::ColumnWidth * 4 + margin / 2);
    for (int click = 0; click < 4; ++click)
        ClickAt(board, arrowX, 466);
    EXPECT_FALSE(picker->CountingDown()) << "the pointer stops the count";
    EXPECT_EQ(picker->focus, 4);
    EXPECT_EQ(picker->firstVisible, 1);
    EXPECT_EQ(picker->lastVisible, 4);
    board.Advance(10s);
    EXPECT_FALSE(board.Booted());

    // The left arrow in the left margin; a click on a device's icon boots that device.
    ClickAt(board, static_cast<u64>(margin / 2), 466);
    EXPECT_EQ(picker->focus, 3);
    const u64 thirdPlaceX = static_cast<u64>(margin + BootPickerWindow::ColumnWidth * 2 + 60);
    ClickAt(board, thirdPlaceX, BootPickerWindow::IconTop + 60);
    ASSERT_TRUE(board.Booted());
    EXPECT_EQ(board.machine.Nvram().Read(u"BootCurrent"), (std::vector<u8>{3, 0})) << "the third place's device";
}

}  // namespace
