// The window reader on files whose every byte is known: positions at window, half and sector
// boundaries, the margin after each half, the end of the source and failed reads.
#include "disk/DiskMappingPointer.h"

#include "platform/Errors.h"
#include "platform/RawFile.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr uint64_t kW = 0x10000; // the window of a wished size of 0xFFFF bytes with 512-byte sectors

// A byte that differs from window to window, so stale or misplaced bytes show.
uint8_t PatternAt(uint64_t offset) {
    return static_cast<uint8_t>((offset * 0x9E3779B97F4A7C15ull) >> 56);
}

CString MakePatternFile(const CTempFolder& folder, const char16_t* name, uint64_t size) {
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    for (uint64_t i = 0; i < size; ++i)
        bytes[static_cast<size_t>(i)] = PatternAt(i);
    const CString path = folder.Join(name);
    EXPECT_TRUE(WriteBytes(path, bytes));
    return path;
}

// Checks count bytes at p against the source at offset: the pattern inside the source, zeros after it.
::testing::AssertionResult BytesMatch(const uint8_t* p, uint64_t offset, uint64_t count,
                                      uint64_t sourceSize) {
    if (!p)
        return ::testing::AssertionFailure() << "null pointer at " << offset;
    for (uint64_t i = 0; i < count; ++i) {
        const uint64_t at = offset + i;
        const uint8_t want = at < sourceSize ? PatternAt(at) : 0;
        if (p[i] != want)
            return ::testing::AssertionFailure()
                   << "byte at 0x" << std::hex << at << " is 0x" << int{p[i]} << ", expected 0x" << int{want};
    }
    return ::testing::AssertionSuccess();
}

} // namespace

TEST(DiskMappingPointer, WindowSizeFollowsTheWishedSizeInWholeSectorsUpToTheCap) {
    struct tagCase {
        uint64_t wanted;
        uint32_t sector;
        uint64_t window;
    } const cases[] = {
        {1000, 512, 1024},
        {1024, 512, 1536}, // one sector more than asked, even when it fits exactly
        {1, 512, 512},
        {0xFFFF, 512, 0x10000},
        {4096, 4096, 8192},
        {1000, 0, 1024},             // a sector size of 0 is taken as 512
        {0x3200000, 512, 0x3200000}, // the cap, not one sector over it
        {0x31FFFFF, 512, 0x3200000},
        {UINT64_MAX, 512, 0x3200000},
        {0, 512, 0x10000 * 500}, // the default: 500 allocation units of 64 KiB
        {0, 4096, 0x10000 * 500},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.window, CDiskMappingPointer::ComputeWindowSize(c.wanted, c.sector))
            << "wanted " << c.wanted << ", sector " << c.sector;
}

TEST(DiskMappingPointer, ConstructionAlignsTheBaseAndReadsTheFirstWindow) {
    CTempFolder folder;
    const uint64_t size = 3 * kW + 123;
    const CString path = MakePatternFile(folder, u"src.bin", size);
    CDiskMappingPointer reader(path, 0x1300, false, 0xFFFF, 512, 0x2345);
    EXPECT_EQ(0u, reader.GetReadError());
    EXPECT_EQ(0x1200u, reader.GetBase());
    EXPECT_EQ(0x100u, reader.GetPosInWindow());
    EXPECT_EQ(0x1300u, reader.GetCurrentOffset());
    EXPECT_EQ(0x1300u, reader.GetMarkOffset());
    EXPECT_EQ(0x2200u, reader.GetLimit());
    EXPECT_EQ(kW, reader.GetWindowSize());
    EXPECT_EQ(size, reader.GetTotalSize());
    EXPECT_FALSE(reader.IsAtEnd());
    EXPECT_EQ(kW + reader.GetMarginSize(), reader.GetValidBytes());
    EXPECT_TRUE(BytesMatch(reader.GetCurrentPointer(), 0x1300, kW - 0x100 + reader.GetMarginSize(), size));
    ASSERT_NE(nullptr, reader.GetSecondHandle());
    uint8_t b = 0;
    uint32_t done = 0;
    ASSERT_EQ(0u, reader.GetSecondHandle()->ReadAt(77, &b, 1, &done));
    EXPECT_EQ(PatternAt(77), b);
}

