// CDiskMappingPointer: a sector-aligned, double-buffered window over a drive, a volume or an image file.
#pragma once

#include "platform/RawFile.h"
#include "platform/String.h"

#include <cstdint>
#include <vector>

struct IStream; // COM's stream, for the Windows-only CreateWindowStream

/// One ReadNextWindow done in pieces (BeginNextWindow): where they go and what each delivered.
struct tagWindowRead {
    uint64_t m_From = 0;
    uint8_t* m_Buffer = nullptr;
    uint64_t m_Length = 0;
    uint64_t m_PieceBytes = 0;
    std::vector<uint64_t> m_Done;
    std::vector<uint32_t> m_Errors;
};

/// Reads a source through a large window in memory so that matchers and carvers can look at raw
/// bytes through a plain pointer. All access is read-only.
///
/// Position. The absolute position is split into the window's base (GetBase(): a multiple of the
/// sector size) and the position inside the window (GetPosInWindow()). GetCurrentPointer() points at
/// the byte of the current position, GetCurrentOffset() is its absolute offset.
///
/// What may be read through the pointer. The window holds W = GetWindowSize() bytes read from the
/// source at the base, followed by a margin of GetMarginSize() (at least 4 KiB) more bytes read
/// from the source just after them, so a matcher that looks up to 256 bytes (or a whole sector)
/// past any position of the window reads the real following bytes:
///   - after SetPos (and after construction) at least W / 2 bytes follow the current position, and
///     at least W - sector when the move re-read the window;
///   - during the walk every position of the W bytes of the window may be read with up to
///     GetMarginSize() bytes after it.
/// Bytes past the end of the source read as zeros: GetValidBytes() tells how many bytes of the
/// window (margin included) came from the source.
///
/// Walk. BeginWindowWalk(); then, per window: SetMark(), hand GetCurrentPointer() to a matcher
/// thread, ReadNextWindow() (which fills the other half of the memory while the matcher works on
/// this one), wait for the matcher, stop when GetReadError() is 1006; until IsAtEnd(). Then
/// EndWindowWalk(). The half the matcher scans is never written until the next ReadNextWindow.
///
/// Errors. GetReadError() is the Win32 code of the last read (0 after a good one). Callers treat
/// 1006 (ERROR_FILE_INVALID) as the end of the device; carvers also stop on 6 and 21. Reads are
/// positional, so after a failed read the next read still comes from the right offset. When the
/// window memory cannot be allocated the reader reports 8 (ERROR_NOT_ENOUGH_MEMORY), IsAtEnd() is
/// true from the start and GetCurrentPointer() is null; callers treat it like a failed read.
///
/// Sharing. One thread moves the reader; during the walk one matcher thread reads the half that
/// SetMark captured. The engine's analysis readers may be views into the walked half (see
/// SetPosSharing): every move that reads checks for a view and reads into the reader's own memory
/// instead, which is why plug-ins must be built from this same code. Format plug-ins are handed a pointer to the program's reader and call these
/// methods from their own copy of this code, so the members below keep their order and types: a
/// change here is a change of the plug-in interface.
class CDiskMappingPointer {
public:
    /// Opens path twice, read-only (the second handle is for a second reader over the same source,
    /// GetSecondHandle()), and owns both. start: the first byte of interest; isDisk: the path is a
    /// drive or volume; wanted: the wished window size (0: the default); sector: 512 or the
    /// configured sector size (0 is taken as 512); limit: an absolute end offset for the caller's
    /// walk, 0 for none (cut down to a multiple of the sector size; the reader does not use it).
    /// A path that cannot be opened shows as the error of the first read.
    CDiskMappingPointer(const CString& path, uint64_t start, bool isDisk, uint64_t wanted, uint32_t sector,
                        uint64_t limit);
    /// The same over a source the caller opened and keeps open (not owned; no second handle).
    /// A null handle shows as error 6 of the first read.
    CDiskMappingPointer(const CRawFile* handle, uint64_t start, bool isDisk, uint64_t wanted, uint32_t sector,
                        uint64_t limit);
    /// Closes the handles it opened and frees the window memory.
    virtual ~CDiskMappingPointer();
    CDiskMappingPointer(const CDiskMappingPointer&) = delete;
    CDiskMappingPointer& operator=(const CDiskMappingPointer&) = delete;

    /// The window size for a wished size: min((wanted / sector + 1) * sector, 50 MiB), or 500 times
    /// the 64 KiB allocation granularity (31.25 MiB) when wanted is 0.
    static uint64_t ComputeWindowSize(uint64_t wanted, uint32_t sector);

    /// Moves to an absolute offset; 1 when it lies within the source (the total size included),
    /// 0 when it lies beyond: the position is then past the end, nothing is read and IsAtEnd() is
    /// true. Re-reads the window only when the offset leaves its first half.
    int SetPos(uint64_t offset);
    /// SetPos for the engine's own second readers over the same source: a window that must be
    /// re-read takes what shared holds (sharedBytes bytes that came from the source at the
    /// absolute, sector-aligned offset sharedBase, such as the window another reader walks), so
    /// the source's bytes are read once. Where shared holds the whole window from the new base,
    /// the reader becomes a view: its pointer points into shared, nothing is copied, and the first
    /// move that leaves it reads into the reader's own memory; shared must then stay unchanged
    /// until DetachView. Otherwise what shared holds is copied and only the rest read. The
    /// position afterwards is the one SetPos leaves. Not for plug-ins: no part of their interface.
    int SetPosSharing(uint64_t offset, const uint8_t* shared, uint64_t sharedBase, uint64_t sharedBytes);
    /// Ends a view made by SetPosSharing before the memory it looks at changes; the next move reads.
    void DetachView();
    /// SetPos(GetCurrentOffset() + delta).
    int SeekRelative(int64_t delta);
    /// Remembers base, position and position copy.
    void SetMark();
    /// Returns 0 without moving when the marked position + delta is below W / 2 and the window
    /// has not moved since SetMark; otherwise SetPos(GetMarkOffset() + delta). A caller that gets 0
    /// moves with SeekRelative(delta).
    int SeekFromMark(int64_t delta);

