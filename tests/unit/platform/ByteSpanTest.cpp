// Bounded reads fail at the end of the span instead of reading past it.
#include "platform/ByteSpan.h"

#include <gtest/gtest.h>

TEST(ByteSpan, ReadsLittleEndianAndRefusesReadsPastTheEnd) {
    const uint8_t bytes[] = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0xFF};
    const CByteSpan span(bytes, sizeof(bytes));
    uint32_t v32 = 0;
    ASSERT_TRUE(span.U32(1, &v32));
    EXPECT_EQ(0x05040302u, v32);
    uint64_t v64 = 7;
    EXPECT_FALSE(span.U64(2, &v64));
    EXPECT_EQ(7u, v64); // untouched on failure
    EXPECT_FALSE(span.Has(SIZE_MAX, 2));
    EXPECT_FALSE(span.Has(4, SIZE_MAX));
    int64_t s = 0;
    ASSERT_TRUE(span.SVar(8, 1, &s));
    EXPECT_EQ(-1, s);
    EXPECT_TRUE(span.Sub(8, 2).Empty());
}

TEST(ByteSpan, CursorStaysFailedAfterAShortRead) {
    const uint8_t bytes[] = {1, 2, 3};
    CByteCursor c(CByteSpan(bytes, 3));
    uint16_t a = 0, b = 0;
    EXPECT_TRUE(c.U16(&a));
    EXPECT_FALSE(c.U16(&b));
    uint8_t x = 0;
    EXPECT_FALSE(c.U8(&x)); // a failed cursor never reads again
    uint64_t big = 0;
    EXPECT_FALSE(CheckedMul(UINT64_MAX / 2, 3, &big));
}

TEST(ByteSpan, ReadsBigEndianSignExtendedAndRefusesReadsPastTheEnd) {
    const uint8_t bytes[] = {0xFF, 0xFE, 0x80, 0x00, 0x00, 0x01, 0x7F, 0xFF, 0xFF};
    const CByteSpan span(bytes, sizeof(bytes));
    uint16_t v16 = 0;
    uint32_t v32 = 0;
    ASSERT_TRUE(span.U16BE(0, &v16));
    EXPECT_EQ(v16, 0xFFFEu);
    ASSERT_TRUE(span.U32BE(2, &v32));
    EXPECT_EQ(v32, 0x80000001u);
    const struct {
        size_t offset, length;
        int64_t value;
    } cases[] = {{0, 1, -1}, {1, 1, -2}, {0, 2, -2}, {6, 1, 127}, {2, 3, -8388608}, {5, 4, 0x017FFFFF},
                 {1, 8, static_cast<int64_t>(0xFE80000001 * 0x1000000ull + 0x7FFFFF)}};
    for (const auto& c : cases) {
        int64_t v = 0;
        ASSERT_TRUE(span.SVarBE(c.offset, c.length, &v)) << c.offset << "+" << c.length;
        EXPECT_EQ(v, c.value) << c.offset << "+" << c.length;
    }
    int64_t v = 0;
    EXPECT_FALSE(span.SVarBE(2, 8, &v)); // one past the end
    EXPECT_FALSE(span.SVarBE(0, 0, &v));
    EXPECT_FALSE(span.SVarBE(0, 9, &v));
    EXPECT_FALSE(span.U32BE(6, &v32));
    EXPECT_FALSE(span.U16BE(8, &v16));
    EXPECT_FALSE(span.U16BE(SIZE_MAX, &v16));
}