TEST(DiskMappingPointer, SetPosRereadsOnlyWhenLeavingTheFirstHalf) {
    CTempFolder folder;
    const uint64_t size = 4 * kW + 1000;
    const CString path = MakePatternFile(folder, u"src.bin", size);
    CRawFile file;
    ASSERT_EQ(0u, file.Open(path));
    CDiskMappingPointer reader(&file, 0, false, 0xFFFF, 512, 0);
    ASSERT_EQ(0u, reader.GetReadError());
    EXPECT_EQ(nullptr, reader.GetSecondHandle());
    struct tagStep {
        uint64_t offset;
        int result;
        uint64_t base; // the window's base after the move
    } const steps[] = {
        {0x7, 1, 0},         // inside the first half: no read
        {kW / 2 - 1, 1, 0},  // the last byte of the first half: still no read
        {kW / 2, 1, kW / 2}, // the second half: re-read there
        {kW / 2 + 0x3333, 1, kW / 2},
        {0x1FF, 1, 0},       // back before the base
        {kW + 0x123, 1, kW}, // another window, unaligned
        {kW + 0x100, 1, kW}, // a step back within the window's first sector
        {3 * kW + kW / 2 + 17, 1, 3 * kW + kW / 2},
        {size, 1, size / 512 * 512}, // the total size itself is still within the source
    };
    for (const auto& s : steps) {
        EXPECT_EQ(s.result, reader.SetPos(s.offset)) << std::hex << s.offset;
        EXPECT_EQ(s.base, reader.GetBase()) << std::hex << s.offset;
        EXPECT_EQ(s.offset, reader.GetCurrentOffset());
        EXPECT_EQ(0u, reader.GetReadError());
        // Half a window follows any position reached by SetPos, zeros past the end of the source.
        EXPECT_TRUE(BytesMatch(reader.GetCurrentPointer(), s.offset, kW / 2, size)) << std::hex << s.offset;
    }
    EXPECT_FALSE(reader.IsAtEnd());
    EXPECT_EQ(0, reader.SetPos(size + 1));
    EXPECT_TRUE(reader.IsAtEnd());
    EXPECT_EQ(size, reader.GetBase() + reader.GetValidBytes()); // nothing was read for it
    EXPECT_EQ(0, reader.SetPos(size + 2 * kW));
    EXPECT_EQ(nullptr, reader.GetCurrentPointer()); // past the window memory
    EXPECT_EQ(1, reader.SetPos(5));                 // and back
    EXPECT_FALSE(reader.IsAtEnd());
    EXPECT_TRUE(BytesMatch(reader.GetCurrentPointer(), 5, 4096, size));
}

TEST(DiskMappingPointer, ForwardMovesKeepHeldBytesAndReadTheRestExactly) {
    // Moves past the first half keep what the window holds from the new base on; the whole window
    // and margin must still equal the source, up to its end and past it as zeros.
    CTempFolder folder;
    const uint64_t size = 3 * kW + 777;
    const CString path = MakePatternFile(folder, u"src.bin", size);
    CRawFile file;
    ASSERT_EQ(0u, file.Open(path));
    CDiskMappingPointer reader(&file, 0, false, 0xFFFF, 512, 0);
    const uint64_t held = reader.GetWindowSize() + reader.GetMarginSize();
    for (const uint64_t offset : {kW / 2 + 3, kW - 1, kW + kW / 2, 2 * kW + 512 * 5 + 9, size - 600, size}) {
        ASSERT_EQ(1, reader.SetPos(offset)) << std::hex << offset;
        EXPECT_EQ(0u, reader.GetReadError());
        const uint64_t base = reader.GetBase();
        EXPECT_LT(offset - base, reader.GetWindowSize() / 2 + 512) << std::hex << offset;
        const uint64_t inSource = size - base;
        EXPECT_EQ(inSource < held ? inSource : held, reader.GetValidBytes()) << std::hex << offset;
        EXPECT_TRUE(BytesMatch(reader.GetCurrentPointer() - reader.GetPosInWindow(), base, held, size))
            << std::hex << offset;
    }
}

