// CReaderSource: a candidate's bytes read through the program's window reader.
#include "plugins/ReaderSource.h"

#include "disk/DiskMappingPointer.h"

#include <cstring>

CReaderSource::CReaderSource(CDiskMappingPointer& reader)
    : m_Reader(reader), m_Start(reader.GetCurrentOffset()), m_Total(reader.GetTotalSize()) {}

uint64_t CReaderSource::Size() const { return m_Start < m_Total ? m_Total - m_Start : 0; }

bool CReaderSource::Window(uint64_t absolute, CByteSpan* out) {
    if (m_Reader.SetPos(absolute) == 0 || m_Reader.GetReadError() != 0)
        return false;
    const uint8_t* data = m_Reader.GetCurrentPointer();
    const uint64_t at = m_Reader.GetPosInWindow();
    // What the window memory holds after the position: the window and its margin, as far as the
    // source filled them.
    uint64_t held = m_Reader.GetWindowSize() + m_Reader.GetMarginSize();
    if (m_Reader.GetValidBytes() < held)
        held = m_Reader.GetValidBytes();
    if (!data || at >= held)
        return false;
    const uint64_t left = held - at;
    *out = CByteSpan(data, left < kMaxSourceRead ? static_cast<size_t>(left) : kMaxSourceRead);
    return true;
}

bool CReaderSource::Read(uint64_t offset, size_t length, CByteSpan* out) {
    const uint64_t size = Size();
    if (offset >= size) {
        *out = CByteSpan();
        return true;
    }
    uint64_t want = length < kMaxSourceRead ? length : kMaxSourceRead;
    if (want > size - offset)
        want = size - offset;
    CByteSpan piece;
    if (!Window(m_Start + offset, &piece))
        return false;
    if (piece.Size() >= want) {
        *out = piece.Sub(0, static_cast<size_t>(want));
        return true;
    }
    // The bytes straddle the window's end: gather them piece by piece.
    m_Copy.resize(static_cast<size_t>(want));
    size_t done = 0;
    while (done < want) {
        if (done > 0 && !Window(m_Start + offset + done, &piece))
            return false;
        const size_t take = piece.Size() < want - done ? piece.Size() : static_cast<size_t>(want - done);
        std::memcpy(m_Copy.data() + done, piece.Data(), take);
        done += take;
    }
    *out = CByteSpan(m_Copy.data(), m_Copy.size());
    return true;
}
