// UtcToLocal against the C library's own conversion, across offset changes of several zones.
#include "platform/Clock.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <cstdlib>
#include <ctime>
#include <string>

TEST(LocalTime, AgreesWithLocaltimeAcrossOffsetChangesOfManyZones) {
    // The native conversion keeps the offset of a quarter of an hour; every stamp must still read as
    // localtime_r reads it, at the changes of zones that move by 30 or 45 minutes too.
    const char* old = std::getenv("TZ");
    const std::string saved = old ? old : "";
    for (const char* zone : {"UTC", "Europe/Berlin", "America/St_Johns", "Australia/Lord_Howe", "Pacific/Chatham",
                             "Asia/Kathmandu", "America/New_York"}) {
        setenv("TZ", zone, 1);
        tzset();
        int bad = 0;
        // Every 5 minutes over two years (all their changes), then a sparse walk over two centuries.
        for (int64_t t = 1700000000, step = 301; t < 4102444800LL && bad < 3; t += step) {
            if (t > 1763000000)
                step = 7919 * 13;
            tagLocalTime mine;
            struct tm theirs;
            const time_t secs = static_cast<time_t>(t);
            ASSERT_TRUE(localtime_r(&secs, &theirs));
            ASSERT_TRUE(UtcToLocal(t, &mine));
            const bool same = mine.year == theirs.tm_year + 1900 && mine.month == theirs.tm_mon + 1 &&
                              mine.day == theirs.tm_mday && mine.hour == theirs.tm_hour &&
                              mine.minute == theirs.tm_min && mine.second == theirs.tm_sec &&
                              mine.dayOfWeek == theirs.tm_wday;
            if (!same)
                ++bad;
            EXPECT_TRUE(same) << zone << " at " << t;
        }
    }
    if (old)
        setenv("TZ", saved.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
}
#endif