TEST(DiskMappingPointer, SeekFromMarkMovesOnlyPastHalfAWindow) {
    CTempFolder folder;
    const uint64_t size = 4 * kW;
    const CString path = MakePatternFile(folder, u"src.bin", size);
    CDiskMappingPointer reader(path, 0x10, false, 0xFFFF, 512, 0);
    reader.SetMark();
    EXPECT_EQ(0x10u, reader.GetMarkOffset());
    // Below half a window from the mark nothing moves; the caller moves relatively instead.
    EXPECT_EQ(0, reader.SeekFromMark(static_cast<int64_t>(kW / 2 - 0x10 - 1)));
    EXPECT_EQ(0x10u, reader.GetCurrentOffset());
    EXPECT_EQ(1, reader.SeekRelative(static_cast<int64_t>(kW / 2 - 0x10 - 1)));
    EXPECT_EQ(kW / 2 - 1, reader.GetCurrentOffset());
    EXPECT_TRUE(BytesMatch(reader.GetCurrentPointer(), kW / 2 - 1, 1024, size));
    // From the mark again with a larger step: it moves and re-reads there.
    EXPECT_EQ(1, reader.SeekFromMark(static_cast<int64_t>(kW / 2 - 0x10)));
    EXPECT_EQ(kW / 2, reader.GetCurrentOffset());
    EXPECT_EQ(kW / 2, reader.GetBase());
    EXPECT_TRUE(BytesMatch(reader.GetCurrentPointer(), kW / 2, kW, size));
    // Once the window has moved, even a small step from the old mark moves.
    EXPECT_EQ(1, reader.SeekFromMark(0x20));
    EXPECT_EQ(0x30u, reader.GetCurrentOffset());
    EXPECT_EQ(1, reader.SeekRelative(-0x30));
    EXPECT_EQ(0u, reader.GetCurrentOffset());
    EXPECT_EQ(0, reader.SeekRelative(-1)); // before the start wraps past the end: refused
    EXPECT_TRUE(reader.IsAtEnd());
}

TEST(DiskMappingPointer, WalkAlternatesHalvesWithMarginAndZeroesPastTheEnd) {
    CTempFolder folder;
    const uint64_t start = 0x30;
    const uint64_t size = 5 * kW + 777;
    const CString path = MakePatternFile(folder, u"src.bin", size);
    CDiskMappingPointer reader(path, start, false, 0xFFFF, 512, 0);
    const uint64_t margin = reader.GetMarginSize();
    ASSERT_GE(margin, 256u);
    reader.BeginWindowWalk();
    int windows = 0;
    const uint8_t* previous = nullptr;
    uint64_t previousOffset = 0;
    while (!reader.IsAtEnd()) {
        reader.SetMark();
        const uint8_t* p = reader.GetCurrentPointer();
        const uint64_t offset = reader.GetMarkOffset();
        ASSERT_EQ(reader.GetBase() + start, offset);
        // Every step position of the window, plus a matcher's look past the last one.
        EXPECT_TRUE(BytesMatch(p, offset, kW + 256, size)) << "window " << windows;
        EXPECT_TRUE(BytesMatch(p - start + kW, reader.GetBase() + kW, margin, size))
            << "margin of " << windows;
        if (previous) {
            EXPECT_NE(previous, p); // the halves alternate
            EXPECT_TRUE(BytesMatch(previous, previousOffset, kW, size)) << "earlier half rewritten";
        }
        reader.ReadNextWindow();
        // The half just scanned is intact while the other one was filled.
        EXPECT_TRUE(BytesMatch(p, offset, kW + 256, size)) << "window " << windows << " after the next read";
        previous = p;
        previousOffset = offset;
        ++windows;
        if (reader.GetReadError() == kErrorFileInvalid)
            break;
    }
    // Windows at 0, W, ..., 5W; the one at 5W passes the end: 777 bytes of source and zeros after them,
    // although its half held the window at 3W before.
    EXPECT_EQ(6, windows);
    EXPECT_EQ(6 * kW, reader.GetBase());
    EXPECT_EQ(0u, reader.GetValidBytes());
    EXPECT_EQ(kErrorHandleEof, reader.GetReadError());
    EXPECT_EQ(777u, size - 5 * kW);
    reader.EndWindowWalk();
    // After the walk the pointer still shows the current window.
    EXPECT_TRUE(BytesMatch(reader.GetCurrentPointer(), reader.GetCurrentOffset(), kW, size));
}

