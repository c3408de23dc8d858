// CByteBuffer in a 32-bit address space: when memory runs out the buffer fails, the program goes on.
#include "app/ByteBuffer.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

TEST(ByteBuffer, FailsInsteadOfEndingTheProgramWhenMemoryRunsOut) {
    static_assert(sizeof(void*) == 4, "the Windows build is 32-bit");
    // Sixteen of the largest buffers are four times what a 32-bit process can address.
    std::vector<std::unique_ptr<CByteBuffer>> held;
    bool failed = false;
    for (int i = 0; i < 16 && !failed; ++i) {
        auto buffer = std::make_unique<CByteBuffer>(CByteBuffer::kMaxLength, false);
        if (!buffer->IsValid()) {
            failed = true;
            EXPECT_EQ(nullptr, buffer->GetData());
            EXPECT_EQ(0, buffer->GetLength());
        } else {
            buffer->GetData()[0] = 1;
            held.push_back(std::move(buffer));
        }
    }
    EXPECT_TRUE(failed);
    held.clear();
    EXPECT_TRUE(CByteBuffer(4096, true).IsValid()) << "memory is back once the buffers are gone";
}
