// FAT and exFAT time stamps: the packed date and time words with their 10 ms and time-zone fields.
#pragma once

#include "platform/String.h"

#include <cstdint>

/// One decoded time stamp. FAT stores the local wall-clock time of the writer with no zone; exFAT
/// may add the writer's offset from UTC, which is then kept here.
struct tagFATTime {
    int year = 0;
    int month = 0;
    int day = 0;
    int hour = 0;
    int minute = 0;
    int second = 0;
    int centiseconds = 0;      ///< hundredths of a second beyond second (the 10 ms fields)
    bool hasUtcOffset = false; ///< exFAT: the offset field was marked valid
    int utcOffsetMinutes = 0;  ///< local time minus UTC, in minutes (multiples of 15)
};

/// Decodes a FAT date word (day bits 0-4, month 5-8, year since 1980 9-15) and time word (2-second
/// units 0-4, minute 5-10, hour 11-15); tenMs is the creation time's 10 ms count (0 to 199), 0
/// for the other stamps. False when a field is out of range (a zero date means "never set").
[[nodiscard]] bool DecodeFATDateTime(uint16_t date, uint16_t time, uint8_t tenMs, tagFATTime* out);

/// Decodes an exFAT time stamp (time word in the low half, date word in the high half), its 10 ms
/// count and its UTC offset byte (bit 7 valid, bits 0-6 a signed count of 15 minutes).
[[nodiscard]] bool DecodeExFATTimestamp(uint32_t stamp, uint8_t tenMs, uint8_t utcOffset, tagFATTime* out);

/// Seconds since 1970 of the stamp: UTC when the stamp carries its offset, otherwise the wall-clock
/// fields read as if they were UTC (the caller knows which zone the writer used).
int64_t FATTimeToUnixSeconds(const tagFATTime& t);

/// "%04d-%02d-%02d  %02d:%02d" (two blanks) of a date and time word, seconds left out; the fields
/// are shown as stored, even when they are out of range.
CString FormatFATDateTime(uint16_t date, uint16_t time);
