// Buffered, bounded reading of scan-result files.
#include "engine/resultfile/ResultFileInput.h"

#include "platform/Errors.h"

#include <cstring>

namespace {

constexpr uint32_t kBufferBytes = 64 * 1024;

} // namespace

uint32_t CResultFileInput::Open(const CString& path) {
    CRawFile file;
    if (const uint32_t error = file.Open(path))
        return error;
    uint64_t size = 0;
    if (const uint32_t error = file.GetSize(&size))
        return error;
    m_File = std::move(file);
    m_FromMemory = false;
    m_Memory = CByteSpan();
    m_Size = size;
    m_Position = 0;
    m_Buffer.clear();
    m_BufferStart = 0;
    return kErrorSuccess;
}

void CResultFileInput::OpenMemory(CByteSpan bytes) {
    m_File.Close();
    m_FromMemory = true;
    m_Memory = bytes;
    m_Size = bytes.Size();
    m_Position = 0;
    m_Buffer.clear();
    m_BufferStart = 0;
}

bool CResultFileInput::Fill(uint64_t offset) {
    m_Buffer.resize(kBufferBytes);
    uint32_t done = 0;
    if (m_File.ReadAt(offset, m_Buffer.data(), kBufferBytes, &done) != 0 && done == 0) {
        m_Buffer.clear();
        return false;
    }
    m_Buffer.resize(done);
    m_BufferStart = offset;
    return done > 0;
}

bool CResultFileInput::Read(void* out, size_t length) {
    if (length > Remaining())
        return false;
    if (m_FromMemory) {
        if (!m_Memory.Copy(static_cast<size_t>(m_Position), out, length))
            return false;
        m_Position += length;
        return true;
    }
    auto* to = static_cast<uint8_t*>(out);
    uint64_t at = m_Position;
    size_t left = length;
    while (left > 0) {
        if (at < m_BufferStart || at - m_BufferStart >= m_Buffer.size()) {
            if (!Fill(at))
                return false;
        }
        const size_t inBuffer = static_cast<size_t>(at - m_BufferStart);
        const size_t take = left < m_Buffer.size() - inBuffer ? left : m_Buffer.size() - inBuffer;
        std::memcpy(to, m_Buffer.data() + inBuffer, take);
        to += take;
        at += take;
        left -= take;
    }
    m_Position = at;
    return true;
}

bool CResultFileInput::ReadU16(uint16_t* out) {
    uint8_t b[2];
    if (!Read(b, sizeof(b)))
        return false;
    *out = CByteSpan::LoadU16(b);
    return true;
}

bool CResultFileInput::ReadU32(uint32_t* out) {
    uint8_t b[4];
    if (!Read(b, sizeof(b)))
        return false;
    *out = CByteSpan::LoadU32(b);
    return true;
}

bool CResultFileInput::ReadU64(uint64_t* out) {
    uint8_t b[8];
    if (!Read(b, sizeof(b)))
        return false;
    *out = CByteSpan::LoadU64(b);
    return true;
}

bool CResultFileInput::Skip(uint64_t length) {
    if (length > Remaining())
        return false;
    m_Position += length;
    return true;
}
