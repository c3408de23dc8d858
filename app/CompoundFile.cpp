// The program's own compound-file reader.
//
// A compound file is a small file system inside one file: a 512-byte header, then sectors of 512
// bytes (version 3) or 4096 bytes (version 4, whose header sector is padded to 4096). The sector
// allocation table (FAT) links each sector to the next one of its chain; the header lists the first
// 109 FAT sectors and an indirect chain (DIFAT) the rest. The directory is a chain of 128-byte
// entries whose entry 0 is the root storage; the root's children form a binary tree through their
// left and right links. Streams shorter than 4096 bytes live in 64-byte mini sectors inside the mini
// stream (the root entry's own chain), linked by the mini FAT. Nothing here trusts a number read
// from the file: each sector must lie inside the file, and each chain remembers what it has visited.
#include "app/CompoundFile.h"

#include "platform/ByteSpan.h"

#include <algorithm>
#include <cstring>
#include <unordered_set>

namespace {

constexpr size_t kHeaderSize = 512;
constexpr uint8_t kSignature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
// Header fields.
constexpr size_t kMajorVersionOffset = 0x1A;    // u16: 3 or 4
constexpr size_t kByteOrderOffset = 0x1C;       // u16: 0xFFFE
constexpr size_t kSectorShiftOffset = 0x1E;     // u16: 9 (version 3) or 12 (version 4)
constexpr size_t kMiniSectorShiftOffset = 0x20; // u16: 6
constexpr size_t kFatSectorCountOffset = 0x2C;  // u32
constexpr size_t kFirstDirSectorOffset = 0x30;  // u32
constexpr size_t kMiniCutoffOffset = 0x38;      // u32: 4096
constexpr size_t kFirstMiniFatOffset = 0x3C;    // u32
constexpr size_t kMiniFatCountOffset = 0x40;    // u32
constexpr size_t kFirstDifatOffset = 0x44;      // u32
constexpr size_t kHeaderDifatOffset = 0x4C;     // 109 x u32
constexpr uint32_t kHeaderDifatCount = 109;
constexpr uint16_t kByteOrderMark = 0xFFFE;
constexpr uint32_t kMiniCutoff = 4096;
constexpr uint32_t kMiniSectorSize = 64;
// Sector numbers above this one are markers (free, end of chain, table sectors), not sectors.
constexpr uint32_t kMaxRegularSector = 0xFFFFFFFA;
constexpr uint32_t kNoStream = 0xFFFFFFFF;
// Directory entry fields.
constexpr size_t kDirEntrySize = 128;
constexpr size_t kNameOffset = 0x00;       // UTF-16LE, 32 units with the terminator
constexpr size_t kNameLengthOffset = 0x40; // u16: bytes, terminator included
constexpr size_t kTypeOffset = 0x42;       // u8
constexpr size_t kLeftOffset = 0x44;       // u32
constexpr size_t kRightOffset = 0x48;      // u32
constexpr size_t kChildOffset = 0x4C;      // u32
constexpr size_t kStartOffset = 0x74;      // u32
constexpr size_t kSizeOffset = 0x78;       // u64 (version 3: only the low 32 bits count)
constexpr size_t kMaxNameBytes = 64;
constexpr uint8_t kTypeStorage = 1;
constexpr uint8_t kTypeStream = 2;
constexpr uint8_t kTypeRoot = 5;

} // namespace

struct CCompoundFile::tagChain {
    explicit tagChain(uint32_t firstSector) : first(firstSector) {}
    uint32_t first;
    std::vector<uint32_t> sectors;
    std::unordered_set<uint32_t> seen;
    bool ended = false;
};

bool CCompoundFile::Open(const CString& path) {
    Close();
    if (m_File.Open(path) != 0)
        return false;
    uint64_t size = 0;
    if (m_File.GetSize(&size) != 0) {
        Close();
        return false;
    }
    m_FileSize = size;
    if (!Load()) {
        Close();
        return false;
    }
    return true;
}

bool CCompoundFile::OpenMemory(std::vector<uint8_t> bytes) {
    Close();
    m_Memory = std::move(bytes);
    m_InMemory = true;
    m_FileSize = m_Memory.size();
    if (!Load()) {
        Close();
        return false;
    }
    return true;
}

