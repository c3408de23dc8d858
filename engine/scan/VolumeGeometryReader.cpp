// CVolumeGeometryReader: a volume's own file system and sizes, from its boot sector and its allocation map.
#include "engine/scan/VolumeGeometryReader.h"

#include "fs/exfat/ExFATBootSector.h"
#include "fs/exfat/ExFATVolume.h"
#include "fs/fat/FATBootSector.h"
#include "fs/ntfs/NTFSBootSector.h"
#include "fs/ntfs/NTFSVolume.h"
#include "platform/RawFile.h"

#include <vector>

namespace {

// Turns a boot sector into cluster geometry and, as a separate step, counts the free clusters from
// the volume's FAT or allocation bitmap. CountFreeClusters picks the counter from m_Kind, so the
// geometry has to be decoded first. Each counter sets m_FreeClusters and m_HasFree only after its
// whole walk has succeeded, so a failed read leaves the geometry as it was.
constexpr uint32_t kSectorBytes = 512;
// FAT entries are read in pieces of this size, so a large FAT needs no large buffer.
constexpr uint32_t kFatChunk = 64u << 10;
// The exFAT and NTFS maps are walked only up to this many clusters (the exFAT reader's own bitmap
// limit is 128 MiB, i.e. 2^30 clusters); past it the free count stays unknown.
constexpr uint64_t kMaxCountedClusters = 1ull << 30;

// Gives 0 for a path without a colon at index 5, such as that of a physical drive; the exFAT and
// NTFS counters are then not tried.
char16_t DeviceLetter(const CString& device) {
    // "\\.\E:" holds the letter at index 4.
    return device.GetLength() >= 6 && device.GetAt(5) == u':' ? device.GetAt(4) : u'\0';
}

bool ReadBoot(const CRawFile& file, uint8_t* sector) {
    uint32_t done = 0;
    // A short read counts as a failure, so the decoders are not given bytes that were never
    // filled.
    return file.ReadAt(0, sector, kSectorBytes, &done) == 0 && done == kSectorBytes;
}

// Decodes the boot sector again because the count needs the FAT's offset as well as the cluster
// count. A kind other than kFsFAT32 is taken as FAT16, which holds because the caller passes just
// these two.
bool CountFatFree(const CString& device, tagVolumeGeometry* geometry) {
    CRawFile file;
    uint8_t sector[kSectorBytes];
    if (file.Open(device) != 0 || !ReadBoot(file, sector))
        return false;
    const EFATKind kind = geometry->m_Kind == kFsFAT32 ? EFATKind::kFAT32 : EFATKind::kFAT16;
    tagFATBootSector boot;
    if (DecodeFATBootSector(CByteSpan(sector, sizeof sector), kind, &boot) != kBootAccepted)
        return false;
    const uint32_t width = kind == EFATKind::kFAT32 ? 4 : 2;
    // Entries 0 and 1 are reserved; clusters 2 .. LastCluster follow them.
    const uint64_t entries = static_cast<uint64_t>(boot.clusterCount) + 2;
    // The walk stops at the last cluster's entry, since zero entries in the rest of the FAT would
    // count as free. With 100,000 FAT32 clusters, 100,002 entries take 400,008 bytes: six full
    // pieces and one of 6,792.
    const uint64_t bytes = entries * width;
    std::vector<uint8_t> chunk(kFatChunk);
    uint64_t free = 0;
    for (uint64_t pos = 0; pos < bytes; pos += kFatChunk) {
        const uint32_t want = static_cast<uint32_t>(bytes - pos < kFatChunk ? bytes - pos : kFatChunk);
        uint32_t done = 0;
        if (file.ReadAt(boot.firstFatOffset + pos, chunk.data(), want, &done) != 0 || done != want)
            return false;
        const CByteSpan span(chunk.data(), want);
        // The piece size is a multiple of both widths, so no entry straddles two pieces.
        for (uint32_t off = 0; off + width <= want; off += width) {
            const uint64_t index = (pos + off) / width;
            if (index < 2)
                continue;
            uint32_t value = 0;
            if (width == 4) {
                if (!span.U32(off, &value))
                    return false;
                value &= 0x0FFFFFFF; // the top four bits of a FAT32 entry are reserved
            } else {
                uint16_t v16 = 0;
                if (!span.U16(off, &v16))
                    return false;
                value = v16;
            }
            // Zero marks a free cluster; links, end marks and bad-cluster marks are all in use.
            if (value == 0)
                ++free;
        }
    }
    geometry->m_FreeClusters = free;
    geometry->m_HasFree = true;
    return true;
}

bool CountExFATFree(char16_t letter, tagVolumeGeometry* geometry) {
    CExFATVolume volume(letter);
    if (!volume.IsOpened() || !volume.HasAllocationBitmap())
        return false;
    const uint32_t count = volume.GetClusterCount();
    // This limit also keeps count + 2u below from wrapping.
    if (count > kMaxCountedClusters)
        return false;
    uint64_t free = 0;
    // Cluster numbers start at 2, so a count of 10 covers clusters 2 to 11.
    for (uint32_t n = 2; n < count + 2u; ++n) {
        bool allocated = false;
        if (!volume.IsClusterAllocated(n, &allocated))
            return false;
        if (!allocated)
            ++free;
    }
    geometry->m_FreeClusters = free;
    geometry->m_HasFree = true;
    return true;
}

// Counts the set bits and subtracts them from the total. NTFS numbers its clusters from 0, so bit
// n stands for cluster n and nothing is skipped at the start.
bool CountNTFSFree(char16_t letter, tagVolumeGeometry* geometry) {
    CNTFSVolume volume(letter);
    if (!volume.IsOpen() || volume.GetBitmapData() == nullptr)
        return false;
    const uint64_t clusters = volume.GetClusterCount();
    if (clusters > kMaxCountedClusters)
        return false;
    const uint64_t bytes = (clusters + 7) / 8;
    std::vector<uint8_t> chunk(kFatChunk);
    uint64_t used = 0;
    for (uint64_t pos = 0; pos < bytes; pos += kFatChunk) {
        const uint32_t want = static_cast<uint32_t>(bytes - pos < kFatChunk ? bytes - pos : kFatChunk);
        uint32_t done = 0;
        if (!volume.ReadBitmapBytes(pos, chunk.data(), want, &done) || done != want)
            return false;
        for (uint32_t i = 0; i < want; ++i) {
            uint8_t b = chunk[i];
            // Bits past the last cluster in the final byte are not clusters.
            const uint64_t firstBit = (pos + i) * 8;
            // With 13 clusters there are two bytes; the second starts at bit 8, and the mask (1 <<
            // 5) - 1 keeps its bits 0 to 4. Without it, padding bits that are set would count as
            // used clusters.
            if (firstBit + 8 > clusters)
                b = static_cast<uint8_t>(b & ((1u << (clusters - firstBit)) - 1));
            used += static_cast<uint64_t>(__builtin_popcount(b));
        }
    }
    // The mask keeps used from exceeding clusters, so this cannot wrap.
    geometry->m_FreeClusters = clusters - used;
    geometry->m_HasFree = true;
    return true;
}

} // namespace

