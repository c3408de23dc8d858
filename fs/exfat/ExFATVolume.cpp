// CExFATVolume: the exFAT volume reader.
#include "fs/exfat/ExFATVolume.h"

#include "app/Trace.h"
#include "fs/VolumeDevice.h"
#include "platform/Errors.h"
#include "platform/Format.h"

#include <algorithm>

namespace {

constexpr uint32_t kFatEndOfChain = 0xFFFFFFFF;
constexpr uint32_t kFatBadFirst = 0xFFFFFFF7;
constexpr uint32_t kFatReservedFirst = 0xFFFFFFF9;

// Allocation bitmap and up-case table entries of the root directory.
constexpr size_t kBitmapFlagsOffset = 1;    // bit 0: which of two bitmaps
constexpr size_t kUpcaseChecksumOffset = 4; // u32
constexpr size_t kMetaFirstClusterOffset = 20;
constexpr size_t kMetaLengthOffset = 24; // u64

// The root's own entries sit near its start; this many clusters are looked through for them.
constexpr size_t kRootMetadataClusters = 64;

bool IsAsciiLetter(char16_t c) {
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
}

} // namespace

CExFATVolume::CExFATVolume(char16_t letter) {
    m_Boot.clusterSize = 4096;
    if (!IsAsciiLetter(letter))
        return;
    m_Letter = letter;
    Open(FormatText(u"\\\\.\\%c:", letter));
}

CExFATVolume::CExFATVolume(int drive, uint64_t startOffset) : m_Start(startOffset) {
    m_Boot.clusterSize = 4096;
    if (drive < 0)
        return;
    Open(FormatText(u"\\\\.\\PhysicalDrive%d", drive));
}

CExFATVolume::~CExFATVolume() = default;

void CExFATVolume::Open(const CString& devicePath) {
    uint8_t sector[512];
    m_OpenError = OpenVolumeDevice(&m_File, devicePath, m_Start, sector, sizeof(sector));
    if (m_OpenError != 0)
        return;
    tagExFATBootSector boot;
    m_OpenDefect = DecodeExFATBootSector(CByteSpan(sector, sizeof(sector)), &boot);
    if (m_OpenDefect != kBootAccepted) {
        TraceDebug(u"CExFATVolume: boot sector refused: %s.\n", BootSectorDefectText(m_OpenDefect));
        m_File.Close();
        return;
    }
    m_Boot = boot;
    m_Fat.Reset(4);
    m_Visited.Reset(m_Boot.LastCluster());
    m_Opened = m_Boot.clusterSize != 0;
}

uint64_t CExFATVolume::ClustersForSize(uint64_t size) const {
    return ClustersHolding(size, GetClusterSize());
}

bool CExFATVolume::ReadVolumeBytes(uint64_t offset, void* buffer, uint32_t length) {
    return m_Opened && ReadVolumeRange(m_File, m_Start, offset, buffer, length);
}

bool CExFATVolume::GetFatEntry(uint32_t n, uint32_t* out) {
    uint64_t fat = 0;
    return IsValidCluster(n) && CheckedAdd(m_Boot.fatOffset, m_Start, &fat) && m_Fat.Read(m_File, fat, n, out);
}

bool CExFATVolume::ReadCluster(uint32_t n, void* buffer, uint32_t length) {
    if (n <= 1 || buffer == nullptr || length == 0 || !IsValidCluster(n))
        return false;
    return ReadVolumeBytes(m_Boot.heapOffset + static_cast<uint64_t>(n - 2) * m_Boot.clusterSize, buffer,
                           length);
}

bool CExFATVolume::GetFileClusterList(uint32_t first, std::vector<uint32_t>* list, uint64_t size) {
    list->clear();
    if (!IsValidCluster(first))
        return false;
    const tagChainVolume volume{m_Boot.clusterSize, m_Boot.clusterCount, &m_Visited, u"CExFATVolume"};
    return ListClusterChain(volume, first, size, [this](uint32_t current, uint32_t* next) { return ReadLink(current, next); },
                            list);
}

EChainLink CExFATVolume::ReadLink(uint32_t current, uint32_t* next) {
    uint32_t e = 0;
    if (!GetFatEntry(current, &e))
        return EChainLink::kEnd; // an unreadable table ends the chain with what was found
    const int shown = static_cast<int>(e);
    if (e == 0) {
        TraceDebug(u"CExFATVolume::GetFileClusterList free . FAT = %d.\n", shown);
        return EChainLink::kBroken;
    }
    if (e == 1) {
        TraceDebug(u"CExFATVolume::GetFileClusterList invailed value . FAT = %d.\n", shown);
        return EChainLink::kBroken;
    }
    if (e == kFatEndOfChain)
        return EChainLink::kEnd;
    if (e >= kFatBadFirst && e < kFatReservedFirst) {
        TraceDebug(u"CExFATVolume::GetFileClusterList bad cluster . FAT = %d.\n", shown);
        return EChainLink::kBroken;
    }
    if (e >= kFatReservedFirst) {
        TraceDebug(u"CExFATVolume::GetFileClusterList reserve . FAT = %d.\n", shown);
        return EChainLink::kBroken;
    }
    *next = e;
    return EChainLink::kNext;
}

bool CExFATVolume::GetContiguousClusters(uint32_t first, uint64_t size, std::vector<uint32_t>* list) const {
    const uint64_t n = ClustersForSize(size);
    if (!IsValidCluster(first) || n > m_Boot.LastCluster() - first + 1ull || n > kMaxListedClusters)
        return false;
    list->clear();
    list->reserve(static_cast<size_t>(n));
    for (uint64_t i = 0; i < n; ++i)
        list->push_back(static_cast<uint32_t>(first + i));
    return true;
}

