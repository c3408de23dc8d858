// The explicit stored form of the partition of a lost-partition result.
#include "engine/resultfile/SavedPartition.h"

#include "platform/ByteFields.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace {

void PutText(uint8_t* field, const CString& text) { PutUtf16Field(field, kSavedPartitionTextUnits, text); }

bool GetText(CByteSpan field, CString* out) { return GetUtf16Field(field, kSavedPartitionTextUnits, out); }

} // namespace

bool EncodeSavedPartition(const tagSavedPartition& partition, uint8_t* out, size_t outSize) {
    if (!out || outSize < kSavedPartitionSize)
        return false;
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
