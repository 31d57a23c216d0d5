// Random walks over every screen: a short walk of a few seeds, with the other tests. The walks at 1920 x 1080 also
// keep setup's pool within its budget. A long walk, or the replay of a
// fault by its seed and action number, is build/tests/tour_walk (TourWalk.cpp).
#include <gtest/gtest.h>

#include "tests/faults/Tour.h"

namespace {

using faults::FromEnvironment;
using faults::WalkAndReport;

// Each walk in a process of its own, as the tests run.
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

}  // namespace
