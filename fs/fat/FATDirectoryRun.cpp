// CFATDirectoryRun: a directory read on as a contiguous run where its chain is gone.
#include "fs/fat/FATDirectoryRun.h"

#include "fs/fat/FATTime.h"

namespace {

constexpr uint32_t kMaxDirectoryEntries = 65536;

// Long-name entry fields that are fixed by the format.
constexpr size_t kLfnTypeOffset = 12;      // u8, 0 for a name piece
constexpr size_t kLfnClusterOffset = 26;   // u16, always 0
constexpr uint8_t kLfnSequenceMask = 0x1F; // bits 0-4; 0x40 marks the last piece
constexpr uint8_t kLfnLastPiece = 0x40;
constexpr uint8_t kReservedAttributes = 0xC0;

// Characters a short name never holds (besides those below 0x20); '.' only in the dot entries.
bool IsShortNameByte(uint8_t b) {
    if (b < 0x20 || b == 0x7F)
        return false;
    for (const char c : {'"', '*', '+', ',', '.', '/', ':', ';', '<', '=', '>', '?', '[', '\\', ']', '|'})
        if (b == static_cast<uint8_t>(c))
            return false;
    return true;
}

bool IsStamp(uint16_t date, uint16_t time, uint8_t tenMs) {
    tagFATTime t;
    return date == 0 || DecodeFATDateTime(date, time, tenMs, &t);
}

bool IsLongNamePiece(CByteSpan e) {
    uint8_t order = 0, type = 0;
    uint16_t cluster = 0;
    if (!e.U8(0, &order) || !e.U8(kLfnTypeOffset, &type) || !e.U16(kLfnClusterOffset, &cluster))
        return false;
    if (type != 0 || cluster != 0)
        return false;
    if (order == kFATDeletedMark)
        return true;
    const uint8_t sequence = order & kLfnSequenceMask;
    return (order & ~(kLfnSequenceMask | kLfnLastPiece)) == 0 && sequence >= 1 &&
           sequence <= kFATMaxLongNameEntries;
}

bool IsShortEntry(CByteSpan e, EFATKind kind, uint32_t lastCluster) {
    tagFATDirEntry entry;
    if (!DecodeFATDirEntry(e, &entry))
        return false;
    if ((entry.attributes & kReservedAttributes) != 0 || entry.IsVolumeLabel())
        return false;
    for (size_t i = 0; i < sizeof(entry.name); ++i) {
        const uint8_t b = entry.name[i];
        // The first byte may be the deleted mark or 0x05, which stands for a real 0xE5.
        if (!(i == 0 && (b == kFATDeletedMark || b == 0x05)) && !IsShortNameByte(b))
            return false;
    }
    const uint32_t cluster = entry.FirstCluster(kind);
    if (cluster == 1 || cluster > lastCluster || (kind != EFATKind::kFAT32 && entry.highCluster != 0))
        return false;
    return IsStamp(entry.writeDate, entry.writeTime, 0) &&
           IsStamp(entry.createDate, entry.createTime, entry.createTenMs) && IsStamp(entry.accessDate, 0, 0);
}

} // namespace

CFATDirectoryRun::CFATDirectoryRun(CFATVolumeBase& volume, uint32_t first, FATClusterOwners* owners)
    : m_Volume(volume), m_First(first), m_Last(first), m_Owners(owners) {}

uint32_t CFATDirectoryRun::MaxClusters(uint32_t clusterSize) {
    const uint64_t bytes = static_cast<uint64_t>(kMaxDirectoryEntries) * kFATDirEntrySize;
    return clusterSize == 0 ? 1 : static_cast<uint32_t>((bytes + clusterSize - 1) / clusterSize);
}

bool CFATDirectoryRun::HoldsEndMark(CByteSpan bytes) {
    for (size_t off = 0; bytes.Has(off, kFATDirEntrySize); off += kFATDirEntrySize)
        if (bytes.Data()[off] == 0x00)
            return true;
    return false;
}

bool CFATDirectoryRun::IsContinuation(CByteSpan bytes, EFATKind kind, uint32_t lastCluster) {
    if (!bytes.Has(0, kFATDirEntrySize) || bytes.Data()[0] == 0x00 || bytes.Data()[0] == '.')
        return false;
    for (size_t off = 0; bytes.Has(off, kFATDirEntrySize); off += kFATDirEntrySize) {
        const CByteSpan e = bytes.Sub(off, kFATDirEntrySize);
        if (e.Data()[0] == 0x00)
            return true;
        uint8_t attributes = 0;
        if (!e.U8(11, &attributes))
            return false;
        const bool ok = (attributes & 0x3F) == kFATAttrLongName ? IsLongNamePiece(e) : IsShortEntry(e, kind, lastCluster);
        if (!ok)
            return false;
    }
    return true;
}

bool CFATDirectoryRun::ReadNext(CByteSpan bytes, uint8_t* buffer, uint32_t* next) {
    const uint32_t cs = m_Volume.GetClusterSize();
    // The first cluster is claimed only once the caller has taken it for a directory.
    if (m_Owners)
        m_Owners->emplace(m_First, m_First);
    if (HoldsEndMark(bytes) || m_Count >= MaxClusters(cs) || m_Last == UINT32_MAX)
        return false;
    const uint32_t candidate = m_Last + 1;
    uint32_t fat = 0;
    if (!m_Volume.IsClusterInVolume(candidate) || !m_Volume.ReadFatValue(candidate, &fat) || fat != 0)
        return false;
    if (m_Owners) {
        const auto it = m_Owners->find(candidate);
        if (it != m_Owners->end() && it->second != m_First)
            return false;
    }
    if (!m_Volume.ReadClusterData(candidate, buffer, cs) ||
        !IsContinuation(CByteSpan(buffer, cs), m_Volume.GetKind(), m_Volume.GetBootSector().LastCluster()))
        return false;
    if (m_Owners)
        m_Owners->emplace(candidate, m_First);
    m_Last = candidate;
    ++m_Count;
    *next = candidate;
    return true;
}

void CFATDirectoryRun::ReadAll(CByteSpan firstBytes, std::vector<uint8_t>* out) {
    out->assign(firstBytes.Data(), firstBytes.Data() + firstBytes.Size());
    const uint32_t cs = m_Volume.GetClusterSize();
    if (firstBytes.Size() != cs)
        return;
    std::vector<uint8_t> buffer(cs);
    uint32_t next = 0;
    size_t last = 0;
    while (ReadNext(CByteSpan(out->data() + last, cs), buffer.data(), &next)) {
        last = out->size();
        out->insert(out->end(), buffer.begin(), buffer.end());
    }
}
