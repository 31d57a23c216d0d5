// Random walks over every screen. A short walk of a few seeds runs with the other tests; a long one is
//   TORVEX_TOUR_SEED=7 TORVEX_TOUR_ACTIONS=50000 build/tests/hosted_tests --gtest_filter='RandomTourReplay.*'
// (with TORVEX_TOUR_FAULTS=8 a fault in about one action of eight)
// and a fault found by either is replayed by its seed, with the action number as the count.
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>

#include "tests/faults/Tour.h"

namespace {

std::optional<u64> FromEnvironment(const char* name)
{
    const char* text = std::getenv(name);
    if (!text || !*text)
        return std::nullopt;
    return std::strtoull(text, nullptr, 0);
}

void WalkAndReport(u64 seed, u64 actions, u64 faultOneIn = 0)
{
    faults::Tour tour(seed);
    tour.InjectFaults(faultOneIn);
    tour.Walk(actions);
    const faults::TourFigures& figures = tour.Figures();
    if (figures.faultsArmed > 0)
        std::printf("tour seed %llu: %llu actions met a fault\n", static_cast<unsigned long long>(seed),
                    static_cast<unsigned long long>(figures.faultsArmed));
    std::printf(
        "tour seed %llu: %llu actions, %llu boots, %llu resets (%llu as setup left), %llu hand-overs; "
        "peak pool %zu KiB (%s); at most %lld bytes more left at a reset than by a setup left at once\n",
        static_cast<unsigned long long>(seed), static_cast<unsigned long long>(figures.actions),
        static_cast<unsigned long long>(figures.boots), static_cast<unsigned long long>(figures.resets),
        static_cast<unsigned long long>(figures.setupExits), static_cast<unsigned long long>(figures.handovers),
        figures.peakPool / 1024, figures.peakAt.c_str(), static_cast<long long>(figures.worstLeftAtReset));
    if (figures.endedInSetup == 0)
        EXPECT_EQ(figures.actions, actions) << "seed " << seed;
    // Setup frees what it made as it leaves; what it keeps for the next entry is small and does not grow with use.
    EXPECT_LE(figures.worstLeftAtReset, 256 * 1024) << "seed " << seed;
}

// Each walk in a process of its own, as the tests run: a walk ends wherever its last action leaves the machine,
// and the hosted machine cannot boot the driver again over a setup that was left open.
class RandomTour : public testing::TestWithParam<u64> {};

TEST_P(RandomTour, ASeededWalkOverEveryScreenNeitherCrashesNorHangsNorLeaks)
{
    WalkAndReport(GetParam(), FromEnvironment("TORVEX_TOUR_ACTIONS").value_or(1500));
}

INSTANTIATE_TEST_SUITE_P(Seeds, RandomTour, testing::Values(1u, 2u, 3u));

// The same walks with a fault in about one action of eight: a failed allocation, SetVariable or file write.
class FaultyTour : public testing::TestWithParam<u64> {};

TEST_P(FaultyTour, ASeededWalkWhoseActionsMeetFaultsNeitherCrashesNorHangsNorLeaks)
{
    WalkAndReport(GetParam(), FromEnvironment("TORVEX_TOUR_ACTIONS").value_or(1500), 8);
}

INSTANTIATE_TEST_SUITE_P(Seeds, FaultyTour, testing::Values(11u, 12u, 13u));

// The walk of TORVEX_TOUR_SEED, for a long run or a replay.
TEST(RandomTourReplay, TheWalkOfTheSeedInTheEnvironment)
{
    const std::optional<u64> seed = FromEnvironment("TORVEX_TOUR_SEED");
    if (!seed)
        GTEST_SKIP() << "TORVEX_TOUR_SEED names no walk";
    WalkAndReport(*seed, FromEnvironment("TORVEX_TOUR_ACTIONS").value_or(1500),
                  FromEnvironment("TORVEX_TOUR_FAULTS").value_or(0));
}

}  // namespace
