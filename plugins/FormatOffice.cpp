// Compound files (doc, xls, ppt ...): the size from the sector allocation table (the last sector in
// use), the kind from the names of the streams in the directory.
#include "plugins/FormatList.h"

#include <vector>

// The header lists where the allocation table's sectors are (109 of them in the header, more in a
// chain of list sectors); the table marks every sector of the file that holds anything, so the file
// ends after the last entry that is not free. The directory is a chain of sectors through that table.

namespace {

constexpr uint8_t kSignature[] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};

constexpr size_t kHeaderBytes = 512;
constexpr size_t kMajorVersionOffset = 26;  // u16: 3 (512-byte sectors) or 4 (4096)
constexpr size_t kByteOrderOffset = 28;     // u16 0xFFFE
constexpr size_t kSectorShiftOffset = 30;   // u16
constexpr size_t kMiniShiftOffset = 32;     // u16 6
constexpr size_t kFatCountOffset = 44;      // u32 sectors of the allocation table
constexpr size_t kFirstDirectoryOffset = 48; // u32
constexpr size_t kMiniCutoffOffset = 56;    // u32 4096
constexpr size_t kFirstListOffset = 68;     // u32 first sector of the table's sector list
constexpr size_t kListCountOffset = 72;     // u32 sectors of that list
constexpr size_t kHeaderListOffset = 76;    // 109 u32 sector numbers of the table
constexpr uint32_t kHeaderListEntries = 109;
constexpr uint32_t kMaxRegular = 0xFFFFFFFA; // above: end of chain, free and the special marks
constexpr uint32_t kFreeSector = 0xFFFFFFFF;
constexpr uint32_t kEndOfChain = 0xFFFFFFFE;
constexpr size_t kDirectoryEntryBytes = 128;
constexpr uint8_t kRootEntryType = 5;
// The table may describe at most this many sectors (8 GiB of 512-byte sectors, 64 GiB of 4096-byte
// ones): a larger table in a header is not believed.
constexpr uint64_t kMaxTableEntries = uint64_t{1} << 24;

struct tagCompoundHeader {
    uint32_t m_SectorBytes = 0;
    uint32_t m_FatSectors = 0;
    uint32_t m_FirstDirectory = 0;
    uint32_t m_FirstList = 0;
    uint32_t m_ListSectors = 0;
};

bool DecodeHeader(CByteSpan head, tagCompoundHeader* out) {
    uint16_t major = 0, order = 0, shift = 0, miniShift = 0;
    uint32_t cutoff = 0;
    tagCompoundHeader h;
    if (!head.U16(kMajorVersionOffset, &major) || !head.U16(kByteOrderOffset, &order) ||
        !head.U16(kSectorShiftOffset, &shift) || !head.U16(kMiniShiftOffset, &miniShift) ||
        !head.U32(kFatCountOffset, &h.m_FatSectors) || !head.U32(kFirstDirectoryOffset, &h.m_FirstDirectory) ||
        !head.U32(kMiniCutoffOffset, &cutoff) || !head.U32(kFirstListOffset, &h.m_FirstList) ||
        !head.U32(kListCountOffset, &h.m_ListSectors))
        return false;
    if (order != 0xFFFE || miniShift != 6 || cutoff != 4096 || !((major == 3 && shift == 9) || (major == 4 && shift == 12)))
        return false;
    h.m_SectorBytes = 1u << shift;
    if (h.m_FatSectors == 0 || uint64_t{h.m_FatSectors} * (h.m_SectorBytes / 4) > kMaxTableEntries ||
        h.m_FirstDirectory >= kMaxRegular)
        return false;
    *out = h;
    return true;
}

bool CheckHeader(CByteSpan head) {
    tagCompoundHeader h;
    return DecodeHeader(head, &h);
}

/// A compound file being read: its header and its allocation table.
class CCompoundWalk {
public:
    CCompoundWalk(CSourceCursor& cursor, const tagCompoundHeader& header) : m_Cursor(cursor), m_Header(header) {}

    // Reads the table: the sector numbers from the header and the list chain, then each table sector.
    EFetch ReadTable(bool* valid) {
        *valid = false;
        // Every sector the file uses is one the table describes, its own sectors included: a number
        // beyond the table is not a sector of this file.
        const uint64_t described = uint64_t{m_Header.m_FatSectors} * (m_Header.m_SectorBytes / 4);
        std::vector<uint32_t> sectors;
        CByteSpan head;
        EFetch got = m_Cursor.Get(0, kHeaderBytes, &head);
        if (got != EFetch::kOk)
            return got;
        for (uint32_t i = 0; i < kHeaderListEntries && sectors.size() < m_Header.m_FatSectors; ++i) {
            uint32_t s = 0;
            if (!head.U32(kHeaderListOffset + 4 * i, &s))
                return EFetch::kFailed;
            if (s >= described)
                return EFetch::kOk;
            sectors.push_back(s);
        }
        const uint32_t perListSector = m_Header.m_SectorBytes / 4 - 1; // the last entry links the chain
        uint32_t list = m_Header.m_FirstList;
        for (uint32_t n = 0; sectors.size() < m_Header.m_FatSectors; ++n) {
            if (n >= m_Header.m_ListSectors || list >= described)
                return EFetch::kOk;
            CByteSpan sector;
            got = GetSector(list, &sector);
            if (got != EFetch::kOk)
                return got;
            for (uint32_t i = 0; i < perListSector && sectors.size() < m_Header.m_FatSectors; ++i) {
                uint32_t s = 0;
                if (!sector.U32(4 * i, &s))
                    return EFetch::kFailed;
                if (s >= described)
                    return EFetch::kOk;
                sectors.push_back(s);
            }
            if (!sector.U32(4 * perListSector, &list))
                return EFetch::kFailed;
        }
        const uint32_t perSector = m_Header.m_SectorBytes / 4;
        m_Table.assign(static_cast<size_t>(sectors.size()) * perSector, kFreeSector);
        for (size_t k = 0; k < sectors.size(); ++k) {
            CByteSpan sector;
            got = GetSector(sectors[k], &sector);
            if (got != EFetch::kOk)
                return got;
            for (uint32_t i = 0; i < perSector; ++i) {
                if (!sector.U32(4 * i, &m_Table[k * perSector + i]))
                    return EFetch::kFailed;
            }
        }
        *valid = true;
        return EFetch::kOk;
    }

