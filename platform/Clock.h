// Clocks: a monotonic millisecond counter and the local wall-clock time.
#pragma once

#include <cstdint>

/// Milliseconds of a monotonic clock (GetTickCount64 on Windows).
uint64_t GetTickCountMs();
/// Sleeps for at least ms milliseconds.
void SleepMs(uint32_t ms);

/// A local time, as SYSTEMTIME has it.
struct tagLocalTime {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, milliseconds = 0, dayOfWeek = 0;
};
tagLocalTime GetLocalTimeNow();
/// The local time of a UTC time given as seconds since 1970; false when it cannot be converted.
bool UtcToLocal(int64_t unixSeconds, tagLocalTime* out);
