/*
 * Checks the variables and flags that mirror parts of Setup: "Ep", the save counter, the toggle
 * key's flag and the storage settings brought back with the defaults. Saving is simulated by
 * calling the hook that runs after saved changes, so most tests store a Setup, call SaveInSetup
 * and read the mirrors back. The last test goes through the setup screen with key presses instead
 * and reads the variable cache, since it never saves.
 */
#include <cstring>
#include <gtest/gtest.h>

#include "BuildSettings.h"
#include "SetupVariable.h"
#include "core/support/Hooks.h"
#include "core/variables/VariableCache.h"
#include "post/hooks/SetupMirrors.h"
#include "tests/firmware/Machine.h"

namespace {

using namespace hosted::keys;

std::vector<u8> StoredSetup(Machine& machine)
{
    // A missing variable gives an empty vector, so StoreSetup fails on its size check instead of
    // throwing.
    return machine.Nvram().Read(u"Setup", SetupVariableGuid).value_or(std::vector<u8>{});
}

void StoreSetup(Machine& machine, const std::function<void(SetupVariable&)>& change)
{
    std::vector<u8> bytes = StoredSetup(machine);
    // Guards the cast below, which needs a whole SetupVariable. A failed ASSERT leaves this
    // function only; the calling test goes on.
    ASSERT_EQ(bytes.size(), sizeof(SetupVariable));
    change(*reinterpret_cast<SetupVariable*>(bytes.data()));
    machine.Nvram().Write(u"Setup", SetupVariableGuid, VariableAttributes::StoredForAll, bytes);
}

template <typename T>
T At(const std::vector<u8>& bytes, usize offset)
{
    T value{};
    // Copied bytewise, so the offset need not be aligned for T. Nothing checks the range: offset +
    // sizeof(T) must lie within the bytes.
    std::memcpy(&value, bytes.data() + offset, sizeof(T));
    return value;
}

constexpr Guid EpGuid = "73DAD563-8F27-42AF-918F-8651EB0A93EF"_guid;
constexpr Guid CountGuid = "81C76078-BFDE-4368-9790-570914C01A65"_guid;

void SaveInSetup(Machine& machine)
{
    machine.Run([] { CallHook(HookAfterSaveChanges); });
}

TEST(SetupMirrors, SavingMirrorsEpWhileItIsEnabledAndCountsEverySave)
{
    Machine machine;
    machine.Boot();
    StoreSetup(machine, [](SetupVariable& setup) {
        setup.epEnable = 1;
        setup.epMode = 2;
        setup.epPolicy = 0x11223344;
        setup.epKeyA = 0x0102030405060708;
        setup.epKeyB = 0x1112131415161718;
    });
    SaveInSetup(machine);
    const auto ep = machine.Nvram().Read(u"Ep", EpGuid);
    ASSERT_TRUE(ep);
    // The checks below rely on these 32 bytes: enable at 1, mode at 2, the two keys at 8 and 16,
    // the policy at 24.
    ASSERT_EQ(ep->size(), 32u);
    EXPECT_EQ((*ep)[1], 1);
    EXPECT_EQ((*ep)[2], 2);
    // The keys are stored XORed with constants of the build, so they differ from the values in
    // Setup; the mode and the policy are stored as they are.
    EXPECT_EQ(At<u64>(*ep, 8), 0x0102030405060708 ^ BuildSettings::EpScrambleFirst);
    EXPECT_EQ(At<u64>(*ep, 16), 0x1112131415161718 ^ BuildSettings::EpScrambleSecond);
    EXPECT_EQ(At<u32>(*ep, 24), 0x11223344u);
    EXPECT_EQ(At<u32>(machine.Nvram().Read(u"SetUpdateCountVar", CountGuid).value(), 0), 1u);

    // Unchanged fields leave "Ep" alone: bytes that another driver keeps in it stay.
    std::vector<u8> marked = *ep;
    // Byte 28 lies behind the policy's four bytes (24 to 27). A save that wrote "Ep" anew would
    // lose the mark.
    marked[28] = 0x5A;
    machine.Nvram().Write(u"Ep", EpGuid, VariableAttributes::StoredForAll, marked);
    SaveInSetup(machine);
    EXPECT_EQ(machine.Nvram().Read(u"Ep", EpGuid), marked);
    // The counter rises even when the save changed nothing in "Ep".
    EXPECT_EQ(At<u32>(machine.Nvram().Read(u"SetUpdateCountVar", CountGuid).value(), 0), 2u);

    StoreSetup(machine, [](SetupVariable& setup) { setup.epEnable = 0; });
    SaveInSetup(machine);
    // Switching it off deletes the variable rather than storing a zero in it.
    EXPECT_FALSE(machine.Nvram().Read(u"Ep", EpGuid));
}

TEST(SetupMirrors, EpGoesWhenSetupCannotBeRead)
{
    Machine machine;
    machine.Boot();
    machine.Nvram().Write(u"Ep", EpGuid, VariableAttributes::StoredForAll, std::vector<u8>(32, 1));
    // Twelve bytes are too short for a SetupVariable, and the existing "Ep" must not survive a
    // save on that basis.
    machine.Nvram().Write(u"Setup", SetupVariableGuid, VariableAttributes::StoredForAll, std::vector<u8>(12, 0));
    SaveInSetup(machine);
    EXPECT_FALSE(machine.Nvram().Read(u"Ep", EpGuid));
}

TEST(SetupMirrors, TheToggleKeyFlipsTheFlagOncePerPressAndReachesSetupOnlyWhenSaved)
{
    Machine machine;
    machine.Boot();
    // Expected to be 0 or 1. Starting from 0, the flag goes true, false, true with the first three
    // presses and stays true with the last.
    const u8 before = StoredSetup(machine)[offsetof(SetupVariable, postToggle)];
    const hosted::Key leftOnly{ScanCode::F4, 0, KeyShiftState::LeftShift | KeyShiftState::LeftControl};
    const hosted::Key rightShift{ScanCode::F4, 0, KeyShiftState::RightShift | KeyShiftState::LeftControl};
    // Both shifts and both controls together still count as one press, so the flag flips once.
    const hosted::Key allFour{ScanCode::F4, 0,
                              KeyShiftState::LeftShift | KeyShiftState::RightShift | KeyShiftState::LeftControl |
                                  KeyShiftState::RightControl};
    // Control without shift is not the toggle key and leaves the flag alone.
    const hosted::Key noShift{ScanCode::F4, 0, KeyShiftState::LeftControl};
    machine.Press(leftOnly);
    EXPECT_EQ(PostToggleFlag(), before == 0);
    machine.Press(rightShift);
    EXPECT_EQ(PostToggleFlag(), before == 1);
    machine.Press(allFour);
    EXPECT_EQ(PostToggleFlag(), before == 0);
    machine.Press(noShift);
    EXPECT_EQ(PostToggleFlag(), before == 0);
    // Until a save the presses change only the flag in memory. Three flips, an odd number, then
    // leave the opposite of the first value in Setup.
    EXPECT_EQ(StoredSetup(machine)[offsetof(SetupVariable, postToggle)], before);
    SaveInSetup(machine);
    EXPECT_EQ(StoredSetup(machine)[offsetof(SetupVariable, postToggle)], before == 0 ? 1 : 0);
}

}  // namespace

