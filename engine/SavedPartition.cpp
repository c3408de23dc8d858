// The explicit stored form of the partition of a lost-partition result.
#include "engine/SavedPartition.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace {

// Converts a partition description to and from a fixed-size byte record. Encoding writes each
// number byte by byte, lowest byte first, so the stored form depends neither on the host's byte
// order nor on struct padding; 1084 (0x43C) becomes 3C 04 00 00. Decoding reads the same offsets
// through the bounds-aware span and rejects a record as a whole if one field cannot be read.
void PutU32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<uint8_t>(v >> (8 * i));
}

void PutU64(uint8_t* p, uint64_t v) {
    for (int i = 0; i < 8; ++i)
        p[i] = static_cast<uint8_t>(v >> (8 * i));
}

// Clearing the whole field first supplies both the terminator and the zero fill. With 260 units
// per field, a 300-unit text keeps units 0 to 258 and unit 259 stays zero, which GetText relies on
// to find the end.
void PutText(uint8_t* field, const CString& text) {
    std::memset(field, 0, kSavedPartitionTextUnits * 2);
    const size_t units = std::min(static_cast<size_t>(text.GetLength()), kSavedPartitionTextUnits - 1);
    for (size_t i = 0; i < units; ++i) {
        const char16_t ch = text.GetAt(static_cast<int>(i));
        field[2 * i] = static_cast<uint8_t>(ch & 0xFF);
        field[2 * i + 1] = static_cast<uint8_t>(ch >> 8);
    }
}

// Collects units up to the first zero and ignores what follows it. A field whose 260 units are all
// non-zero fails instead of being cut, and out stays untouched on failure.
bool GetText(CByteSpan field, CString* out) {
    std::u16string text;
    for (size_t i = 0; i < kSavedPartitionTextUnits; ++i) {
        uint16_t unit = 0;
        if (!field.U16(2 * i, &unit))
            return false;
        if (unit == 0) {
            *out = CString(std::move(text));
            return true;
        }
        text.push_back(static_cast<char16_t>(unit));
    }
    return false;
}

} // namespace

bool EncodeSavedPartition(const tagSavedPartition& partition, uint8_t* out, size_t outSize) {
    if (!out || outSize < kSavedPartitionSize)
        return false;
    // Signed fields are stored as their 32-bit pattern: -1 becomes FF FF FF FF, and the cast back
    // in DecodeSavedPartition restores -1.
    PutU32(out + kSavedPartitionDiskOffset, static_cast<uint32_t>(partition.m_DiskNumber));
    PutU32(out + kSavedPartitionSectorBytesOffset, partition.m_BytesPerSector);
    PutU32(out + kSavedPartitionBootableOffset, static_cast<uint32_t>(partition.m_Bootable));
    PutU32(out + kSavedPartitionTypeOffset, static_cast<uint32_t>(partition.m_PartitionType));
    PutU32(out + kSavedPartitionStyleOffset, static_cast<uint32_t>(partition.m_TableStyle));
    PutU64(out + kSavedPartitionStartOffset, partition.m_StartSector);
    PutU64(out + kSavedPartitionCountOffset, partition.m_SectorCount);
    PutU64(out + kSavedPartitionHiddenOffset, partition.m_HiddenSectors);
    PutText(out + kSavedPartitionNameOffset, partition.m_Name);
    PutText(out + kSavedPartitionGuidOffset, partition.m_TypeGuidText);
    return true;
}

bool DecodeSavedPartition(CByteSpan bytes, tagSavedPartition* out) {
    if (!out || !bytes.Has(0, kSavedPartitionSize))
        return false;
    constexpr size_t kTextBytes = kSavedPartitionTextUnits * 2;
    // Fields are gathered in a local record, so a failure halfway through leaves the caller's
    // partition as it was.
    tagSavedPartition p;
    uint32_t disk = 0, bootable = 0, type = 0, style = 0;
    if (!bytes.U32(kSavedPartitionDiskOffset, &disk) ||
        !bytes.U32(kSavedPartitionSectorBytesOffset, &p.m_BytesPerSector) ||
        !bytes.U32(kSavedPartitionBootableOffset, &bootable) ||
        !bytes.U32(kSavedPartitionTypeOffset, &type) || !bytes.U32(kSavedPartitionStyleOffset, &style) ||
        !bytes.U64(kSavedPartitionStartOffset, &p.m_StartSector) ||
        !bytes.U64(kSavedPartitionCountOffset, &p.m_SectorCount) ||
        !bytes.U64(kSavedPartitionHiddenOffset, &p.m_HiddenSectors) ||
        !GetText(bytes.Sub(kSavedPartitionNameOffset, kTextBytes), &p.m_Name) ||
        !GetText(bytes.Sub(kSavedPartitionGuidOffset, kTextBytes), &p.m_TypeGuidText))
        return false;
    p.m_DiskNumber = static_cast<int32_t>(disk);
    p.m_Bootable = static_cast<int32_t>(bootable);
    p.m_PartitionType = static_cast<int32_t>(type);
    p.m_TableStyle = static_cast<int32_t>(style);
    *out = std::move(p);
    return true;
}
