// CFuzzDisk: the fuzzer's input as a whole disk, whose size may also be unknown.
#pragma once

#include "disk/MemoryDiskSource.h"
#include "platform/Errors.h"

/// A disk of the input bytes. When sizeUnknown is set it answers the size query as a drive that
/// cannot tell does, so the checks against the disk's end are off and the caps alone must hold.
class CFuzzDisk : public CMemoryDiskSource {
public:
    CFuzzDisk(CByteSpan bytes, bool sizeUnknown) : CMemoryDiskSource(bytes), m_SizeUnknown(sizeUnknown) {}
    [[nodiscard]] uint32_t GetSize(uint64_t* size) const override {
        return m_SizeUnknown ? kErrorNotSupported : CMemoryDiskSource::GetSize(size);
    }

private:
    bool m_SizeUnknown;
};
