// A save that meets a fault at each of its steps in turn: an allocation that fails, a SetVariable that fails, the
// power that goes after a write. Whatever happens, each variable is stored as it was or as the user set it, a reset
// follows only a save that stored everything, and the next boot reaches setup and boots with every boot option.
// A run leaves setup as a user would before the next boot: the hosted machine cannot start a boot over a setup that
// an earlier one left open, which real firmware never meets.
#include <gtest/gtest.h>
#if __has_feature(address_sanitizer)
#include <sanitizer/lsan_interface.h>
#endif

#include "SetupVariable.h"
#include "board/BootOptions.h"
#include "core/support/Format.h"
#include "core/support/PostState.h"
#include "core/variables/LoadOptions.h"
#include "core/variables/VariableCache.h"
#include "tests/faults/FaultRuns.h"
#include "tests/firmware/Machine.h"
#include "ui/ApplicationObject.h"

namespace {

using namespace hosted::keys;
using namespace std::chrono_literals;
using faults::Store;

constexpr usize FastBoot = offsetof(SetupVariable, fastBoot);

// A machine with two boot options on its disk, in setup with three edits pending: a setting, the timeout and the
// boot order.
struct EditedSetup {
    Machine machine;
    hosted::FileTree& disk = machine.AddDisk();
    Store before;
    u8 fastBoot = 0;

    EditedSetup()
    {
        disk.Write(u"\\EFI\\BOOT\\BOOTX64.EFI", std::vector<u8>{'M', 'Z', 0x90, 0});
        disk.Write(u"\\EFI\\one.efi", std::vector<u8>{'M', 'Z', 0x90, 0});
        for (const u16 number : {1, 2}) {
            const auto volume = DevicePath::Parse(disk.DevicePath());
            DevicePath path;
            path.AddNode(*volume->Find<HardDriveNode>());
            path.AddNode(NodeKind::FilePath, TerminatedBytes(String(u"\\EFI\\one.efi")));
            machine.Nvram().Write(FormatString(u"Boot%04X", number),
                                  BuildLoadOption({load_option::Active, FormatString(u"Option %d", number), path}));
        }
        machine.Nvram().Write(u"BootOrder", std::vector<u8>{1, 0, 2, 0});
        // One boot settles what the board and the driver store for themselves, so that a save stores only the edits.
        machine.EnterSetup();
        machine.Press({F10, Enter});
        before = machine.Nvram().All();
    }

    // Into setup from the stored state, with the edits made as the controls make them.
    void EnterAndEdit()
    {
        faults::Restore(machine, before);
        machine.EnterAdvancedSetup();
        machine.Run([this] {
            SetupVariableCache& cache = VariableCache();
            cache.ReadValue(Variable::Setup, FastBoot, MutableBytesOf(fastBoot));
            fastBoot ^= 1;
            cache.WriteValue(Variable::Setup, FastBoot, BytesOf(fastBoot));
            cache.WriteValue(Variable::Timeout, 0, BytesOf(u16{7}));
            cache.WriteValue(Variable::BootOrder, 0, std::array<u8, 4>{2, 0, 1, 0});
        });
    }

    // A save that met no fault.
    Store Saved()
    {
        EnterAndEdit();
        machine.Press({F10, Enter});
        EXPECT_TRUE(machine.WasReset());
        return machine.Nvram().All();
    }

    // Out of a setup that a fault left open: the report dismissed, then a save that now meets no fault.
    void LeaveSetup(const std::string& context)
    {
        machine.Nvram().StopFailing();
        machine.Pool().StopFailing();
        if (machine.Running())
            machine.Press({Enter, F10, Enter});
        if (machine.Running())
            machine.Press({Escape, Escape, F10, Enter});
        ASSERT_FALSE(machine.Running()) << context << ": setup cannot be left after the fault";
    }

