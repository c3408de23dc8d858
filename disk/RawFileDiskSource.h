// CRawFileDiskSource: a disk source over an opened drive or image file.
#pragma once

#include "disk/DiskSource.h"
#include "platform/RawFile.h"

/// Reads a drive or image the caller opened; the file must outlive the source.
class CRawFileDiskSource : public IDiskSource {
public:
    explicit CRawFileDiskSource(const CRawFile& file) : m_File(file) {}
    [[nodiscard]] uint32_t ReadAt(uint64_t offset, void* buffer, uint32_t length,
                                  uint32_t* done) const override {
        return m_File.ReadAt(offset, buffer, length, done);
    }
    [[nodiscard]] uint32_t GetSize(uint64_t* size) const override { return m_File.GetSize(size); }

private:
    const CRawFile& m_File;
};