void CCompoundFile::Close() {
    m_File.Close();
    m_Memory.clear();
    m_InMemory = false;
    m_FileSize = 0;
    m_MajorVersion = 0;
    m_SectorSize = 0;
    m_SectorCount = 0;
    m_FirstDirSector = m_FirstMiniFatSector = m_MiniFatSectorCount = 0;
    m_FatSectors.clear();
}

bool CCompoundFile::ReadAt(uint64_t offset, void* out, size_t length) const {
    if (length == 0)
        return true;
    if (offset > m_FileSize || length > m_FileSize - offset)
        return false;
    if (m_InMemory) {
        std::memcpy(out, m_Memory.data() + offset, length);
        return true;
    }
    if (length > UINT32_MAX)
        return false;
    uint32_t done = 0;
    return m_File.ReadAt(offset, out, static_cast<uint32_t>(length), &done) == 0 && done == length;
}

bool CCompoundFile::Load() {
    uint8_t header[kHeaderSize];
    if (!ReadAt(0, header, sizeof(header)))
        return false;
    const CByteSpan h(header, sizeof(header));
    uint16_t major = 0, byteOrder = 0, shift = 0, miniShift = 0;
    uint32_t cutoff = 0, fatCount = 0;
    if (!h.Equals(0, kSignature, sizeof(kSignature)) || !h.U16(kMajorVersionOffset, &major) ||
        !h.U16(kByteOrderOffset, &byteOrder) || !h.U16(kSectorShiftOffset, &shift) ||
        !h.U16(kMiniSectorShiftOffset, &miniShift) || !h.U32(kMiniCutoffOffset, &cutoff) ||
        !h.U32(kFatSectorCountOffset, &fatCount) || !h.U32(kFirstDirSectorOffset, &m_FirstDirSector) ||
        !h.U32(kFirstMiniFatOffset, &m_FirstMiniFatSector) ||
        !h.U32(kMiniFatCountOffset, &m_MiniFatSectorCount))
        return false;
    if (byteOrder != kByteOrderMark || miniShift != 6 || cutoff != kMiniCutoff)
        return false;
    if (!((major == 3 && shift == 9) || (major == 4 && shift == 12)))
        return false;
    m_MajorVersion = major;
    m_SectorSize = uint32_t{1} << shift;
    // A sector counts when it begins inside the file; a short last sector is read as far as it goes.
    const uint64_t sectors =
        m_FileSize > m_SectorSize ? (m_FileSize - m_SectorSize + m_SectorSize - 1) / m_SectorSize : 0;
    m_SectorCount = static_cast<uint32_t>(std::min<uint64_t>(sectors, uint64_t{kMaxRegularSector} + 1));

    // Every FAT sector is a sector of the file, so a count above the file's sectors is a lie.
    if (fatCount == 0 || fatCount > m_SectorCount)
        return false;
    m_FatSectors.clear();
    m_FatSectors.reserve(fatCount);
    for (uint32_t k = 0; k < fatCount && k < kHeaderDifatCount; ++k) {
        uint32_t sector = 0;
        if (!h.U32(kHeaderDifatOffset + 4 * k, &sector) || !IsSector(sector))
            return false;
        m_FatSectors.push_back(sector);
    }
    if (fatCount > kHeaderDifatCount) {
        uint32_t difat = 0;
        if (!h.U32(kFirstDifatOffset, &difat))
            return false;
        const uint32_t perSector = m_SectorSize / 4;
        std::vector<uint8_t> buffer(m_SectorSize);
        std::unordered_set<uint32_t> seen;
        while (m_FatSectors.size() < fatCount) {
            if (!IsSector(difat) || !seen.insert(difat).second ||
                !ReadAt(SectorOffset(difat), buffer.data(), m_SectorSize))
                return false;
            const CByteSpan d(buffer.data(), buffer.size());
            // Each indirect sector lists perSector - 1 FAT sectors; its last entry links to the next one.
            for (uint32_t k = 0; k + 1 < perSector && m_FatSectors.size() < fatCount; ++k) {
                uint32_t sector = 0;
                if (!d.U32(4 * k, &sector) || !IsSector(sector))
                    return false;
                m_FatSectors.push_back(sector);
            }
            if (!d.U32(4 * (perSector - 1), &difat))
                return false;
        }
    }

    tagChain dir(m_FirstDirSector);
    tagDirEntry root;
    return ReadDirEntry(&dir, 0, &root) && root.type == kTypeRoot;
}