TEST(DiskMappingPointer, ShortReadKeepsTheBytesDeliveredAndZeroesTheRest) {
    CTempFolder folder;
    const uint64_t size = 2 * kW + 1000;
    const CString path = MakePatternFile(folder, u"src.bin", size);
    CDiskMappingPointer reader(path, 0, false, 0xFFFF, 512, 0);
    // One step of a walk puts the window at W into the second half; ending the walk keeps it shown.
    reader.BeginWindowWalk();
    reader.ReadNextWindow();
    reader.EndWindowWalk();
    EXPECT_TRUE(BytesMatch(reader.GetCurrentPointer(), kW, kW + reader.GetMarginSize(), size));
    // The next walk's step reads the window at 2W into the second half, over the bytes of W.
    reader.BeginWindowWalk();
    reader.ReadNextWindow();
    EXPECT_EQ(0u, reader.GetReadError());
    EXPECT_EQ(1000u, reader.GetValidBytes());
    EXPECT_TRUE(BytesMatch(reader.GetCurrentPointer(), 2 * kW, kW + reader.GetMarginSize(), size));
    reader.EndWindowWalk();
    // The same through SetPos at an unaligned offset near the end.
    EXPECT_EQ(1, reader.SetPos(0));
    EXPECT_EQ(1, reader.SetPos(2 * kW + 700));
    EXPECT_EQ(1000u - 512, reader.GetValidBytes());
    EXPECT_TRUE(BytesMatch(reader.GetCurrentPointer(), 2 * kW + 700, kW, size));
}

TEST(DiskMappingPointer, ReadAfterAFailedReadComesFromTheRightOffset) {
    CTempFolder folder;
    const uint64_t size = 4 * kW;
    const CString path = MakePatternFile(folder, u"src.bin", size);
    CDiskMappingPointer reader(path, 0, false, 0xFFFF, 512, 0);
    ASSERT_EQ(size, reader.GetTotalSize());
    // The source shrinks under the open reader, as a removed drive does: reads past its new end fail.
    std::error_code ec;
    std::filesystem::resize_file(std::filesystem::path(path.Str()), 2 * kW + 100, ec);
    ASSERT_FALSE(ec) << ec.message();
    EXPECT_EQ(1, reader.SetPos(3 * kW + 5));
    EXPECT_EQ(kErrorHandleEof, reader.GetReadError());
    EXPECT_EQ(0u, reader.GetValidBytes());
    EXPECT_TRUE(BytesMatch(reader.GetCurrentPointer(), 3 * kW + 5, kW / 2, 0)); // zeros, not old bytes
    // A failed window is read again even for a move that would stay inside it.
    EXPECT_EQ(1, reader.SetPos(3 * kW + 9));
    EXPECT_EQ(kErrorHandleEof, reader.GetReadError());
    EXPECT_EQ(1, reader.SetPos(0x1234));
    EXPECT_EQ(0u, reader.GetReadError());
    EXPECT_TRUE(BytesMatch(reader.GetCurrentPointer(), 0x1234, kW / 2, size));
    EXPECT_EQ(1, reader.SetPos(2 * kW + 50));
    EXPECT_EQ(0u, reader.GetReadError());
    EXPECT_EQ(100u, reader.GetValidBytes());
    EXPECT_TRUE(BytesMatch(reader.GetCurrentPointer(), 2 * kW + 50, kW / 2, 2 * kW + 100));
}

TEST(DiskMappingPointer, ReportsSourcesThatCannotBeRead) {
    CTempFolder folder;
    {
        CDiskMappingPointer reader(folder.Join(u"missing.bin"), 0, false, 0xFFFF, 512, 0);
        EXPECT_EQ(kErrorInvalidHandle, reader.GetReadError());
        EXPECT_EQ(0u, reader.GetValidBytes());
        EXPECT_EQ(0u, reader.GetTotalSize());
    }
    {
        CDiskMappingPointer reader(static_cast<const CRawFile*>(nullptr), 0, true, 0, 512, 0);
        EXPECT_EQ(kErrorInvalidHandle, reader.GetReadError());
    }
    // Window memory that cannot be had gives a reader that reports it and reads nothing.
    const CString path = MakePatternFile(folder, u"src.bin", kW);
    CDiskMappingPointer::SetMemoryLimitForTests(kW);
    CDiskMappingPointer reader(path, 0, false, 0xFFFF, 512, 0);
    CDiskMappingPointer::SetMemoryLimitForTests(0);
    EXPECT_EQ(kErrorNotEnoughMemory, reader.GetReadError());
    EXPECT_TRUE(reader.IsAtEnd());
    EXPECT_EQ(nullptr, reader.GetCurrentPointer());
    EXPECT_EQ(0, reader.SetPos(0));
    reader.BeginWindowWalk();
    reader.ReadNextWindow();
    reader.EndWindowWalk();
    EXPECT_EQ(kErrorNotEnoughMemory, reader.GetReadError());
}

