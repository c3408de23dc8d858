// The window reader: sector-aligned positioning, positional window reads and the double-buffered walk.
//
// The memory holds two halves, each W bytes followed by a margin. A read fills a half and its
// margin in one positional read at the window's base, so the margin holds the real bytes after the
// window and a matcher looking a little past the last position of a half reads what the source has
// there. What the source did not deliver (its end, a failed read) is zeroed, never left over from
// an earlier window, so nothing stale reaches a carved file or a preview.
#include "disk/DiskMappingPointer.h"

#include "app/Trace.h"
#include "platform/Errors.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <new>

namespace {

/// The allocation granularity of Windows; window bases derive from it and are stored in scan-result
/// files, so both builds use the same value.
constexpr uint64_t kAllocationGranularity = 0x10000;
constexpr uint64_t kDefaultWindowFactor = 500;
constexpr uint64_t kMaxWindowSize = 0x3200000; // 50 MiB
constexpr uint64_t kMinMarginSize = 4096;      // covers the 256 bytes a signature lookup reads, and a sector
constexpr uint32_t kDefaultSectorSize = 512;
constexpr std::align_val_t kMemoryAlignment{4096};

std::atomic<uint64_t> g_MemoryLimitForTests{0};

uint8_t* AllocateWindowMemory(uint64_t bytes) {
    const uint64_t limit = g_MemoryLimitForTests.load();
    if ((limit != 0 && bytes > limit) || bytes > SIZE_MAX)
        return nullptr;
    return static_cast<uint8_t*>(
        ::operator new[](static_cast<size_t>(bytes), kMemoryAlignment, std::nothrow));
}

void FreeWindowMemory(uint8_t* memory) {
    if (memory)
        ::operator delete[](memory, kMemoryAlignment);
}

} // namespace

void CDiskMappingPointer::SetMemoryLimitForTests(uint64_t bytes) {
    g_MemoryLimitForTests.store(bytes);
}

uint64_t CDiskMappingPointer::ComputeWindowSize(uint64_t wanted, uint32_t sector) {
    if (sector == 0)
        sector = kDefaultSectorSize;
    if (wanted == 0)
        return kAllocationGranularity * kDefaultWindowFactor;
    if (wanted >= kMaxWindowSize) // (wanted / sector + 1) * sector would pass the cap, and might overflow
        return kMaxWindowSize;
    const uint64_t size = (wanted / sector + 1) * sector;
    return size < kMaxWindowSize ? size : kMaxWindowSize;
}

CDiskMappingPointer::CDiskMappingPointer(const CString& path, uint64_t start, bool isDisk, uint64_t wanted,
                                         uint32_t sector, uint64_t limit) {
    (void)isDisk; // the platform's size query answers for drives, volumes and files alike
    auto* first = new CRawFile;
    auto* second = new CRawFile;
    // A failed open is not reported here: the first read fails with the handle's error.
    (void)first->Open(path);
    (void)second->Open(path);
    m_Handle = first;
    m_SecondHandle = second;
    m_OwnsHandles = 1;
    Init(start, wanted, sector, limit);
}

CDiskMappingPointer::CDiskMappingPointer(const CRawFile* handle, uint64_t start, bool isDisk, uint64_t wanted,
                                         uint32_t sector, uint64_t limit) {
    (void)isDisk;
    m_Handle = handle;
    Init(start, wanted, sector, limit);
}

CDiskMappingPointer::~CDiskMappingPointer() {
    if (m_OwnsHandles) {
        delete m_Handle;
        delete m_SecondHandle;
    }
    FreeWindowMemory(m_Memory);
}

void CDiskMappingPointer::Init(uint64_t start, uint64_t wanted, uint32_t sector, uint64_t limit) {
    m_SectorSize = sector != 0 ? sector : kDefaultSectorSize;
    m_Limit = limit / m_SectorSize * m_SectorSize;
    m_CurrentPos = 0;
    m_PosCopy = 0;
    m_Base = start / m_SectorSize * m_SectorSize;
    m_WindowSize = ComputeWindowSize(wanted, m_SectorSize);
    // The margin is whole sectors, so every read stays a multiple of the sector size as drives need.
    m_MarginSize = (kMinMarginSize + m_SectorSize - 1) / m_SectorSize * m_SectorSize;
    m_Memory = AllocateWindowMemory(2 * (m_WindowSize + m_MarginSize));
    m_FirstBuffer = m_Memory;
    m_CurrentBuffer = m_Memory;
    uint64_t size = 0;
    if (m_Handle && m_Handle->GetSize(&size) == 0)
        m_TotalSize = size;
    m_CurrentPos = start - m_Base;
    if (!HasMemory()) {
        m_LastError = kErrorNotEnoughMemory;
        SetMark();
        return;
    }
    TraceDebug(u"GetData from %I64x\n", start);
    ReadWindow();
    m_BufferSelector = 1;
    SetMark();
}

