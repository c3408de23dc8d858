// CFATVolumeBase: the shared core of the FAT16 and FAT32 volumes.
#include "fs/fat/FATVolumeBase.h"

#include "app/Trace.h"
#include "fs/fat/FATDirDecoder.h"
#include "fs/VolumeDevice.h"
#include "platform/Errors.h"
#include "platform/Format.h"

#include <algorithm>

namespace {

// The FAT is read in blocks of 1024 entries, one block cached at a time.

constexpr uint32_t kFat16LastNext = 0xFFEF; // higher values are marks
constexpr uint32_t kFat16EndFirst = 0xFFF8; // end of chain from here on
constexpr uint32_t kFat32Mask = 0x0FFFFFFF; // the top four bits are reserved
constexpr uint32_t kFat32LastNext = 0x0FFFFFEF;
constexpr uint32_t kFat32EndFirst = 0x0FFFFFF8;

bool IsAsciiLetter(char16_t c) {
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
}

} // namespace

CFATVolumeBase::CFATVolumeBase(EFATKind kind, char16_t letter) : m_Kind(kind) {
    m_Boot.clusterSize = 4096;
    if (!IsAsciiLetter(letter))
        return;
    m_Letter = letter;
    Open(FormatText(u"\\\\.\\%c:", letter));
}

CFATVolumeBase::CFATVolumeBase(EFATKind kind, int drive, uint64_t startOffset)
    : m_Kind(kind), m_Start(startOffset) {
    m_Boot.clusterSize = 4096;
    if (drive < 0)
        return;
    Open(FormatText(u"\\\\.\\PhysicalDrive%d", drive), true);
}

CFATVolumeBase::~CFATVolumeBase() = default;

const char16_t* CFATVolumeBase::ClassName() const {
    return m_Kind == EFATKind::kFAT32 ? u"CFAT32Volume" : u"CFATVolume";
}

void CFATVolumeBase::Open(const CString& devicePath, bool lostPartition) {
    uint8_t sector[kBootSectorSize];
    m_OpenError = OpenVolumeDevice(&m_File, devicePath, m_Start, sector, sizeof(sector));
    if (m_OpenError != 0)
        return;
    tagFATBootSector boot;
    m_OpenDefect = DecodeFATBootSector(CByteSpan(sector, sizeof(sector)), m_Kind, &boot);
    if (m_OpenDefect != kBootAccepted && m_Kind == EFATKind::kFAT32 && lostPartition) {
        // FAT32 keeps a copy of its boot sector at sector 6; a lost partition whose first sector
        // is gone (the search found it by that copy) reads through it, when the copy says it lies
        // there. A mounted volume's boot sector is the system's own and is taken as it stands.
        tagFATBootSector copy;
        if (ReadVolumeRange(m_File, m_Start, kFAT32BackupBootSector * kBootSectorSize, sector, sizeof(sector)) &&
            DecodeFATBootSector(CByteSpan(sector, sizeof(sector)), m_Kind, &copy) == kBootAccepted &&
            copy.backupBootSector == kFAT32BackupBootSector) {
            TraceDebug(u"%s: boot sector refused (%s), its copy at sector 6 read.\n", ClassName(),
                       BootSectorDefectText(m_OpenDefect));
            boot = copy;
            m_OpenDefect = kBootAccepted;
        }
    }
    if (m_OpenDefect != kBootAccepted) {
        TraceDebug(u"%s: boot sector refused: %s.\n", ClassName(), BootSectorDefectText(m_OpenDefect));
        m_File.Close();
        return;
    }
    m_Boot = boot;
    m_Fat.Reset(m_Kind == EFATKind::kFAT32 ? 4 : 2);
    m_Visited.Reset(m_Boot.LastCluster());
    m_Opened = m_Boot.clusterSize != 0;
}

uint64_t CFATVolumeBase::ClustersForSize(uint64_t size) const {
    return ClustersHolding(size, GetClusterSize());
}

bool CFATVolumeBase::ReadVolumeBytes(uint64_t offset, void* buffer, uint32_t length) {
    return m_Opened && ReadVolumeRange(m_File, m_Start, offset, buffer, length);
}

bool CFATVolumeBase::ReadFatValue(uint32_t n, uint32_t* out) {
    uint64_t fat = 0;
    uint32_t v = 0;
    if (!IsClusterInVolume(n) || !CheckedAdd(m_Boot.firstFatOffset, m_Start, &fat) || !m_Fat.Read(m_File, fat, n, &v))
        return false;
    *out = m_Kind == EFATKind::kFAT32 ? v & kFat32Mask : v;
    return true;
}

