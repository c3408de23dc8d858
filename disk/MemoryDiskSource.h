// CMemoryDiskSource: a disk held in memory, for tests and fuzzing.
#pragma once

#include "disk/DiskSource.h"
#include "platform/ByteSpan.h"

/// A disk made of the bytes of a span, which must outlive the source. Reads past the end deliver
/// what is there and then fail as a file does at its end.
class CMemoryDiskSource : public IDiskSource {
public:
    explicit CMemoryDiskSource(CByteSpan bytes) : m_Bytes(bytes) {}
    [[nodiscard]] uint32_t ReadAt(uint64_t offset, void* buffer, uint32_t length,
                                  uint32_t* done) const override;
    [[nodiscard]] uint32_t GetSize(uint64_t* size) const override;

private:
    CByteSpan m_Bytes;
};