void CDiskMappingPointer::ReadWindow() {
    ReadWindowTail(0);
}

bool CDiskMappingPointer::IsView() const {
    // The reader's own memory holds both halves with their margins; a current buffer anywhere else
    // lies in another reader's window (SetPosSharing), which this reader must never write.
    const uint64_t all = 2 * (m_WindowSize + m_MarginSize);
    return m_CurrentBuffer != nullptr && m_Memory != nullptr &&
           (m_CurrentBuffer < m_Memory || m_CurrentBuffer >= m_Memory + all);
}

void CDiskMappingPointer::DetachView() {
    if (!IsView())
        return;
    // Nothing of the other reader's window is kept: the next move reads.
    m_CurrentBuffer = m_Memory;
    m_ValidBytes = 0;
    m_CurrentPos = m_WindowSize;
    m_PosCopy = m_CurrentPos;
}

void CDiskMappingPointer::ReadWindowTail(uint64_t kept) {
    if (!HasMemory()) {
        m_LastError = kErrorNotEnoughMemory;
        return;
    }
    if (IsView())
        m_CurrentBuffer = m_Memory; // a read never goes into another reader's window
    const uint64_t capacity = m_WindowSize + m_MarginSize;
    const uint64_t from = m_Base + kept;
    uint64_t length = capacity - kept;
    // Where the size is known, the read stops at the end of the source: a drive may refuse a whole
    // read that crosses its end, and the margin would make the last full window do so.
    if (m_TotalSize != 0 && from < m_TotalSize) {
        const uint64_t left = (m_TotalSize - from + m_SectorSize - 1) / m_SectorSize * m_SectorSize;
        if (left < length)
            length = left;
    }
    if (m_TotalSize != 0 && from >= m_TotalSize && kept > 0)
        length = 0; // the kept bytes reach the end of the source: nothing is left to read
    uint32_t done = 0;
    uint32_t error = 0;
    if (length > 0 || kept == 0)
        error = m_Handle ? m_Handle->ReadAt(from, m_CurrentBuffer + kept, static_cast<uint32_t>(length), &done)
                         : kErrorInvalidHandle;
    if (done > length)
        done = static_cast<uint32_t>(length);
    if (kept + done < capacity)
        std::memset(m_CurrentBuffer + kept + done, 0, static_cast<size_t>(capacity - kept - done));
    m_ValidBytes = kept + done;
    m_LastError = error;
}

int CDiskMappingPointer::SetPos(uint64_t offset) {
    return SetPosSharing(offset, nullptr, 0, 0);
}

