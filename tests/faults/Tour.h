// A walk over the board's screens by random keys, clicks, drags and time, from a seed. Each boot starts at one of
// the places that a user reaches (the easy page and its tiles, the advanced pages, the board's tools, the boot menu,
// POST), and the walk goes on from there wherever the actions lead: a reset or a boot starts the next one. The same
// seed walks the same way, so a fault is replayed from its seed and action number.
#pragma once

#include <cstdio>
#include <deque>
#include <optional>
#include <string>

#include "tests/firmware/Machine.h"

namespace faults {

// A small generator whose sequence is the same on every library.
class Random {
public:
    explicit Random(u64 seed) : state_(seed) {}
    u64 Next();
    // 0 to bound - 1.
    u64 Below(u64 bound) { return Next() % bound; }
    bool OneIn(u64 n) { return Below(n) == 0; }

private:
    u64 state_;
};

struct TourFigures {
    u64 actions = 0;
    u64 boots = 0;
    u64 resets = 0;
    u64 handovers = 0;
    u64 setupExits = 0;
    // Boots that reset or handed over with setup, a tool or the boot menu on the screen.
    u64 endedWithScreenOpen = 0;
    u64 faultsArmed = 0;
    // The pool that a setup left behind at its reset, beyond what one that was left at once leaves.
    i64 worstLeftAtReset = 0;
    usize peakPool = 0;
    // The most that the pool held at once, inside an action as well.
    usize peakWithinActions = 0;
    // The action after which the pool was at its peak, with the boot's first step.
    std::string peakAt;
    // With TORVEX_TOUR_HOLDERS=bytes: the blocks of at least that size that were held at the peak, a line each
    // with the return addresses of the calls that allocated it (for addr2line).
    std::string peakHolders;
};

class Tour {
public:
    // A machine of the seed's choosing: its display size, its pointers and its disks; without the services named.
    explicit Tour(u64 seed, const std::vector<Guid>& withheld = {});
    ~Tour();
    Tour(const Tour&) = delete;
    Tour& operator=(const Tour&) = delete;

    // Takes `count` more actions. A fault (a failed check of the machine's, a pool that grows from setup to setup,
    // a boot that leaves nothing to act on) is reported as a test failure with the seed and the action.
    void Walk(u64 count);
    // From now on, about one action in `oneIn` meets a fault while it runs: an allocation, a SetVariable or a file
    // write that fails.
    void InjectFaults(u64 oneIn) { faultOneIn_ = oneIn; }

    const TourFigures& Figures() const { return figures_; }
    // What the last actions were, for a report.
    std::string Recent() const;
    u64 Seed() const { return seed_; }
    // The display is 1920 x 1080, where setup has its pool budget.
    bool FullHd() const { return machine_.Setup().monitorWidth == 1920 && machine_.Setup().monitorHeight == 1080; }
    u64 Action() const { return figures_.actions; }

private:
    void StartBoot();
    void ArmFault();
    void DisarmFaults();
    void LeaveAtTheEnd();
    void Act();
    void Key();
    void Click();
    void Drag();
    void Wheel();
    void Ticks();
    void AfterAction();
    void Note(std::string what);
    void MeasureReset();
    void NoteEndedWithAScreenOpen();
    void CalibrateReset();
    void NoteHolders(usize pool);

    u64 seed_;
    Random random_;
    Machine machine_;
    TourFigures figures_;
    std::deque<std::string> recent_;
    // What a setup that is left at once by F10 leaves in the pool at its reset.
    std::optional<usize> resetBaseline_;
    bool inSetupThisBoot_ = false;
    u64 faultOneIn_ = 0;
    std::string bootStart_;
    bool recordHolders_ = false;
    // With TORVEX_TOUR_SCREENS=path: a hash of the screen after every action goes there.
    std::FILE* screens_ = nullptr;
};

// A number from the environment, for the length, seed and faults of a walk that is run by hand.
std::optional<u64> FromEnvironment(const char* name);

// Walks `actions` actions of the seed's walk, prints its figures and fails the test on a fault, a leak, or, at
// 1920 x 1080, a pool that held more than setup's budget at once.
void WalkAndReport(u64 seed, u64 actions, u64 faultOneIn = 0);

}  // namespace faults