bool CCompoundFile::NextSector(uint32_t sector, uint32_t* next) const {
    const uint32_t perSector = m_SectorSize / 4;
    const uint32_t index = sector / perSector;
    if (index >= m_FatSectors.size())
        return false;
    uint8_t entry[4];
    if (!ReadAt(SectorOffset(m_FatSectors[index]) + uint64_t{sector % perSector} * 4, entry, sizeof(entry)))
        return false;
    *next = CByteSpan::LoadU32(entry);
    return true;
}

bool CCompoundFile::ChainSector(tagChain* chain, uint64_t index, uint32_t* sector) const {
    // A chain holds distinct sectors of the file, so no index reaches the sector count.
    if (index >= m_SectorCount)
        return false;
    while (chain->sectors.size() <= index) {
        if (chain->ended)
            return false;
        uint32_t s = chain->first;
        if (!chain->sectors.empty() && !NextSector(chain->sectors.back(), &s)) {
            chain->ended = true;
            return false;
        }
        if (!IsSector(s) || !chain->seen.insert(s).second) {
            chain->ended = true; // the end of the chain, a marker, a sector past the file or a loop
            return false;
        }
        chain->sectors.push_back(s);
    }
    *sector = chain->sectors[static_cast<size_t>(index)];
    return true;
}

bool CCompoundFile::ReadDirEntry(tagChain* dir, uint32_t id, tagDirEntry* out) const {
    const uint32_t perSector = m_SectorSize / kDirEntrySize;
    uint32_t sector = 0;
    if (!ChainSector(dir, id / perSector, &sector))
        return false;
    uint8_t bytes[kDirEntrySize];
    if (!ReadAt(SectorOffset(sector) + uint64_t{id % perSector} * kDirEntrySize, bytes, sizeof(bytes)))
        return false;
    const CByteSpan e(bytes, sizeof(bytes));
    tagDirEntry entry;
    uint16_t nameBytes = 0;
    if (!e.U16(kNameLengthOffset, &nameBytes) || !e.U8(kTypeOffset, &entry.type) ||
        !e.U32(kLeftOffset, &entry.left) || !e.U32(kRightOffset, &entry.right) ||
        !e.U32(kChildOffset, &entry.child) || !e.U32(kStartOffset, &entry.start) ||
        !e.U64(kSizeOffset, &entry.size))
        return false;
    if (m_MajorVersion == 3)
        entry.size &= 0xFFFFFFFFu; // version 3 writers may leave the high half undefined
    // A name length that is odd or too long leaves the entry nameless, so no lookup matches it.
    if (nameBytes >= 2 && nameBytes <= kMaxNameBytes && nameBytes % 2 == 0) {
        std::u16string name;
        for (size_t k = 0; k + 2 < nameBytes; k += 2)
            name += static_cast<char16_t>(CByteSpan::LoadU16(bytes + kNameOffset + k));
        entry.name = CString(std::move(name));
    }
    *out = std::move(entry);
    return true;
}

bool CCompoundFile::ListRootChildren(std::vector<tagDirEntry>* streams) const {
    if (!IsOpen())
        return false;
    tagChain dir(m_FirstDirSector);
    tagDirEntry root;
    if (!ReadDirEntry(&dir, 0, &root) || root.type != kTypeRoot)
        return false;
    streams->clear();
    streams->push_back(root);
    // The children form a tree through left and right links; a link back to a visited entry, to
    // the root or outside the directory is not followed.
    std::vector<uint32_t> pending{root.child};
    std::unordered_set<uint32_t> seen{0};
    while (!pending.empty()) {
        const uint32_t id = pending.back();
        pending.pop_back();
        if (id == kNoStream || id > kMaxRegularSector || !seen.insert(id).second)
            continue;
        tagDirEntry entry;
        if (!ReadDirEntry(&dir, id, &entry))
            continue;
        if (entry.type != kTypeStream && entry.type != kTypeStorage)
            continue; // an unused entry inside the tree: its links mean nothing
        pending.push_back(entry.right);
        pending.push_back(entry.left);
        if (entry.type == kTypeStream)
            streams->push_back(std::move(entry));
    }
    return true;
}

