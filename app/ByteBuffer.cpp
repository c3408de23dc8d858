// CByteBuffer: an owned byte array.
#include "app/ByteBuffer.h"

#include <cstring>
#include <new>

// Owns one heap array that a move hands over, and sets the length after the allocation has
// succeeded, so that a refused or failed request keeps the null pointer and zero length of the
// field initializers.
CByteBuffer::CByteBuffer(int64_t length, bool zero) {
    if (length <= 0 || length > kMaxLength)
        return;
    m_Data = new (std::nothrow) uint8_t[static_cast<size_t>(length)];
    if (!m_Data)
        return;
    m_Length = static_cast<int32_t>(length);
    if (zero)
        std::memset(m_Data, 0, static_cast<size_t>(length));
}

CByteBuffer::~CByteBuffer() {
    delete[] m_Data;
}

CByteBuffer::CByteBuffer(CByteBuffer&& other) noexcept : m_Data(other.m_Data), m_Length(other.m_Length) {
    // Emptying the source keeps both destructors from deleting the same array.
    other.m_Data = nullptr;
    other.m_Length = 0;
}

CByteBuffer& CByteBuffer::operator=(CByteBuffer&& other) noexcept {
    if (this != &other) {
        delete[] m_Data;
        m_Data = other.m_Data;
        m_Length = other.m_Length;
        other.m_Data = nullptr;
        other.m_Length = 0;
    }
    return *this;
}
