// FAT directory entries.
#include "fs/fat/FATDirEntry.h"

#include "platform/System.h"

#include <string>

namespace {

constexpr size_t kNameOffset = 0;         // 11 bytes
constexpr size_t kAttributesOffset = 11;  // u8
constexpr size_t kCaseFlagsOffset = 12;   // u8
constexpr size_t kCreateTenMsOffset = 13; // u8
constexpr size_t kCreateTimeOffset = 14;  // u16
constexpr size_t kCreateDateOffset = 16;  // u16
constexpr size_t kAccessDateOffset = 18;  // u16
constexpr size_t kHighClusterOffset = 20; // u16
constexpr size_t kWriteTimeOffset = 22;   // u16
constexpr size_t kWriteDateOffset = 24;   // u16
constexpr size_t kLowClusterOffset = 26;  // u16
constexpr size_t kSizeOffset = 28;        // u32

// Long-name entry: the name units sit in three runs around the attribute and checksum bytes.
constexpr size_t kLfnOrderOffset = 0;
constexpr size_t kLfnUnits1Offset = 1; // 5 units
constexpr size_t kLfnChecksumOffset = 13;
constexpr size_t kLfnUnits2Offset = 14; // 6 units
constexpr size_t kLfnUnits3Offset = 28; // 2 units

constexpr uint8_t kLowerCaseName = 0x08;
constexpr uint8_t kLowerCaseExtension = 0x10;

std::string CutAtBlank(const uint8_t* bytes, size_t count, bool lower) {
    size_t n = 0;
    while (n < count && bytes[n] != ' ')
        ++n;
    std::string text(reinterpret_cast<const char*>(bytes), n);
    if (lower) {
        for (auto& c : text) {
            if (c >= 'A' && c <= 'Z')
                c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return text;
}

} // namespace

bool tagFATDirEntry::IsDotEntry() const {
    if (name[0] != '.')
        return false;
    size_t i = 1;
    if (name[1] == '.')
        i = 2;
    for (; i < 11; ++i) {
        if (name[i] != ' ')
            return false;
    }
    return true;
}

bool DecodeFATDirEntry(CByteSpan bytes, tagFATDirEntry* out) {
    if (!bytes.Has(0, kFATDirEntrySize))
        return false;
    tagFATDirEntry e;
    if (!bytes.Copy(kNameOffset, e.name, sizeof(e.name)) || !bytes.U8(kAttributesOffset, &e.attributes) ||
        !bytes.U8(kCaseFlagsOffset, &e.caseFlags) || !bytes.U8(kCreateTenMsOffset, &e.createTenMs) ||
        !bytes.U16(kCreateTimeOffset, &e.createTime) || !bytes.U16(kCreateDateOffset, &e.createDate) ||
        !bytes.U16(kAccessDateOffset, &e.accessDate) || !bytes.U16(kHighClusterOffset, &e.highCluster) ||
        !bytes.U16(kWriteTimeOffset, &e.writeTime) || !bytes.U16(kWriteDateOffset, &e.writeDate) ||
        !bytes.U16(kLowClusterOffset, &e.lowCluster) || !bytes.U32(kSizeOffset, &e.size))
        return false;
    *out = e;
    return true;
}

bool DecodeFATLongNameEntry(CByteSpan bytes, tagFATLongNameEntry* out) {
    uint8_t attributes = 0;
    if (!bytes.Has(0, kFATDirEntrySize) || !bytes.U8(kAttributesOffset, &attributes) ||
        (attributes & 0x3F) != kFATAttrLongName)
        return false;
    tagFATLongNameEntry e;
    if (!bytes.U8(kLfnOrderOffset, &e.order) || !bytes.U8(kLfnChecksumOffset, &e.checksum))
        return false;
    e.deleted = e.order == kFATDeletedMark;
    size_t unit = 0;
    const struct {
        size_t offset, count;
    } runs[] = {{kLfnUnits1Offset, 5}, {kLfnUnits2Offset, 6}, {kLfnUnits3Offset, 2}};
    for (const auto& run : runs) {
        for (size_t i = 0; i < run.count; ++i) {
            uint16_t u = 0;
            if (!bytes.U16(run.offset + 2 * i, &u))
                return false;
            e.units[unit++] = static_cast<char16_t>(u);
        }
    }
    *out = e;
    return true;
}

uint8_t FATShortNameChecksum(const uint8_t name[11]) {
    uint8_t sum = 0;
    for (int i = 0; i < 11; ++i)
        sum = static_cast<uint8_t>(((sum & 1) << 7) + (sum >> 1) + name[i]);
    return sum;
}

CString FATShortName(const tagFATDirEntry& entry, bool applyCaseFlags) {
    uint8_t bytes[11];
    for (size_t i = 0; i < 11; ++i)
        bytes[i] = entry.name[i];
    // 0x05 in the first byte stands for a real 0xE5 (a lead byte in some code pages).
    if (bytes[0] == 0x05)
        bytes[0] = kFATDeletedMark;
    if (entry.IsDeleted())
        bytes[0] = '_';
    std::string text = CutAtBlank(bytes, 8, applyCaseFlags && (entry.caseFlags & kLowerCaseName));
    const bool extensionBlank = bytes[8] == ' ';
    const bool isDirectory = (entry.attributes & kFATAttrDirectory) != 0;
    if (!extensionBlank && (!isDirectory || entry.attributes == kFATAttrDirectory)) {
        text += '.';
        text += CutAtBlank(bytes + 8, 3, applyCaseFlags && (entry.caseFlags & kLowerCaseExtension));
    }
    return AnsiToWide(text);
}