    /// The byte at the current position; null when the position lies outside the window memory
    /// (past the end of the source) or the memory could not be allocated.
    const uint8_t* GetCurrentPointer() const;
    uint64_t GetCurrentOffset() const { return m_Base + m_CurrentPos; }
    uint64_t GetMarkOffset() const { return m_MarkBase + m_MarkPos; }
    uint64_t GetTotalSize() const { return m_TotalSize; }
    /// Whether the current position lies past the total size.
    bool IsAtEnd() const { return m_Memory == nullptr || m_Base + m_CurrentPos > m_TotalSize; }

    /// Starts the double-buffered walk in the first half of the memory.
    void BeginWindowWalk();
    /// Moves the base on by W and reads that window into the other half; the position inside the
    /// window does not change.
    void ReadNextWindow();
    /// ReadNextWindow in pieces of about pieceBytes that several threads may read at once (a
    /// copy from the page cache runs at one processor's speed): moves on as ReadNextWindow does and
    /// returns the number of pieces; ReadWindowPiece reads one (each index once, from any thread);
    /// EndNextWindow, after all, leaves the state ReadNextWindow leaves. For the engine's walk only.
    size_t BeginNextWindow(uint64_t pieceBytes, tagWindowRead* read);
    void ReadWindowPiece(tagWindowRead* read, size_t index) const;
    void EndNextWindow(const tagWindowRead& read);
    /// Ends the walk; the current window is then in the first half again.
    void EndWindowWalk();

    /// The Win32 error code of the last read, 0 after a good one.
    uint32_t GetReadError() const { return m_LastError; }

    /// Windows only (disk/win32): a new stream on movable global memory holding the W window bytes
    /// from the current position (zeros where the window has none); its position is left after
    /// them. Null when memory, the stream or the write fails. The caller releases it.
    IStream* CreateWindowStream() const;

    /// The caller's end offset for its walk, a multiple of the sector size; 0 for none.
    uint64_t GetLimit() const { return m_Limit; }
    /// W, the bytes of one window.
    uint64_t GetWindowSize() const { return m_WindowSize; }
    uint32_t GetSectorSize() const { return m_SectorSize; }
    /// The absolute offset of the window's first byte, a multiple of the sector size.
    uint64_t GetBase() const { return m_Base; }
    /// The position inside the window, from its base.
    uint64_t GetPosInWindow() const { return m_CurrentPos; }
    /// The bytes read after the W bytes of each half, whole sectors and at least 4 KiB.
    uint64_t GetMarginSize() const { return m_MarginSize; }
    /// Bytes of the current window (margin included) that came from the source; the rest are zeros.
    uint64_t GetValidBytes() const { return m_ValidBytes; }
    /// The second handle opened by the path constructor, for a second reader; null otherwise.
    const CRawFile* GetSecondHandle() const { return m_SecondHandle; }

    /// Test-only: window memory above this many bytes fails to allocate (0: no limit).
    static void SetMemoryLimitForTests(uint64_t bytes);

private:
    void Init(uint64_t start, uint64_t wanted, uint32_t sector, uint64_t limit);
    void ReadWindow();
    /// Reads the window after its first kept bytes, which already hold the source's bytes there.
    void ReadWindowTail(uint64_t kept);
    bool HasMemory() const { return m_Memory != nullptr; }
    /// Whether the current buffer lies in another reader's memory (a view, see SetPosSharing).
    bool IsView() const;

    // The layout plug-ins share; see the class comment.
    uint64_t m_Limit = 0;               ///< the caller's end offset, a multiple of the sector size; 0 none
    uint64_t m_WindowSize = 0;          ///< W
    const CRawFile* m_Handle = nullptr; ///< the read handle
    const CRawFile* m_SecondHandle = nullptr;
    uint32_t m_SectorSize = 512;
    uint32_t m_BufferSelector = 0; ///< which half ReadNextWindow fills next: 1 the second, 0 the first
    uint32_t m_OwnsHandles = 0;
    uint8_t* m_CurrentBuffer = nullptr;
    uint64_t m_TotalSize = 0;
    uint32_t m_LastError = 0;
    uint64_t m_Base = 0;
    uint64_t m_CurrentPos = 0;
    uint64_t m_PosCopy = 0; ///< m_CurrentPos as the last SetPos left it
    uint8_t* m_FirstBuffer = nullptr;
    uint64_t m_MarkBase = 0;
    uint64_t m_MarkPos = 0;
    uint64_t m_MarkPosCopy = 0;
    uint8_t* m_Memory = nullptr; ///< both halves with their margins: W, margin, W, margin
    uint64_t m_MarginSize = 0;
    uint64_t m_ValidBytes = 0;
};
