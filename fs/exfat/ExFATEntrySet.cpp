// exFAT directory entries and file entry sets.
#include "fs/exfat/ExFATEntrySet.h"

#include "fs/fat/FATTime.h"

namespace {

// File entry.
constexpr size_t kSecondaryCountOffset = 1;
constexpr size_t kChecksumOffset = 2;    // u16
constexpr size_t kAttributesOffset = 4;  // u16
constexpr size_t kCreateStampOffset = 8; // u32: time word, then date word
constexpr size_t kModifyStampOffset = 12;
constexpr size_t kAccessStampOffset = 16;
constexpr size_t kCreateTenMsOffset = 20;
constexpr size_t kModifyTenMsOffset = 21;
constexpr size_t kCreateUtcOffset = 22;
constexpr size_t kModifyUtcOffset = 23;
constexpr size_t kAccessUtcOffset = 24;
// Stream extension, as offsets from the start of the set (it is the second entry).
constexpr size_t kStreamFlagsOffset = 33;
constexpr size_t kNameLengthOffset = 35;
constexpr size_t kNameHashOffset = 36;     // u16
constexpr size_t kValidLengthOffset = 40;  // u64
constexpr size_t kFirstClusterOffset = 52; // u32
constexpr size_t kDataLengthOffset = 56;   // u64
// Name entry: 15 units from byte 2.
constexpr size_t kNameUnitsOffset = 2;

bool IsSecondary(uint8_t type, bool deleted) {
    // Secondary entries have the type-category bit (0x40); the in-use bit follows the set.
    return (type & 0x40) != 0 && ((type & kExFATInUse) != 0) == !deleted;
}

} // namespace

uint16_t ExFATEntrySetChecksum(CByteSpan set, bool deleted) {
    uint16_t sum = 0;
    for (size_t i = 0; i < set.Size(); ++i) {
        if (i == kChecksumOffset || i == kChecksumOffset + 1)
            continue;
        uint8_t b = set.Data()[i];
        if (deleted && i % kExFATEntrySize == 0)
            b |= kExFATInUse;
        sum = static_cast<uint16_t>(((sum & 1) ? 0x8000 : 0) + (sum >> 1) + b);
    }
    return sum;
}

bool DecodeExFATEntrySet(CByteSpan set, tagExFATEntrySet* out) {
    if (!set.Has(0, 3 * kExFATEntrySize))
        return false;
    tagExFATEntrySet s;
    const uint8_t type = set.Data()[0];
    if (type != kExFATTypeFile && type != (kExFATTypeFile & ~kExFATInUse))
        return false;
    s.deleted = (type & kExFATInUse) == 0;
    s.secondaryCount = set.Data()[kSecondaryCountOffset];
    if (s.secondaryCount < kExFATMinFileSecondaries || s.secondaryCount > kExFATMaxFileSecondaries)
        return false;
    const size_t bytes = (1 + static_cast<size_t>(s.secondaryCount)) * kExFATEntrySize;
    if (!set.Has(0, bytes))
        return false;
    const CByteSpan own = set.Sub(0, bytes);
    for (size_t i = 1; i <= s.secondaryCount; ++i) {
        if (!IsSecondary(own.Data()[i * kExFATEntrySize], s.deleted))
            return false;
    }
    if ((own.Data()[kExFATEntrySize] | kExFATInUse) != kExFATTypeStream)
        return false;
    if (!own.U16(kChecksumOffset, &s.checksum) || !own.U16(kAttributesOffset, &s.attributes) ||
        !own.U32(kCreateStampOffset, &s.createStamp) || !own.U32(kModifyStampOffset, &s.modifyStamp) ||
        !own.U32(kAccessStampOffset, &s.accessStamp) || !own.U8(kCreateTenMsOffset, &s.createTenMs) ||
        !own.U8(kModifyTenMsOffset, &s.modifyTenMs) || !own.U8(kCreateUtcOffset, &s.createUtcOffset) ||
        !own.U8(kModifyUtcOffset, &s.modifyUtcOffset) || !own.U8(kAccessUtcOffset, &s.accessUtcOffset) ||
        !own.U8(kStreamFlagsOffset, &s.streamFlags) || !own.U8(kNameLengthOffset, &s.nameLength) ||
        !own.U16(kNameHashOffset, &s.nameHash) || !own.U64(kValidLengthOffset, &s.validDataLength) ||
        !own.U32(kFirstClusterOffset, &s.firstCluster) || !own.U64(kDataLengthOffset, &s.dataLength))
        return false;
    if (ExFATEntrySetChecksum(own, s.deleted) != s.checksum)
        return false;
    // The name entries follow the stream extension; the name length says how many units count.
    const size_t nameEntries = (s.nameLength + kExFATNameUnitsPerEntry - 1) / kExFATNameUnitsPerEntry;
    if (s.nameLength == 0 || nameEntries > static_cast<size_t>(s.secondaryCount) - 1)
        return false;
    std::u16string name;
    for (size_t e = 0; e < nameEntries; ++e) {
        const size_t at = (2 + e) * kExFATEntrySize;
        if ((own.Data()[at] | kExFATInUse) != kExFATTypeName)
            return false;
        for (size_t u = 0; u < kExFATNameUnitsPerEntry && name.size() < s.nameLength; ++u) {
            uint16_t unit = 0;
            if (!own.U16(at + kNameUnitsOffset + 2 * u, &unit))
                return false;
            name += static_cast<char16_t>(unit);
        }
    }
    s.name = CString(std::move(name));
    s.raw.assign(own.Data(), own.Data() + own.Size());
    *out = std::move(s);
    return true;
}

