// Reads of an in-memory disk, with the end-of-file answers of the platform's files.
#include "disk/MemoryDiskSource.h"

#include "platform/Errors.h"

#include <cstring>

uint32_t CMemoryDiskSource::ReadAt(uint64_t offset, void* buffer, uint32_t length, uint32_t* done) const {
    *done = 0;
    const uint64_t size = m_Bytes.Size();
    if (offset >= size)
        return length ? kErrorHandleEof : kErrorSuccess;
    // offset is below size here, so the subtraction cannot wrap. A read crossing the end succeeds
    // with a short count: with 600 bytes held, 512 asked for at offset 512 deliver 88.
    const uint64_t left = size - offset;
    const uint32_t take = left < length ? static_cast<uint32_t>(left) : length;
    if (take)
        std::memcpy(buffer, m_Bytes.Data() + offset, take);
    *done = take;
    return kErrorSuccess;
}

uint32_t CMemoryDiskSource::GetSize(uint64_t* size) const {
    *size = m_Bytes.Size();
    return kErrorSuccess;
}