namespace {

u8 CachedSetupByte(usize offset)
{
    u8 value = 0;
    // Read from the cache, where loaded defaults are visible before anything is saved.
    VariableCache().ReadValue(0, static_cast<u32>(offset), MutableBytesOf(value));
    return value;
}

TEST(SetupMirrors, LoadingDefaultsRestoresTheStorageSettingsAndTheKeyStatusOnlyWhenTheUserAgrees)
{
    Machine machine;
    // Byte 1 returns as rstEnable (7), byte 2 as sataMode (3), byte 3 as raidOptionRom (5) and
    // byte 4 as nvmeRaid (9).
    machine.Nvram().Write(u"TVXRSTConfigData", BoardVariableGuid, VariableAttributes::StoredForAll,
                          std::vector<u8>{1, 7, 3, 5, 9});
    machine.Nvram().Write(u"KEK", GlobalVariableGuid, VariableAttributes::StoredForAll, std::vector<u8>(40, 0));
    machine.EnterSetup();
    EXPECT_FALSE(machine.Nvram().Read(u"SecureVarPresent", "7B59104A-C00D-4158-87FF-F04D6396A915"_guid));

    machine.Press({F9, Right, Enter});  // "No".
    EXPECT_NE(CachedSetupByte(offsetof(SetupVariable, rstEnable)), 7);
    EXPECT_EQ(CachedSetupByte(offsetof(SetupVariable, storageRestored)), 0);
    EXPECT_FALSE(machine.Nvram().Read(u"SecureVarPresent", "7B59104A-C00D-4158-87FF-F04D6396A915"_guid));

    // Without the Right key, Enter takes the button that is selected first, which agrees.
    machine.Press({F9, Enter});
    EXPECT_EQ(CachedSetupByte(offsetof(SetupVariable, rstEnable)), 7);
    EXPECT_EQ(CachedSetupByte(offsetof(SetupVariable, sataMode)), 3);
    EXPECT_EQ(CachedSetupByte(offsetof(SetupVariable, raidOptionRom)), 5);
    EXPECT_EQ(CachedSetupByte(offsetof(SetupVariable, nvmeRaid)), 9);
    EXPECT_EQ(CachedSetupByte(offsetof(SetupVariable, storageRestored)), 1);
    // The platform's own defaults follow.
    EXPECT_EQ(CachedSetupByte(offsetof(SetupVariable, platformSettings) + 12), 4);
    // Only KEK is stored, and without a default, so its entry, the fifth, is 1 for Present.
    EXPECT_EQ(machine.Nvram().Read(u"SecureVarPresent", "7B59104A-C00D-4158-87FF-F04D6396A915"_guid),
              (std::vector<u8>{0, 0, 0, 0, 1, 0}));
}

}  // namespace