TEST(DiskMappingPointer, ReadsADrivePathMappedToAnImage) {
    CTempFolder folder;
    const uint64_t size = kW + 4096;
    const CString path = MakePatternFile(folder, u"disk.img", size);
    SetDeviceMapping(u"\\\\.\\PhysicalDrive5", path);
    CDiskMappingPointer reader(CString(u"\\\\.\\PhysicalDrive5"), 0x200, true, 0, 512, 0);
    ClearDeviceMappings();
    EXPECT_EQ(0u, reader.GetReadError());
    EXPECT_EQ(size, reader.GetTotalSize());
    EXPECT_EQ(0x200u, reader.GetBase());
    EXPECT_EQ(size - 0x200, reader.GetValidBytes());
    EXPECT_TRUE(BytesMatch(reader.GetCurrentPointer(), 0x200, size - 0x200 + 512, size));
}

TEST(DiskMappingPointer, SharingAWindowLeavesWhatSetPosLeavesAndReadsOnlyPastIt) {
    // A second reader that takes bytes from the walked window must end in the state a plain SetPos
    // gives, byte for byte: inside the shared bytes, across their end, past them, and at the
    // source's end where the shared bytes stop short of a sector.
    CTempFolder folder;
    const uint64_t size = 6 * kW + 777;
    const CString path = MakePatternFile(folder, u"src.bin", size);
    CRawFile file;
    ASSERT_EQ(0u, file.Open(path));
    CDiskMappingPointer walked(&file, 0, false, 4 * kW - 1, 512, 0);
    ASSERT_EQ(1, walked.SetPos(3 * kW)); // a window from 3 kW to the end of the source
    ASSERT_EQ(0u, walked.GetReadError());
    const uint8_t* shared = walked.GetCurrentPointer() - walked.GetPosInWindow();
    const uint64_t sharedBase = walked.GetBase();
    const uint64_t sharedBytes = walked.GetValidBytes();
    ASSERT_EQ(size - sharedBase, sharedBytes);
    for (const uint64_t offset : {3 * kW + 5, 4 * kW + 1, 5 * kW + kW / 2 + 3, size - 300, size, kW + 7}) {
        CDiskMappingPointer plain(&file, 0, false, 0xFFFF, 512, 0);
        CDiskMappingPointer sharing(&file, 0, false, 0xFFFF, 512, 0);
        ASSERT_EQ(plain.SetPos(offset), sharing.SetPosSharing(offset, shared, sharedBase, sharedBytes))
            << std::hex << offset;
        EXPECT_EQ(plain.GetBase(), sharing.GetBase()) << std::hex << offset;
        EXPECT_EQ(plain.GetPosInWindow(), sharing.GetPosInWindow()) << std::hex << offset;
        EXPECT_EQ(plain.GetValidBytes(), sharing.GetValidBytes()) << std::hex << offset;
        EXPECT_EQ(plain.GetReadError(), sharing.GetReadError()) << std::hex << offset;
        const uint64_t held = sharing.GetWindowSize() + sharing.GetMarginSize();
        EXPECT_TRUE(BytesMatch(sharing.GetCurrentPointer() - sharing.GetPosInWindow(), sharing.GetBase(), held, size))
            << std::hex << offset;
    }
}

