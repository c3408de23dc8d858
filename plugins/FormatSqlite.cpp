// SQLite: page size times page count, when the header says its page count is current.
#include "plugins/ByteOrder.h"
#include "plugins/FormatList.h"

namespace {

constexpr uint8_t kSignature[] = {'S', 'Q', 'L', 'i', 't', 'e', ' ', 'f', 'o', 'r', 'm', 'a', 't', ' ', '3', 0};

constexpr size_t kHeaderBytes = 100;
constexpr size_t kPageSizeOffset = 16;       // u16 BE; 1 stands for 65536
constexpr size_t kWriteVersionOffset = 18;   // 1 legacy, 2 write-ahead log
constexpr size_t kReadVersionOffset = 19;
constexpr size_t kPayloadFractionOffset = 21; // 64, 32, 32 in every database
constexpr size_t kChangeCounterOffset = 24;  // u32 BE
constexpr size_t kPageCountOffset = 28;      // u32 BE
constexpr size_t kSchemaFormatOffset = 44;   // u32 BE, 1 to 4
constexpr size_t kEncodingOffset = 56;       // u32 BE, 1 to 3
constexpr size_t kValidForOffset = 92;       // u32 BE: the change counter the page count belongs to
constexpr uint8_t kTableLeaf = 0x0D;
constexpr uint8_t kTableInterior = 0x05;

uint64_t SizeFromHeader(CByteSpan head) {
    uint16_t pageSize16 = 0;
    uint8_t writeVersion = 0, readVersion = 0, maxFraction = 0, minFraction = 0, leafFraction = 0, firstPage = 0;
    uint32_t changes = 0, pages = 0, schema = 0, encoding = 0, validFor = 0;
    if (!head.Equals(0, kSignature, sizeof(kSignature)) || !ReadU16BE(head, kPageSizeOffset, &pageSize16) ||
        !head.U8(kWriteVersionOffset, &writeVersion) || !head.U8(kReadVersionOffset, &readVersion) ||
        !head.U8(kPayloadFractionOffset, &maxFraction) || !head.U8(kPayloadFractionOffset + 1, &minFraction) ||
        !head.U8(kPayloadFractionOffset + 2, &leafFraction) || !ReadU32BE(head, kChangeCounterOffset, &changes) ||
        !ReadU32BE(head, kPageCountOffset, &pages) || !ReadU32BE(head, kSchemaFormatOffset, &schema) ||
        !ReadU32BE(head, kEncodingOffset, &encoding) || !ReadU32BE(head, kValidForOffset, &validFor) ||
        !head.U8(kHeaderBytes, &firstPage))
        return 0;
    const uint32_t pageSize = pageSize16 == 1 ? 65536u : pageSize16;
    if (pageSize < 512 || (pageSize & (pageSize - 1)) != 0)
        return 0;
    if (writeVersion < 1 || writeVersion > 2 || readVersion < 1 || readVersion > 2 || maxFraction != 64 ||
        minFraction != 32 || leafFraction != 32)
        return 0;
    // An empty database has schema format and encoding 0; the page count must be current.
    if (schema > 4 || encoding > 3 || pages == 0 || validFor != changes)
        return 0;
    // Page 1 is the schema table's root, a table b-tree page whose header follows the file header.
    if (firstPage != kTableLeaf && firstPage != kTableInterior)
        return 0;
    return static_cast<uint64_t>(pageSize) * pages;
}

bool CheckHeader(CByteSpan head) { return SizeFromHeader(head) != 0; }

bool Measure(CSourceCursor& cursor, tagCarveResult* out) {
    CByteSpan head;
    if (cursor.Get(0, kHeaderBytes + 1, &head) != EFetch::kOk)
        return false;
    const uint64_t size = SizeFromHeader(head);
    if (size == 0)
        return false;
    SetExtension(out, "db");
    FinishAt(cursor, size, out);
    return true;
}

} // namespace

extern const tagFormatPlugin g_SqliteFormat = {
    "FILE_TYPE_SQLITE", "sqlite", kSignature, sizeof(kSignature), true, CheckHeader, SizeFromHeader, Measure,
};
