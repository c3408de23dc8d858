// CByteBuffer: lengths read from a disk are checked, and a refused buffer is one the caller sees.
#include "app/ByteBuffer.h"

#include <gtest/gtest.h>

#include <utility>

// Exercises the outcomes of a byte buffer: a zeroed allocation, a move that hands over the bytes
// and leaves the source invalid, and a refusal, seen as IsValid false, null data and length 0.
TEST(ByteBuffer, AllocatesAndZeroes) {
    CByteBuffer buffer(4096, true);
    ASSERT_TRUE(buffer.IsValid());
    EXPECT_EQ(4096, buffer.GetLength());
    for (int i = 0; i < buffer.GetLength(); ++i)
        ASSERT_EQ(0, buffer.GetData()[i]) << i;
    // The mark sits in the last byte, so finding it after the move shows that the whole length was
    // carried over.
    buffer.GetData()[4095] = 7;

    CByteBuffer moved(std::move(buffer));
    EXPECT_FALSE(buffer.IsValid());
    ASSERT_TRUE(moved.IsValid());
    EXPECT_EQ(7, moved.GetData()[4095]);
}

TEST(ByteBuffer, RefusesLengthsOutsideItsBounds) {
    const int64_t lengths[] = {0, -1, -512, CByteBuffer::kMaxLength + 1, int64_t{1} << 40, INT64_MIN};
    for (int64_t length : lengths) {
        const CByteBuffer buffer(length, true);
        EXPECT_FALSE(buffer.IsValid()) << length;
        EXPECT_EQ(nullptr, buffer.GetData()) << length;
        EXPECT_EQ(0, buffer.GetLength()) << length;
    }
    // The limit is inclusive: kMaxLength is accepted, while kMaxLength + 1 is refused above.
    const CByteBuffer largest(CByteBuffer::kMaxLength, false);
    EXPECT_TRUE(largest.IsValid());
    EXPECT_EQ(CByteBuffer::kMaxLength, largest.GetLength());
}
