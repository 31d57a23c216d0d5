// A long random walk, or the replay of one that failed, by hand; ctest runs only the short walks of
// RandomTourTest.cpp. The walk is named by the environment:
//   TORVEX_TOUR_SEED=7 TORVEX_TOUR_ACTIONS=50000 build/tests/tour_walk
// with TORVEX_TOUR_FAULTS=8 for a fault in about one action of eight. A failure names its seed and action number,
// which replay it as TORVEX_TOUR_SEED and TORVEX_TOUR_ACTIONS.
#include <cstdio>
#include <gtest/gtest.h>

#include "tests/faults/Tour.h"

TEST(TourWalk, TheWalkOfTheSeedInTheEnvironment)
{
    const std::optional<u64> seed = faults::FromEnvironment("TORVEX_TOUR_SEED");
    ASSERT_TRUE(seed) << "TORVEX_TOUR_SEED names the walk";
    faults::WalkAndReport(*seed, faults::FromEnvironment("TORVEX_TOUR_ACTIONS").value_or(1500),
                          faults::FromEnvironment("TORVEX_TOUR_FAULTS").value_or(0));
}