bool CFATVolumeBase::ReadClusterChain(uint32_t first, uint64_t size, std::vector<uint32_t>* list) {
    list->clear();
    if (!IsClusterInVolume(first))
        return false;
    const tagChainVolume volume{m_Boot.clusterSize, m_Boot.clusterCount, &m_Visited, ClassName()};
    return ListClusterChain(volume, first, size, [this](uint32_t current, uint32_t* next) { return ReadLink(current, next); },
                            list);
}

EChainLink CFATVolumeBase::ReadLink(uint32_t current, uint32_t* next) {
    const bool fat32 = m_Kind == EFATKind::kFAT32;
    uint32_t e = 0;
    if (!ReadFatValue(current, &e))
        return EChainLink::kEnd; // an unreadable table ends the chain with what was found
    if (e >= (fat32 ? kFat32EndFirst : kFat16EndFirst))
        return EChainLink::kEnd;
    if (e < 2 || e > (fat32 ? kFat32LastNext : kFat16LastNext)) {
        if (fat32 && e < 2)
            TraceDebug(u"CFAT32Volume::GetFileClusterList error . FAT = %d.\n", static_cast<int>(e));
        return EChainLink::kBroken;
    }
    *next = e;
    return EChainLink::kNext;
}

bool CFATVolumeBase::ReadClusterData(uint32_t n, void* buffer, uint32_t length) {
    if (n <= 1 || buffer == nullptr || length == 0 || !IsClusterInVolume(n))
        return false;
    return ReadVolumeBytes(ClusterOffset(n), buffer, length);
}

bool CFATVolumeBase::ReadRootRegion(std::vector<uint8_t>* out) {
    if (!m_Opened || m_Kind != EFATKind::kFAT16 || m_Boot.rootDirBytes == 0)
        return false;
    std::vector<uint8_t> bytes(m_Boot.rootDirBytes, 0);
    if (!ReadVolumeBytes(m_Boot.rootDirOffset, bytes.data(), static_cast<uint32_t>(bytes.size())))
        return false;
    *out = std::move(bytes);
    return true;
}

int CFATVolumeBase::RecoverPercentOf(CByteSpan bytes) {
    tagFATDirEntry entry;
    if (!DecodeFATDirEntry(bytes, &entry))
        return 0;
    return RecoverPercentOf(entry);
}

int CFATVolumeBase::RecoverPercentOf(const tagFATDirEntry& entry) {
    if (!m_Opened)
        return 0;
    const uint32_t first = entry.FirstCluster(m_Kind);
    const uint64_t n = ClustersForSize(entry.size);
    if (n == 0)
        return 100;
    if (!entry.IsDeleted()) {
        std::vector<uint32_t> list;
        return ReadClusterChain(first, entry.size, &list) && list.size() == n ? 100 : 0;
    }
    // Deleted: the chain is gone, so the clusters are taken as contiguous from the first one.
    uint64_t freeCount = 0;
    for (uint64_t i = 0; i < n; ++i) {
        const uint64_t c = static_cast<uint64_t>(first) + i;
        uint32_t e = 1;
        if (c > m_Boot.LastCluster())
            break;
        if (ReadFatValue(static_cast<uint32_t>(c), &e) && e == 0)
            ++freeCount;
    }
    if (freeCount == n) {
        // FAT32: a zero high word may be one that deletion cleared, so the start is not certain.
        return m_Kind == EFATKind::kFAT32 && entry.highCluster == 0 ? 99 : 100;
    }
    return static_cast<int>(freeCount * 100 / n);
}

CString CFATVolumeBase::ShortNameOf(CByteSpan bytes) {
    tagFATDirEntry entry;
    if (!DecodeFATDirEntry(bytes, &entry))
        return CString();
    return FATShortName(entry);
}

CString CFATVolumeBase::LongNameOf(CByteSpan entries, size_t index) {
    const size_t count = entries.Size() / kFATDirEntrySize;
    if (index >= count)
        return CString();
    // Step back over the long-name pieces right before the entry, at most one name's worth.
    size_t start = index;
    while (start > 0 && index - start < kFATMaxLongNameEntries) {
        uint8_t attributes = 0;
        if (!entries.U8((start - 1) * kFATDirEntrySize + 11, &attributes) ||
            (attributes & 0x3F) != kFATAttrLongName)
            break;
        --start;
    }
    CFATDirDecoder decoder;
    for (size_t i = start; i <= index; ++i) {
        tagFATDirRecord record;
        const EFATDirStep step = decoder.Push(entries.Sub(i * kFATDirEntrySize, kFATDirEntrySize), &record);
        if (step == EFATDirStep::kEnd)
            return CString();
        if (step == EFATDirStep::kRecord && i == index)
            return record.longName;
    }
    return CString();
}
