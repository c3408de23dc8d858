// FAT and exFAT time stamps.
#include "fs/fat/FATTime.h"

#include "platform/Format.h"

namespace {

// Days from 1970-01-01 to a civil date of the proleptic Gregorian calendar.
int64_t DaysFromCivil(int64_t y, int m, int d) {
    y -= m <= 2 ? 1 : 0;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

bool IsLeap(int y) {
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

int DaysInMonth(int y, int m) {
    static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && IsLeap(y) ? 29 : kDays[m - 1];
}

} // namespace

bool DecodeFATDateTime(uint16_t date, uint16_t time, uint8_t tenMs, tagFATTime* out) {
    tagFATTime t;
    t.year = (date >> 9) + 1980;
    t.month = (date >> 5) & 0x0F;
    t.day = date & 0x1F;
    t.hour = time >> 11;
    t.minute = (time >> 5) & 0x3F;
    t.second = (time & 0x1F) * 2;
    if (t.month < 1 || t.month > 12 || t.day < 1 || t.day > DaysInMonth(t.year, t.month) || t.hour > 23 ||
        t.minute > 59 || t.second > 58 || tenMs > 199)
        return false;
    // The 10 ms count spans two seconds: it refines the 2-second resolution of the time word.
    t.second += tenMs / 100;
    t.centiseconds = tenMs % 100;
    *out = t;
    return true;
}

bool DecodeExFATTimestamp(uint32_t stamp, uint8_t tenMs, uint8_t utcOffset, tagFATTime* out) {
    tagFATTime t;
    if (!DecodeFATDateTime(static_cast<uint16_t>(stamp >> 16), static_cast<uint16_t>(stamp & 0xFFFF), tenMs,
                           &t))
        return false;
    if (utcOffset & 0x80) {
        // A 7-bit two's-complement count of 15-minute steps.
        int steps = utcOffset & 0x7F;
        if (steps & 0x40)
            steps -= 0x80;
        t.hasUtcOffset = true;
        t.utcOffsetMinutes = steps * 15;
    }
    *out = t;
    return true;
}

int64_t FATTimeToUnixSeconds(const tagFATTime& t) {
    int64_t s = DaysFromCivil(t.year, t.month, t.day) * 86400 + t.hour * 3600 + t.minute * 60 + t.second;
    if (t.hasUtcOffset)
        s -= static_cast<int64_t>(t.utcOffsetMinutes) * 60;
    return s;
}

CString FormatFATDateTime(uint16_t date, uint16_t time) {
    return FormatText(u"%04d-%02d-%02d  %02d:%02d", (date >> 9) + 1980, (date >> 5) & 0x0F, date & 0x1F,
                      time >> 11, (time >> 5) & 0x3F);
}