int CDiskMappingPointer::SetPosSharing(uint64_t offset, const uint8_t* shared, uint64_t sharedBase,
                                       uint64_t sharedBytes) {
    if (!HasMemory())
        return 0;
    if (offset > m_TotalSize) {
        m_CurrentPos = offset - m_Base; // past the end: IsAtEnd() turns true, nothing is read
        return 0;
    }
    const uint64_t aligned = offset / m_SectorSize * m_SectorSize;
    // Re-read unless the new position stays in the first half of the window (so half a window of
    // look-ahead follows it) and the window holds what the source gave.
    // A move past what a view holds reads (a view holds a whole window; the check keeps it so).
    const bool reread = aligned < m_Base || aligned + m_SectorSize > m_Base + m_WindowSize / 2 ||
                        m_CurrentPos >= m_WindowSize / 2 || m_LastError != 0 ||
                        (IsView() && aligned + m_SectorSize > m_Base + m_ValidBytes);
    if (reread) {
        const uint64_t capacity = m_WindowSize + m_MarginSize;
        if (shared && sharedBase % m_SectorSize == 0 && aligned >= sharedBase && aligned - sharedBase < sharedBytes) {
            uint64_t kept = sharedBytes - (aligned - sharedBase);
            if (kept >= capacity) {
                // The shared window holds all this one would: it is looked at where it lies, not
                // copied. A move out of its first half reads into this reader's own memory.
                m_CurrentBuffer = const_cast<uint8_t*>(shared + (aligned - sharedBase));
                m_Base = aligned;
                m_CurrentPos = offset - aligned;
                m_ValidBytes = capacity;
                m_LastError = 0;
                m_PosCopy = m_CurrentPos;
                return 1;
            }
            // Near the shared window's end a view would hold less than a window, and a walk that
            // reads on would re-read at every candidate there: the reader takes whole sectors from
            // the shared window (only the source's end makes their count uneven) into its own
            // memory and reads the rest, so the candidates after this one find their bytes held.
            if (IsView())
                m_CurrentBuffer = m_Memory;
            std::memcpy(m_CurrentBuffer, shared + (aligned - sharedBase), static_cast<size_t>(kept));
            m_Base = aligned;
            m_CurrentPos = offset - aligned;
            if (kept % m_SectorSize != 0 && aligned + kept < m_TotalSize)
                kept = kept / m_SectorSize * m_SectorSize;
            ReadWindowTail(kept);
            m_PosCopy = m_CurrentPos;
            return 1;
        }
        // A move forward inside a full window keeps the bytes it already holds from the new base
        // on and reads only the rest: walking a file then reads each byte once, not twice.
        if (m_LastError == 0 && m_ValidBytes == capacity && aligned > m_Base && aligned - m_Base < capacity) {
            const uint64_t kept = capacity - (aligned - m_Base);
            if (IsView()) {
                // The bytes come from the other reader's window into this one's own memory.
                const uint8_t* from = m_CurrentBuffer + (aligned - m_Base);
                m_CurrentBuffer = m_Memory;
                std::memcpy(m_CurrentBuffer, from, static_cast<size_t>(kept));
            } else {
                std::memmove(m_CurrentBuffer, m_CurrentBuffer + (aligned - m_Base), static_cast<size_t>(kept));
            }
            m_Base = aligned;
            m_CurrentPos = offset - aligned;
            ReadWindowTail(kept);
        } else {
            m_Base = aligned;
            m_CurrentPos = offset - aligned;
            ReadWindow();
        }
    } else {
        m_CurrentPos = offset - m_Base;
    }
    m_PosCopy = m_CurrentPos;
    TraceDebug(u"m_Base is 0x%I64x, m_CurrentPos is 0x%I64x\n", m_Base, m_CurrentPos);
    return 1;
}

int CDiskMappingPointer::SeekRelative(int64_t delta) {
    return SetPos(GetCurrentOffset() +
                  static_cast<uint64_t>(delta)); // two's complement: a negative delta moves back
}

void CDiskMappingPointer::SetMark() {
    m_MarkBase = m_Base;
    m_MarkPos = m_CurrentPos;
    m_MarkPosCopy = m_PosCopy;
}

int CDiskMappingPointer::SeekFromMark(int64_t delta) {
    const int64_t target = static_cast<int64_t>(m_MarkPos) + delta;
    if (target < static_cast<int64_t>(m_WindowSize / 2) && m_Base == m_MarkBase)
        return 0;
    return SetPos(GetMarkOffset() + static_cast<uint64_t>(delta));
}

const uint8_t* CDiskMappingPointer::GetCurrentPointer() const {
    if (!m_CurrentBuffer || m_CurrentPos >= m_WindowSize + m_MarginSize)
        return nullptr;
    return m_CurrentBuffer + m_CurrentPos;
}

void CDiskMappingPointer::BeginWindowWalk() {
    m_BufferSelector = 1;
    if (!HasMemory())
        return;
    // The walk alternates between the two halves starting from the first; a window left in the
    // second half by an earlier walk moves there first.
    if (m_CurrentBuffer != m_Memory)
        std::memcpy(m_Memory, m_CurrentBuffer, static_cast<size_t>(m_WindowSize + m_MarginSize));
    m_FirstBuffer = m_Memory;
    m_CurrentBuffer = m_Memory;
}

