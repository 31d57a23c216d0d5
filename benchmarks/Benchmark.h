// What the benchmarks share: a pool on the host's heap in place of the firmware's, and the best of several timings.
#pragma once

#include <functional>

// Lets the driver's code allocate as it does on the firmware, from the host's heap, with no firmware under it.
void AttachBenchmarkFirmware();

// The shortest of `runs` timings, in seconds: the one that the rest of the machine disturbed least. Each is the
// processor time of the calling thread, so that on a shared machine the time spent waiting for a core is not counted
// as the work's.
double BestSeconds(int runs, const std::function<void()>& run);

// The shortest timings of two things, measured by turns, so that a spell of load on the machine falls on both alike.
struct BestPair {
    double first;
    double second;
};
BestPair BestSecondsByTurns(int runs, const std::function<void()>& first, const std::function<void()>& second);
