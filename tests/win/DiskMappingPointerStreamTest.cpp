// The window reader's COM stream holds the window from the reader's position, on Windows.
#include "disk/DiskMappingPointer.h"

#include "support/TestSupport.h"

#include <windows.h>
#include <objbase.h>

#include <gtest/gtest.h>

#include <vector>

TEST(DiskMappingPointerStream, HoldsTheWindowFromTheCurrentPositionAndEndsAfterIt) {
    CTempFolder folder;
    // A source shorter than the window: the stream holds its bytes from the start offset, then zeros.
    std::vector<uint8_t> bytes(3000);
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<uint8_t>(i * 7 + (i >> 8));
    const CString path = folder.Join(u"hit.bin");
    ASSERT_TRUE(WriteBytes(path, bytes));
    const uint64_t start = 0x310; // inside a sector, as a hit found at a cluster step may be
    CDiskMappingPointer reader(path, start, false, 3000, 512, 0);
    ASSERT_EQ(0u, reader.GetReadError());
    ASSERT_EQ(3072u, reader.GetWindowSize());
    IStream* stream = reader.CreateWindowStream();
    ASSERT_NE(nullptr, stream);
    LARGE_INTEGER zero = {};
    ULARGE_INTEGER position = {};
    ASSERT_EQ(S_OK, stream->Seek(zero, STREAM_SEEK_CUR, &position));
    EXPECT_EQ(3072u, position.QuadPart);
    ASSERT_EQ(S_OK, stream->Seek(zero, STREAM_SEEK_SET, nullptr));
    std::vector<uint8_t> got(4000, 0xEE);
    ULONG read = 0;
    ASSERT_TRUE(SUCCEEDED(stream->Read(got.data(), static_cast<ULONG>(got.size()), &read)));
    ASSERT_EQ(3072u, read);
    for (size_t i = 0; i < read; ++i) {
        const size_t at = static_cast<size_t>(start) + i;
        ASSERT_EQ(at < bytes.size() ? bytes[at] : 0, got[i]) << "byte " << i;
    }
    stream->Release();
}