bool CCompoundFile::ListStreams(std::vector<CString>* names) const {
    std::vector<tagDirEntry> entries;
    if (!ListRootChildren(&entries))
        return false;
    std::vector<CString> result;
    for (size_t k = 1; k < entries.size(); ++k)
        result.push_back(entries[k].name);
    *names = std::move(result);
    return true;
}

bool CCompoundFile::ReadStream(const CString& name, size_t maxBytes, std::vector<uint8_t>* out) const {
    std::vector<tagDirEntry> entries;
    if (name.IsEmpty() || !ListRootChildren(&entries))
        return false;
    for (size_t k = 1; k < entries.size(); ++k) {
        const tagDirEntry& entry = entries[k];
        if (entry.name.CompareNoCase(name) != 0)
            continue;
        // No stream holds more bytes than the file, whatever its size field says.
        const size_t want =
            static_cast<size_t>(std::min<uint64_t>({entry.size, uint64_t{maxBytes}, m_FileSize}));
        if (want == 0) {
            out->clear();
            return true;
        }
        return entry.size < kMiniCutoff ? ReadMiniStream(entries[0], entry, want, out)
                                        : ReadRegularStream(entry, want, out);
    }
    return false;
}

bool CCompoundFile::ReadRegularStream(const tagDirEntry& entry, size_t want,
                                      std::vector<uint8_t>* out) const {
    std::vector<uint8_t> bytes(want);
    tagChain chain(entry.start);
    size_t got = 0;
    for (uint64_t k = 0; got < want; ++k) {
        uint32_t sector = 0;
        if (!ChainSector(&chain, k, &sector))
            return false;
        const size_t n = std::min<size_t>(m_SectorSize, want - got);
        if (!ReadAt(SectorOffset(sector), bytes.data() + got, n))
            return false;
        got += n;
    }
    *out = std::move(bytes);
    return true;
}

bool CCompoundFile::ReadMiniStream(const tagDirEntry& root, const tagDirEntry& entry, size_t want,
                                   std::vector<uint8_t>* out) const {
    std::vector<uint8_t> bytes(want);
    tagChain container(root.start);         // the regular sectors that hold the mini stream
    tagChain miniFat(m_FirstMiniFatSector); // the regular sectors that hold the mini FAT
    std::unordered_set<uint32_t> seen;
    uint32_t mini = entry.start;
    size_t got = 0;
    while (true) {
        if (mini > kMaxRegularSector || !seen.insert(mini).second)
            return false;
        const uint64_t offset = uint64_t{mini} * kMiniSectorSize;
        if (offset > root.size || kMiniSectorSize > root.size - offset)
            return false; // outside the mini stream
        uint32_t sector = 0;
        if (!ChainSector(&container, offset / m_SectorSize, &sector))
            return false;
        const size_t n = std::min<size_t>(kMiniSectorSize, want - got);
        if (!ReadAt(SectorOffset(sector) + offset % m_SectorSize, bytes.data() + got, n))
            return false;
        got += n;
        if (got == want)
            break;
        const uint64_t entryOffset = uint64_t{mini} * 4;
        const uint64_t fatIndex = entryOffset / m_SectorSize;
        uint32_t fatSector = 0;
        uint8_t next[4];
        if (fatIndex >= m_MiniFatSectorCount || !ChainSector(&miniFat, fatIndex, &fatSector) ||
            !ReadAt(SectorOffset(fatSector) + entryOffset % m_SectorSize, next, sizeof(next)))
            return false;
        mini = CByteSpan::LoadU32(next);
    }
    *out = std::move(bytes);
    return true;
}
