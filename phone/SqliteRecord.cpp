// Varints, serial types and integers of the SQLite record format.
#include "phone/SqliteRecord.h"

#include "phone/PhoneRow.h"

int ReadSqliteVarint(const uint8_t* p, size_t size, uint64_t* value) {
    uint64_t v = 0;
    for (int i = 0; i < 9; ++i) {
        if (static_cast<size_t>(i) >= size)
            return -1;
        const uint8_t b = p[i];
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
            return i + 1;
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

int64_t ReadBigEndianSigned(const uint8_t* p, size_t bytes) {
    uint64_t v = (p[0] & 0x80) ? ~uint64_t(0) : 0;
    for (size_t i = 0; i < bytes; ++i)
        v = (v << 8) | p[i];
    return static_cast<int64_t>(v);
}
