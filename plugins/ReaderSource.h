// CReaderSource: a candidate's bytes read through the program's window reader.
#pragma once

#include "plugins/ByteSource.h"

#include <vector>

class CDiskMappingPointer;

/// The bytes from the reader's current position to the end of its source. Reads move the reader
/// (plug-ins may); spans point into its window when the bytes are there in one piece.
class CReaderSource : public IByteSource {
public:
    explicit CReaderSource(CDiskMappingPointer& reader);
    uint64_t Size() const override;
    [[nodiscard]] bool Read(uint64_t offset, size_t length, CByteSpan* out) override;

private:
    /// The bytes at an absolute offset that the window holds in one piece after moving there.
    [[nodiscard]] bool Window(uint64_t absolute, CByteSpan* out);

    CDiskMappingPointer& m_Reader;
    uint64_t m_Start;
    uint64_t m_Total;
    std::vector<uint8_t> m_Copy;
};