void CDiskMappingPointer::ReadNextWindow() {
    if (!HasMemory())
        return;
    m_CurrentBuffer = m_BufferSelector ? m_FirstBuffer + m_WindowSize + m_MarginSize : m_FirstBuffer;
    m_Base += m_WindowSize;
    ReadWindow();
    m_BufferSelector = m_BufferSelector ? 0 : 1;
}

size_t CDiskMappingPointer::BeginNextWindow(uint64_t pieceBytes, tagWindowRead* read) {
    *read = tagWindowRead();
    if (!HasMemory())
        return 0;
    m_CurrentBuffer = m_BufferSelector ? m_FirstBuffer + m_WindowSize + m_MarginSize : m_FirstBuffer;
    m_Base += m_WindowSize;
    const uint64_t capacity = m_WindowSize + m_MarginSize;
    // The same length ReadWindowTail reads: up to the end of the source, in whole sectors.
    uint64_t length = capacity;
    if (m_TotalSize != 0 && m_Base < m_TotalSize) {
        const uint64_t left = (m_TotalSize - m_Base + m_SectorSize - 1) / m_SectorSize * m_SectorSize;
        if (left < length)
            length = left;
    }
    const uint64_t piece = pieceBytes < m_SectorSize ? m_SectorSize : pieceBytes / m_SectorSize * m_SectorSize;
    read->m_From = m_Base;
    read->m_Buffer = m_CurrentBuffer;
    read->m_Length = length;
    read->m_PieceBytes = piece;
    const size_t pieces = static_cast<size_t>((length + piece - 1) / piece);
    read->m_Done.assign(pieces > 0 ? pieces : 1, 0);
    read->m_Errors.assign(read->m_Done.size(), 0);
    return read->m_Done.size();
}

void CDiskMappingPointer::ReadWindowPiece(tagWindowRead* read, size_t index) const {
    if (index >= read->m_Done.size())
        return;
    const uint64_t at = index * read->m_PieceBytes;
    const uint64_t length = at < read->m_Length ? std::min(read->m_PieceBytes, read->m_Length - at) : 0;
    uint32_t done = 0;
    const uint32_t error = m_Handle ? m_Handle->ReadAt(read->m_From + at, read->m_Buffer + at,
                                                       static_cast<uint32_t>(length), &done)
                                    : kErrorInvalidHandle;
    read->m_Done[index] = done > length ? length : done;
    read->m_Errors[index] = error;
}

void CDiskMappingPointer::EndNextWindow(const tagWindowRead& read) {
    if (!HasMemory())
        return;
    // What came from the source is the pieces up to the first short or failed one, as one read
    // would have delivered; the rest is zeroed.
    uint64_t valid = 0;
    uint32_t error = 0;
    for (size_t i = 0; i < read.m_Done.size(); ++i) {
        const uint64_t at = i * read.m_PieceBytes;
        const uint64_t length = at < read.m_Length ? std::min(read.m_PieceBytes, read.m_Length - at) : 0;
        valid = at + read.m_Done[i];
        error = read.m_Errors[i];
        if (error != 0 || read.m_Done[i] < length)
            break;
    }
    const uint64_t capacity = m_WindowSize + m_MarginSize;
    if (valid > capacity)
        valid = capacity;
    if (valid < capacity)
        std::memset(m_CurrentBuffer + valid, 0, static_cast<size_t>(capacity - valid));
    m_ValidBytes = valid;
    m_LastError = error;
    m_BufferSelector = m_BufferSelector ? 0 : 1;
}

void CDiskMappingPointer::EndWindowWalk() {
    m_BufferSelector = 1;
    if (!HasMemory())
        return;
    // The pointer must keep showing the current window once the halves stop alternating.
    if (m_CurrentBuffer != m_FirstBuffer)
        std::memcpy(m_FirstBuffer, m_CurrentBuffer, static_cast<size_t>(m_WindowSize + m_MarginSize));
    m_CurrentBuffer = m_FirstBuffer;
}

// Plug-ins are built by the same toolchain and see this layout; a change of its size is a change of
// their interface.
#if defined(_WIN32) && !defined(_WIN64)
static_assert(sizeof(CDiskMappingPointer) == 144, "the window reader's layout is shared with the plug-ins");
#endif