    // The file's length: the header, then every sector up to the last one the table marks in use.
    bool Length(uint64_t* length) const {
        size_t last = m_Table.size();
        while (last > 0 && m_Table[last - 1] == kFreeSector)
            --last;
        if (last == 0)
            return false;
        *length = (static_cast<uint64_t>(last) + 1) * m_Header.m_SectorBytes;
        return true;
    }

    // Walks the directory chain; tells what the stream names say the file is. Null when the first
    // entry is not the root.
    EFetch Kind(const char** extension) {
        *extension = nullptr;
        uint32_t sector = m_Header.m_FirstDirectory;
        bool root = false, word = false, excel = false, powerPoint = false, visio = false;
        for (size_t steps = 0; sector < kMaxRegular; ++steps) {
            if (steps >= m_Table.size() || sector >= m_Table.size())
                return EFetch::kOk; // a chain longer than the table loops
            CByteSpan bytes;
            const EFetch got = GetSector(sector, &bytes);
            if (got != EFetch::kOk)
                return got;
            for (size_t e = 0; e + kDirectoryEntryBytes <= bytes.Size(); e += kDirectoryEntryBytes) {
                const CByteSpan entry = bytes.Sub(e, kDirectoryEntryBytes);
                uint16_t nameBytes = 0;
                uint8_t type = 0;
                if (!entry.U16(64, &nameBytes) || !entry.U8(66, &type))
                    return EFetch::kFailed;
                if (steps == 0 && e == 0) {
                    root = type == kRootEntryType;
                    continue;
                }
                word = word || NameIs(entry, nameBytes, u"WordDocument");
                excel = excel || NameIs(entry, nameBytes, u"Workbook") || NameIs(entry, nameBytes, u"Book");
                powerPoint = powerPoint || NameIs(entry, nameBytes, u"PowerPoint Document");
                visio = visio || NameIs(entry, nameBytes, u"VisioDocument");
            }
            sector = m_Table[sector];
        }
        if (sector != kEndOfChain || !root)
            return EFetch::kOk;
        *extension = word ? "doc" : excel ? "xls" : powerPoint ? "ppt" : visio ? "vsd" : "ole";
        return EFetch::kOk;
    }

private:
    EFetch GetSector(uint32_t sector, CByteSpan* out) {
        const uint64_t offset = (static_cast<uint64_t>(sector) + 1) * m_Header.m_SectorBytes;
        return m_Cursor.Get(offset, m_Header.m_SectorBytes, out);
    }

    // Directory names are UTF-16LE with their terminator counted in the length.
    static bool NameIs(CByteSpan entry, uint16_t nameBytes, const char16_t* name) {
        size_t n = 0;
        while (name[n] != 0)
            ++n;
        if (nameBytes != 2 * (n + 1))
            return false;
        for (size_t i = 0; i < n; ++i) {
            uint16_t c = 0;
            if (!entry.U16(2 * i, &c) || c != name[i])
                return false;
        }
        return true;
    }

    CSourceCursor& m_Cursor;
    tagCompoundHeader m_Header;
    std::vector<uint32_t> m_Table;
};

bool Measure(CSourceCursor& cursor, tagCarveResult* out) {
    CByteSpan head;
    tagCompoundHeader header;
    if (cursor.Get(0, kHeaderBytes, &head) != EFetch::kOk || !DecodeHeader(head, &header))
        return false;
    CCompoundWalk walk(cursor, header);
    bool valid = false;
    EFetch got = walk.ReadTable(&valid);
    if (got == EFetch::kPastEnd) {
        SetExtension(out, "ole");
        FinishIncomplete(cursor, out);
        return true;
    }
    uint64_t length = 0;
    if (got != EFetch::kOk || !valid || !walk.Length(&length))
        return false;
    const char* extension = nullptr;
    got = walk.Kind(&extension);
    if (got == EFetch::kPastEnd) {
        SetExtension(out, "ole");
        FinishIncomplete(cursor, out);
        return true;
    }
    if (got != EFetch::kOk || !extension)
        return false;
    SetExtension(out, extension);
    FinishAt(cursor, length, out);
    return true;
}

} // namespace

extern const tagFormatPlugin g_OfficeFormat = {
    "FILE_TYPE_OFFICE", "office", kSignature, sizeof(kSignature), true, CheckHeader, nullptr, Measure,
};
