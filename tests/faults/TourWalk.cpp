// A long random walk, or the replay of one that failed, by hand; ctest runs only the short walks of
// RandomTourTest.cpp. The walk is named by the environment:
//   TORVEX_TOUR_SEED=7 TORVEX_TOUR_ACTIONS=50000 build/tests/tour_walk
// with TORVEX_TOUR_FAULTS=8 for a fault in about one action of eight. A failure names its seed and action number,
// which replay it as TORVEX_TOUR_SEED and TORVEX_TOUR_ACTIONS. TORVEX_TOUR_WIDE=1 walks at 1920 x 1080 whatever the
// seed; TORVEX_TOUR_HOLDERS=262144 lists the blocks of 256 KiB and more that were held at the pool's peak, with who
// allocated them (addresses for addr2line); TORVEX_TOUR_SCREENS=file writes a hash of the screen after every action,
// so that two builds can be shown to draw the same walk alike.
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