// The detected kind picks the decoder, whose own checks must pass too. The result is built in a
// local, so a refused sector leaves *out untouched.
bool DecodeVolumeGeometry(CByteSpan bootSector, tagVolumeGeometry* out) {
    const FileSystemKind kind = DetectBootSectorKind(bootSector);
    tagVolumeGeometry g;
    g.m_Kind = kind;
    switch (kind) {
    case kFsNTFS: {
        tagNTFSBootSector boot;
        if (DecodeNTFSBootSector(bootSector, &boot) != NTFSBootCheck::kOk)
            return false;
        g.m_BytesPerSector = boot.bytesPerSector;
        g.m_SectorsPerCluster = boot.clusterSize / boot.bytesPerSector;
        g.m_TotalClusters = boot.clusterCount;
        break;
    }
    case kFsFAT16:
    case kFsFAT32: {
        tagFATBootSector boot;
        const EFATKind fat = kind == kFsFAT32 ? EFATKind::kFAT32 : EFATKind::kFAT16;
        if (DecodeFATBootSector(bootSector, fat, &boot) != kBootAccepted)
            return false;
        g.m_BytesPerSector = boot.bytesPerSector;
        g.m_SectorsPerCluster = boot.sectorsPerCluster;
        g.m_TotalClusters = boot.clusterCount;
        break;
    }
    case kFsExFAT: {
        tagExFATBootSector boot;
        if (DecodeExFATBootSector(bootSector, &boot) != kBootAccepted)
            return false;
        g.m_BytesPerSector = boot.bytesPerSector;
        // An accepted sector has 512 to 4096 bytes, so the divisor is not 0; a 4096-byte cluster
        // of 512-byte sectors gives 8.
        g.m_SectorsPerCluster = boot.clusterSize / boot.bytesPerSector;
        g.m_TotalClusters = boot.clusterCount;
        break;
    }
    default:
        return false;
    }
    if (g.m_BytesPerSector == 0 || g.m_SectorsPerCluster == 0)
        return false;
    *out = g;
    return true;
}

// Reads at byte 0 of the device, so device must name the volume itself and not the disk that holds
// it.
bool CVolumeGeometryReader::ReadGeometry(const CString& device, tagVolumeGeometry* out) {
    CRawFile file;
    uint8_t sector[kSectorBytes];
    if (file.Open(device) != 0 || !ReadBoot(file, sector))
        return false;
    return DecodeVolumeGeometry(CByteSpan(sector, sizeof sector), out);
}

// Expects the geometry that ReadGeometry gave for the same device. The FAT is read through the
// device path, while the exFAT and NTFS volumes are opened by drive letter and so need one in the
// path.
bool CVolumeGeometryReader::CountFreeClusters(const CString& device, tagVolumeGeometry* geometry) {
    switch (geometry->m_Kind) {
    case kFsFAT16:
    case kFsFAT32:
        return CountFatFree(device, geometry);
    case kFsExFAT:
        return DeviceLetter(device) != 0 && CountExFATFree(DeviceLetter(device), geometry);
    case kFsNTFS:
        return DeviceLetter(device) != 0 && CountNTFSFree(DeviceLetter(device), geometry);
    default:
        return false;
    }
}


IVolumeGeometryReader& GetVolumeGeometryReader() {
    // Built on the first call; the language guards that construction against concurrent callers.
    static CVolumeGeometryReader reader;
    return reader;
}
