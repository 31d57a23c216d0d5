// The machine's sense of time. Nothing here sleeps: time passes only when a test, a stall or a wait moves it on, and
// the timers that fall due on the way fire in order.
#pragma once

#include <chrono>

#include "uefi/Types.h"

namespace hosted {

// The firmware counts in the timer's unit of 100 ns.
using Ticks = std::chrono::duration<u64, std::ratio<1, 10'000'000>>;

class VirtualClock {
public:
    Ticks Now() const { return now_; }
    void MoveTo(Ticks time)
    {
        if (time > now_)
            now_ = time;
    }

    // The wall clock that GetTime reads: the time that SetTime gave, moved on by the virtual time since.
    EfiTime WallClock() const;
    void SetWallClock(const EfiTime& time);

private:
    Ticks now_{};
    i64 wallSecondsAtZero_ = 1'798'761'600;  // 2027-01-01 00:00:00, so that every test sees the same date.
    i16 timeZone_ = 0x07FF;                  // Unspecified.
    u8 daylight_ = 0;
};

bool IsValidTime(const EfiTime& time);

}  // namespace hosted
