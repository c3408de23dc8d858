// CByteBuffer: an owned byte array for sector and cluster reads, sized from values read on disk.
#pragma once

#include <cstdint>

/// An owned array of bytes. Its length usually comes from a disk, so a length outside
/// 0 < length <= kMaxLength, or an allocation that fails, gives a failed buffer (IsValid false,
/// GetData null, GetLength 0) that the caller checks; it never ends the program.
class CByteBuffer {
public:
    /// The largest buffer handed out: well above any sector, cluster or record the readers need,
    /// so a larger length read from a disk is corrupt, not a reason to exhaust memory.
    static constexpr int64_t kMaxLength = int64_t{256} << 20;

    /// Allocates length bytes, filled with zeros when zero is set.
    CByteBuffer(int64_t length, bool zero);
    ~CByteBuffer();
    CByteBuffer(const CByteBuffer&) = delete;
    CByteBuffer& operator=(const CByteBuffer&) = delete;
    CByteBuffer(CByteBuffer&& other) noexcept;
    CByteBuffer& operator=(CByteBuffer&& other) noexcept;

    bool IsValid() const { return m_Data != nullptr; }
    /// The array, or null for a failed buffer.
    uint8_t* GetData() { return m_Data; }
    const uint8_t* GetData() const { return m_Data; }
    /// The length asked for, or 0 for a failed buffer.
    int32_t GetLength() const { return m_Length; }

private:
    uint8_t* m_Data = nullptr;
    int32_t m_Length = 0;
};
