// Decoders of MBR, EBR and GPT records from bounded byte spans.
#include "disk/PartitionRecords.h"

#include "platform/Format.h"

namespace {

// MBR and EBR sector.
constexpr size_t kSlotsOffset = 446; // four 16-byte slots
constexpr size_t kSlotBytes = 16;
constexpr size_t kSlotBootOffset = 0;    // u8
constexpr size_t kSlotTypeOffset = 4;    // u8
constexpr size_t kSlotStartOffset = 8;   // u32
constexpr size_t kSlotCountOffset = 12;  // u32
constexpr size_t kSignatureOffset = 510; // 0x55 0xAA

// GPT header.
constexpr size_t kGptHeaderBytes = 92;
constexpr size_t kGptEntryLbaOffset = 72;   // u64
constexpr size_t kGptEntryCountOffset = 80; // u32
constexpr size_t kGptEntrySizeOffset = 84;  // u32
constexpr size_t kGptEntryCrcOffset = 88;   // u32

// GPT entry.
constexpr size_t kEntryTypeOffset = 0;      // 16-byte GUID
constexpr size_t kEntryFirstLbaOffset = 32; // u64
constexpr size_t kEntryLastLbaOffset = 40;  // u64
constexpr size_t kEntryNameOffset = 56;     // 36 UTF-16LE units
constexpr size_t kEntryNameUnits = 36;

} // namespace

bool DecodeMbrSector(CByteSpan sector, tagMbrSlot slots[4]) {
    static const uint8_t kSignature[2] = {0x55, 0xAA};
    if (sector.Size() < kTableSectorBytes || !sector.Equals(kSignatureOffset, kSignature, 2))
        return false;
    tagMbrSlot decoded[4];
    for (size_t i = 0; i < 4; ++i) {
        // Slot i starts at 446 + 16 * i, so the last one covers bytes 494 to 509 and ends right
        // before the signature at 510.
        const CByteSpan slot = sector.Sub(kSlotsOffset + i * kSlotBytes, kSlotBytes);
        if (!slot.U8(kSlotBootOffset, &decoded[i].bootIndicator) ||
            !slot.U8(kSlotTypeOffset, &decoded[i].type) ||
            !slot.U32(kSlotStartOffset, &decoded[i].startLba) ||
            !slot.U32(kSlotCountOffset, &decoded[i].sectorCount))
            return false;
    }
    for (size_t i = 0; i < 4; ++i)
        slots[i] = decoded[i];
    return true;
}

bool DecodeGptHeader(CByteSpan sector, tagGptHeader* out) {
    // The 92 bytes reach to the end of the last field read, the CRC at 88 to 91. Only the
    // signature is judged here; ReadGptEntries checks the ranges of the entry count, size and LBA
    // before it uses them.
    if (!sector.Has(0, kGptHeaderBytes) || !sector.Equals(0, "EFI PART", 8))
        return false;
    tagGptHeader h;
    if (!sector.U64(kGptEntryLbaOffset, &h.entryArrayLba) ||
        !sector.U32(kGptEntryCountOffset, &h.entryCount) || !sector.U32(kGptEntrySizeOffset, &h.entrySize) ||
        !sector.U32(kGptEntryCrcOffset, &h.entryArrayCrc))
        return false;
    *out = h;
    return true;
}

bool tagGptEntry::IsUsed() const {
    bool zeroGuid = true;
    // One nonzero byte anywhere in the GUID clears the flag for good.
    for (uint8_t b : typeGuid)
        zeroGuid = zeroGuid && b == 0;
    return !zeroGuid && firstLba != 0;
}

bool DecodeGptEntry(CByteSpan entry, tagGptEntry* out) {
    if (!entry.Has(0, kGptEntryMinBytes))
        return false;
    tagGptEntry e;
    // The GUID stays in its stored byte order, which is what FormatGuidText expects.
    if (!entry.Copy(kEntryTypeOffset, e.typeGuid, sizeof(e.typeGuid)) ||
        !entry.U64(kEntryFirstLbaOffset, &e.firstLba) || !entry.U64(kEntryLastLbaOffset, &e.lastLba))
        return false;
    std::u16string name;
    // The 36 units from byte 56 end exactly at byte 128, the length checked above. A name that
    // fills the field has no zero unit, so the loop bound is what ends it.
    for (size_t i = 0; i < kEntryNameUnits; ++i) {
        uint16_t unit = 0;
        if (!entry.U16(kEntryNameOffset + 2 * i, &unit) || unit == 0)
            break;
        name.push_back(static_cast<char16_t>(unit));
    }
    e.name = CString(std::move(name));
    *out = std::move(e);
    return true;
}

// Only the first three groups are stored little-endian; the last eight bytes print in stored
// order. The bytes 28 73 2A C1 1F F8 D2 11 BA 4B 00 A0 C9 3E C9 3B give
// {C12A7328-F81F-11D2-BA4B-00A0C93EC93B}.
CString FormatGuidText(const uint8_t g[16]) {
    const uint32_t data1 = CByteSpan::LoadU32(g);
    const uint16_t data2 = CByteSpan::LoadU16(g + 4);
    const uint16_t data3 = CByteSpan::LoadU16(g + 6);
    return FormatText(u"{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", data1, data2, data3, g[8], g[9],
                      g[10], g[11], g[12], g[13], g[14], g[15]);
}
