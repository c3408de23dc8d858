// The length of a device found by reading where the system does not tell it.
#include "platform/RawFile.h"

#include <gtest/gtest.h>

// Replaces the device with a lambda whose read succeeds only when the whole 512-byte sector lies
// inside the length, and requires the exact length back within 98 calls.
TEST(FindReadableLength, EndsWhereTheReadsEnd) {
    const uint64_t cases[] = {0, 512, 1024, 512 * 3, 64ull << 20, (64ull << 20) + 512, 2000398934016ull};
    for (const uint64_t length : cases) {
        int reads = 0;
        const uint64_t found = FindReadableLength([&](uint64_t offset) {
            ++reads;
            EXPECT_EQ(offset % 512, 0u);
            return offset + 512 <= length;
        });
        EXPECT_EQ(found, length);
        EXPECT_LE(reads, 2 * 48 + 2) << length;
    }
}

TEST(FindReadableLength, StopsAtItsCapWhenEveryReadSucceeds) {
    int reads = 0;
    const uint64_t found = FindReadableLength([&](uint64_t) {
        ++reads;
        return true;
    });
    // With no failing read the answer is 2^47 sectors of 512 bytes, 2^56 bytes.
    EXPECT_EQ(found, (uint64_t{1} << 47) * 512);
    EXPECT_LE(reads, 2 * 48 + 2);
}