TEST(DiskMappingPointer, AViewOfASharedWindowReadsPastItsEndIntoItsOwnMemoryAndNeverWritesIt) {
    // The engine's analysis readers look into the walked window where it lies; the plug-ins then
    // move them with plain SetPos. Every move must give the source's bytes, whether the view holds
    // them, ends before them (a window that ends before the reader's own would) or lies behind,
    // and the walked window must stay as it was.
    CTempFolder folder;
    const uint64_t size = 8 * kW + 777;
    const CString path = MakePatternFile(folder, u"src.bin", size);
    CRawFile file;
    ASSERT_EQ(0u, file.Open(path));
    CDiskMappingPointer walked(&file, 0, false, 2 * kW - 1, 512, 0);
    ASSERT_EQ(1, walked.SetPos(kW));
    const uint8_t* shared = walked.GetCurrentPointer() - walked.GetPosInWindow();
    const uint64_t sharedBase = walked.GetBase();
    const uint64_t sharedBytes = walked.GetValidBytes();
    const std::vector<uint8_t> before(shared, shared + sharedBytes);
    struct {
        uint64_t start;
        std::vector<uint64_t> moves;
    } cases[] = {
        {kW + 100, {kW + 200, kW + kW / 4, kW + kW / 2 + 9, 5 * kW}},         // a whole view, then out of it
        {sharedBase + sharedBytes - 700, {sharedBase + sharedBytes - 100, sharedBase + sharedBytes + 3}}, // a short view
        {sharedBase + sharedBytes - 1, {kW + 1, sharedBase + sharedBytes + kW}}, // one byte, then back
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.start);
        CDiskMappingPointer view(&file, 0, false, kW / 4, 512, 0);
        ASSERT_EQ(1, view.SetPosSharing(c.start, shared, sharedBase, sharedBytes));
        for (const uint64_t at : c.moves) {
            SCOPED_TRACE(at);
            ASSERT_EQ(1, view.SetPos(at));
            ASSERT_EQ(0u, view.GetReadError());
            const uint64_t held = std::min<uint64_t>(view.GetValidBytes(), view.GetWindowSize() + view.GetMarginSize());
            ASSERT_GT(held, view.GetPosInWindow());
            EXPECT_TRUE(BytesMatch(view.GetCurrentPointer(), at, held - view.GetPosInWindow(), size));
        }
        view.DetachView();
        ASSERT_EQ(1, view.SetPos(c.start));
        EXPECT_TRUE(BytesMatch(view.GetCurrentPointer(), c.start, 512, size));
    }
    EXPECT_TRUE(std::equal(before.begin(), before.end(), shared)) << "a view wrote into the shared window";
}

TEST(DiskMappingPointer, AWindowReadInPiecesIsTheWindowReadNextWindowReads) {
    // Pieces of uneven fit, a source that ends inside a window and a sector, and windows past it.
    CTempFolder folder;
    const uint64_t size = 3 * kW + 777;
    const CString path = MakePatternFile(folder, u"src.bin", size);
    CRawFile file;
    ASSERT_EQ(0u, file.Open(path));
    for (const uint64_t piece : {uint64_t{512}, uint64_t{3000}, kW / 3, 4 * kW}) {
        SCOPED_TRACE(piece);
        CDiskMappingPointer whole(&file, 0, false, 0xFFFF, 512, 0);
        CDiskMappingPointer pieces(&file, 0, false, 0xFFFF, 512, 0);
        whole.BeginWindowWalk();
        pieces.BeginWindowWalk();
        for (int window = 0; window < 5; ++window) {
            SCOPED_TRACE(window);
            whole.ReadNextWindow();
            tagWindowRead read;
            const size_t count = pieces.BeginNextWindow(piece, &read);
            ASSERT_GE(count, 1u);
            for (size_t i = count; i-- > 0;) // any order, as threads would
                pieces.ReadWindowPiece(&read, i);
            pieces.EndNextWindow(read);
            EXPECT_EQ(whole.GetBase(), pieces.GetBase());
            EXPECT_EQ(whole.GetValidBytes(), pieces.GetValidBytes());
            EXPECT_EQ(whole.GetReadError(), pieces.GetReadError());
            const uint64_t held = whole.GetWindowSize() + whole.GetMarginSize();
            EXPECT_TRUE(std::equal(whole.GetCurrentPointer() - whole.GetPosInWindow(),
                                   whole.GetCurrentPointer() - whole.GetPosInWindow() + held,
                                   pieces.GetCurrentPointer() - pieces.GetPosInWindow()));
        }
    }
}