int ClassifyExFATEntry(CByteSpan entry) {
    uint8_t type = 0;
    if (!entry.U8(0, &type))
        return -1;
    uint16_t attributes = 0;
    const bool directory =
        entry.U16(kAttributesOffset, &attributes) && (attributes & kExFATAttrDirectory) != 0;
    switch (type) {
    case 0x00:
        return 0;
    case 0x03:
        return 0x103;
    case 0x05:
        return directory ? 0x105 : 0x120;
    case 0x40:
        return 0x204;
    case 0x41:
        return 0x205;
    case 0x80:
        return 2;
    case 0x81:
        return 0x101;
    case 0x82:
        return 0x102;
    case 0x83:
        return 0x103;
    case 0x85:
        return directory ? 0x104 : 0x11F;
    case 0xA0:
        return 0x401;
    case 0xA1:
        return 0x402;
    case 0xA2:
        return 0x403;
    case 0xC0:
        return 0x201;
    case 0xC1:
        return 0x202;
    case 0xC2:
        return 0x203;
    default:
        break;
    }
    if (type < 0x80)
        return 1;
    if (type <= 0x9F)
        return 0x100;
    if (type <= 0xBF)
        return 0x400;
    if (type <= 0xDF)
        return 0x200;
    return 0x800;
}

uint8_t ExFATSecondaryCount(CByteSpan entry) {
    uint8_t v = 0;
    return entry.U8(kSecondaryCountOffset, &v) ? v : 0;
}

uint64_t ExFATSetFileSize(CByteSpan set) {
    uint64_t v = 0;
    return set.U64(kDataLengthOffset, &v) ? v : 0;
}

uint64_t ExFATSetValidDataLength(CByteSpan set) {
    uint64_t v = 0;
    return set.U64(kValidLengthOffset, &v) ? v : 0;
}

uint8_t ExFATSetStreamFlags(CByteSpan set) {
    uint8_t v = 0;
    return set.U8(kStreamFlagsOffset, &v) ? v : 0;
}

uint32_t ExFATSetFirstCluster(CByteSpan set) {
    uint32_t v = 0;
    return set.U32(kFirstClusterOffset, &v) ? v : 0;
}

CString ExFATSetName(CByteSpan set, int secondaryCount) {
    std::u16string name;
    for (int e = 2; e <= secondaryCount; ++e) {
        const size_t at = static_cast<size_t>(e) * kExFATEntrySize;
        uint8_t type = 0;
        if (!set.U8(at, &type) || (type != kExFATTypeName && type != (kExFATTypeName & ~kExFATInUse)))
            break;
        for (size_t u = 0; u < kExFATNameUnitsPerEntry; ++u) {
            uint16_t unit = 0;
            if (!set.U16(at + kNameUnitsOffset + 2 * u, &unit) || unit == 0 || unit == 0xFFFF)
                break;
            name += static_cast<char16_t>(unit);
        }
    }
    return CString(std::move(name));
}

CString ExFATSetTimeText(CByteSpan set, int which) {
    if (set.Size() < kExFATEntrySize)
        return CString();
    uint16_t time = 0, date = 33; // 1980-01-01 00:00 for an unknown selector
    if (which >= 0 && which <= 2) {
        const size_t at = kCreateStampOffset + 4 * static_cast<size_t>(which);
        if (!set.U16(at, &time) || !set.U16(at + 2, &date))
            return CString();
    }
    return FormatFATDateTime(date, time);
}