bool CExFATVolume::ReadClusterStream(uint32_t first, uint64_t length, std::vector<uint8_t>* out) {
    if (length == 0 || length > kMaxBitmapBytes)
        return false;
    std::vector<uint32_t> clusters;
    // The metadata files are normally chained; a volume writer may have left them contiguous.
    if (!GetFileClusterList(first, &clusters, length) || clusters.size() != ClustersForSize(length)) {
        if (!GetContiguousClusters(first, length, &clusters))
            return false;
    }
    std::vector<uint8_t> bytes(clusters.size() * static_cast<size_t>(m_Boot.clusterSize));
    for (size_t i = 0; i < clusters.size(); ++i) {
        if (!ReadCluster(clusters[i], bytes.data() + i * m_Boot.clusterSize, m_Boot.clusterSize))
            return false;
    }
    bytes.resize(static_cast<size_t>(length));
    *out = std::move(bytes);
    return true;
}

void CExFATVolume::LoadRootMetadata() {
    if (m_RootMetadataLoaded || !m_Opened)
        return;
    m_RootMetadataLoaded = true;
    std::vector<uint32_t> root;
    if (!GetFileClusterList(m_Boot.rootCluster, &root, 0))
        root.assign(1, m_Boot.rootCluster);
    if (root.size() > kRootMetadataClusters)
        root.resize(kRootMetadataClusters);
    bool bitmapSeen = false, upcaseSeen = false;
    std::vector<uint8_t> cluster(m_Boot.clusterSize);
    for (uint32_t c : root) {
        if (!ReadCluster(c, cluster.data(), m_Boot.clusterSize))
            break;
        const CByteSpan bytes(cluster.data(), cluster.size());
        for (size_t off = 0; bytes.Has(off, kExFATEntrySize); off += kExFATEntrySize) {
            const CByteSpan e = bytes.Sub(off, kExFATEntrySize);
            const uint8_t type = e.Data()[0];
            if (type == kExFATTypeEnd)
                return;
            uint32_t first = 0;
            uint64_t length = 0;
            if (!e.U32(kMetaFirstClusterOffset, &first) || !e.U64(kMetaLengthOffset, &length))
                continue;
            if (type == kExFATTypeBitmap && !bitmapSeen && (e.Data()[kBitmapFlagsOffset] & 1) == 0) {
                bitmapSeen = true;
                // One bit per cluster of the heap, from cluster 2 on.
                const uint64_t needed = (static_cast<uint64_t>(m_Boot.clusterCount) + 7) / 8;
                std::vector<uint8_t> bits;
                if (length >= needed && ReadClusterStream(first, needed, &bits)) {
                    m_Bitmap = std::move(bits);
                    m_HasBitmap = true;
                }
            } else if (type == kExFATTypeUpcase && !upcaseSeen) {
                upcaseSeen = true;
                uint32_t checksum = 0;
                std::vector<uint8_t> table;
                if (e.U32(kUpcaseChecksumOffset, &checksum) && length <= CExFATUpcaseTable::kMaxBytes &&
                    ReadClusterStream(first, length, &table))
                    (void)m_Upcase.Load(CByteSpan(table.data(), table.size()), checksum);
            }
            if (bitmapSeen && upcaseSeen)
                return;
        }
    }
}

bool CExFATVolume::HasAllocationBitmap() {
    LoadRootMetadata();
    return m_HasBitmap;
}

const CExFATUpcaseTable* CExFATVolume::GetUpcaseTable() {
    LoadRootMetadata();
    return m_Upcase.IsLoaded() ? &m_Upcase : nullptr;
}

bool CExFATVolume::IsClusterAllocated(uint32_t n, bool* allocated) {
    if (!IsValidCluster(n) || !HasAllocationBitmap())
        return false;
    const uint64_t bit = n - 2;
    if (bit / 8 >= m_Bitmap.size())
        return false;
    *allocated = (m_Bitmap[static_cast<size_t>(bit / 8)] >> (bit % 8)) & 1;
    return true;
}

int CExFATVolume::GetRecoverPercent(CByteSpan set) {
    if (set.Size() < 2 * kExFATEntrySize || !m_Opened)
        return 0;
    const bool deleted = (set.Data()[0] & kExFATInUse) == 0;
    const uint64_t size = ExFATSetFileSize(set);
    const uint32_t first = ExFATSetFirstCluster(set);
    const bool contiguous = (ExFATSetStreamFlags(set) & kExFATFlagNoFatChain) != 0;
    const uint64_t n = ClustersForSize(size);
    if (n == 0)
        return 100;
    // A contiguous run is counted without listing it; a chain must be complete.
    std::vector<uint32_t> chain;
    if (contiguous) {
        if (!IsValidCluster(first) || n > m_Boot.LastCluster() - first + 1ull)
            return 0;
    } else if (!GetFileClusterList(first, &chain, size) || chain.size() != n) {
        return 0;
    }
    const bool bitmap = HasAllocationBitmap();
    if (!bitmap && !contiguous)
        return 100;
    uint64_t good = 0;
    for (uint64_t i = 0; i < n; ++i) {
        const uint32_t c = contiguous ? static_cast<uint32_t>(first + i) : chain[static_cast<size_t>(i)];
        if (bitmap) {
            bool allocated = false;
            if (IsClusterAllocated(c, &allocated) && allocated != deleted)
                ++good;
        } else {
            uint32_t e = 1;
            if (GetFatEntry(c, &e) && e == 0)
                ++good;
        }
    }
    return good == n ? 100 : static_cast<int>(good * 100 / n);
}
