// The file header, varints and serial types of the SQLite file format.
#include "phone/SqliteRecord.h"

#include "phone/PhoneRow.h"

namespace {

constexpr size_t kPageSizeOffset = 16;      // u16 BE; 1 stands for 65536
constexpr size_t kReservedOffset = 20;      // u8: bytes at the end of every page that are not cells
constexpr size_t kLeafFractionOffset = 23;  // u8: the leaf payload fraction, 32 in every database
constexpr size_t kChangeCounterOffset = 24; // u32 BE
constexpr size_t kPageCountOffset = 28;     // u32 BE, valid when the change counter matches below
constexpr size_t kEncodingOffset = 56;      // u32 BE
constexpr size_t kValidForOffset = 92;      // u32 BE: the change counter the page count belongs to
constexpr uint32_t kMinUsableSize = 480;    // the least usable page size the format allows

} // namespace

bool ReadSqliteHeader(CByteSpan header, tagSqliteHeader* out) {
    uint16_t pageSize16 = 0;
    uint8_t reserved = 0, leafFraction = 0;
    uint32_t changes = 0, pages = 0, encoding = 0, validFor = 0;
    if (!header.Has(0, kSqliteHeaderBytes) || !header.U16BE(kPageSizeOffset, &pageSize16) ||
        !header.U8(kReservedOffset, &reserved) || !header.U8(kLeafFractionOffset, &leafFraction) ||
        !header.U32BE(kChangeCounterOffset, &changes) || !header.U32BE(kPageCountOffset, &pages) ||
        !header.U32BE(kEncodingOffset, &encoding) || !header.U32BE(kValidForOffset, &validFor))
        return false;
    const uint32_t pageSize = pageSize16 == 1 ? 65536 : pageSize16;
    if (pageSize < 512 || (pageSize & (pageSize - 1)) != 0 || leafFraction == 0 || pageSize - reserved < kMinUsableSize)
        return false;
    out->pageSize = pageSize;
    out->usableSize = pageSize - reserved;
    out->textEncoding = encoding;
    out->declaredPages = changes == validFor ? pages : 0;
    return true;
}

int ReadSqliteVarint(CByteSpan bytes, size_t offset, uint64_t* value) {
    uint64_t v = 0;
    for (size_t i = 0; i < 9; ++i) {
        uint8_t b = 0;
        if (offset > SIZE_MAX - i || !bytes.U8(offset + i, &b))
            return -1;
        if (i == 8) {
            // The ninth byte gives all its eight bits; the reader refuses one with the high bit set.
            v = (v << 8) | b;
            if (b & 0x80)
                return 10;
            *value = v;
            return 9;
        }
        v = (v << 7) | (b & 0x7F);
        if (!(b & 0x80)) {
            *value = v;
            return static_cast<int>(i + 1);
        }
    }
    return 10;
}

void DecodeSerialType(uint64_t serialType, int32_t* kind, uint64_t* length) {
    static const uint8_t kIntegerBytes[] = {0, 1, 2, 3, 4, 6, 8};
    if (serialType == 0) {
        *kind = kValueNull;
        *length = 0;
    } else if (serialType <= 6) {
        *kind = kValueInt8 + static_cast<int32_t>(serialType) - 1;
        *length = kIntegerBytes[serialType];
    } else if (serialType == 7) {
        *kind = kValueReal;
        *length = 8;
    } else if (serialType == 8) {
        *kind = kValueZero;
        *length = 0;
    } else if (serialType == 9) {
        *kind = kValueOne;
        *length = 0;
    } else if (serialType == 10 || serialType == 11) {
        *kind = kValueBlob; // reserved for internal use; never in a file SQLite wrote
        *length = 0;
    } else if (serialType % 2 == 0) {
        *kind = kValueBlob;
        *length = (serialType - 12) / 2;
    } else {
        *kind = kValueText;
        *length = (serialType - 13) / 2;
    }
}