    // The next boots: one reaches setup, one boots the first option, and every boot option is there.
    void ExpectTheNextBootsWork(const std::string& context)
    {
        faults::ExpectBootOptionsKept(machine, before, context);
        machine.EnterSetup();
        EXPECT_TRUE(Application()) << context;
        machine.Press({F10, Enter});
        // The loader takes the machine over where the boot stands, and what that boot held is never freed.
#if __has_feature(address_sanitizer)
        const __lsan::ScopedDisabler abandoned;
#endif
        machine.Boot();
        machine.RunUntil([&] { return !machine.Running(); }, 30s);
        EXPECT_TRUE(machine.HandedOverTo()) << context;
    }
};

// Setup answers a save that could not store everything by saying so and staying; one that it says it stored is all
// there.
void ExpectHonestOutcome(EditedSetup& setup, const Store& saved, const std::string& context)
{
    Machine& machine = setup.machine;
    faults::ExpectEachVariableOldOrNew(machine, setup.before, saved, context);
    if (machine.WasReset())
        EXPECT_TRUE(faults::SameStore(machine.Nvram().All(), saved))
            << context << ": reset after a partial save:" << faults::Differences(machine.Nvram().All(), saved);
}

TEST(SaveFaults, EachSetVariableOfASaveFailingInTurnIsReportedAndDamagesNothing)
{
    EditedSetup setup;
    const usize start = setup.machine.Nvram().Writes();
    const Store saved = setup.Saved();
    const usize writes = setup.machine.Nvram().Writes() - start;
    ASSERT_GT(writes, 2u);
    // Each write that the save tries, and one beyond, which finds none.
    for (usize failing = 0; failing <= writes + 1; ++failing) {
        const std::string context = "write " + std::to_string(failing) + " of " + std::to_string(writes) + " failing";
        setup.EnterAndEdit();
        setup.machine.Nvram().FailWrites(EFI_DEVICE_ERROR, 1, failing);
        setup.machine.Press({F10, Enter});
        const bool failed = !setup.machine.Nvram().FailurePending();
        setup.machine.Nvram().StopFailing();
        ExpectHonestOutcome(setup, saved, context);
        if (failed && !setup.machine.WasReset()) {
            // The edits are still pending: a second try stores them all.
            setup.machine.Press({Enter, F10, Enter});
            EXPECT_TRUE(setup.machine.WasReset()) << context;
            EXPECT_TRUE(faults::SameStore(setup.machine.Nvram().All(), saved))
                << context << ": on the second try:" << faults::Differences(setup.machine.Nvram().All(), saved);
        }
        setup.LeaveSetup(context);
        setup.ExpectTheNextBootsWork(context);
    }
}

TEST(SaveFaults, PowerLostAfterEachWriteOfASaveLeavesABootableMachineWithEveryBootOption)
{
    EditedSetup setup;
    // What the store holds after each write of the save is what the power going there leaves.
    std::vector<Store> states;
    setup.EnterAndEdit();
    setup.machine.Nvram().AfterEachWrite([&] { states.push_back(setup.machine.Nvram().All()); });
    setup.machine.Press({F10, Enter});
    setup.machine.Nvram().AfterEachWrite({});
    ASSERT_TRUE(setup.machine.WasReset());
    ASSERT_GT(states.size(), 2u);
    const Store saved = states.back();
    for (usize write = 0; write < states.size(); ++write) {
        const std::string context =
            "power lost after write " + std::to_string(write + 1) + " of " + std::to_string(states.size());
        faults::Restore(setup.machine, states[write]);
        faults::ExpectEachVariableOldOrNew(setup.machine, setup.before, saved, context);
        setup.ExpectTheNextBootsWork(context);
    }
}

TEST(SaveFaults, EachAllocationOfASaveFailingInTurnEndsInAnErrorOrAWholeSave)
{
    EditedSetup setup;
    setup.EnterAndEdit();
    const usize mark = setup.machine.Pool().Mark();
    setup.machine.Press({F10, Enter});
    ASSERT_TRUE(setup.machine.WasReset());
    const usize allocations = setup.machine.Pool().Mark() - mark;
    const Store saved = setup.machine.Nvram().All();
    for (const usize failing : faults::Spread(allocations)) {
        const std::string context = "allocation " + std::to_string(failing) + " of " + std::to_string(allocations);
        setup.EnterAndEdit();
        setup.machine.Pool().FailNext(1, failing);
        setup.machine.Press({F10, Enter});
        setup.machine.Pool().StopFailing();
        ExpectHonestOutcome(setup, saved, context);
        setup.LeaveSetup(context);
        setup.ExpectTheNextBootsWork(context);
    }
}

}  // namespace
