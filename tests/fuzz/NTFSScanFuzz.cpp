// libFuzzer target: the deleted-file scan of an NTFS volume whose MFT and clusters are the input,
// behind a fixed boot sector (8 MiB, 1 KiB clusters and records, the MFT at cluster 16). The record
// count comes from the $MFT's runs, so the walk over it ends whatever the $MFT's size says; the files
// it lists are previewed, and no preview holds more than the volume.
#include "FuzzImageFile.h"

#include "engine/scan/NTFSScan.h"
#include "engine/recovery/RecoverFileNTFS.h"
#include "engine/RecoverMode.h"
#include "engine/scan/ScanBodyTable.h"
#include "engine/scan/ScanContext.h"
#include "engine/ScanOwnerQueue.h"
#include "fs/ntfs/NTFSVolume.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr size_t kBootSize = 512;
constexpr uint64_t kMftLcn = 16;
constexpr uint64_t kSectors = 16384; // 8 MiB
constexpr uint64_t kVolumeBytes = kSectors * 512;
constexpr size_t kPreviewed = 8;

std::vector<uint8_t> BootSector() {
    std::vector<uint8_t> b(kBootSize, 0);
    std::memcpy(&b[3], "NTFS    ", 8);
    b[11] = 0x00; // 512 bytes per sector
    b[12] = 0x02;
    b[13] = 2; // 1 KiB clusters
    for (int i = 0; i < 8; ++i) {
        b[40 + i] = static_cast<uint8_t>(kSectors >> (8 * i));
        b[48 + i] = static_cast<uint8_t>(kMftLcn >> (8 * i));
    }
    b[64] = 0xF6; // 1 KiB records
    b[68] = 4;    // 4 KiB index blocks
    b[510] = 0x55;
    b[511] = 0xAA;
    return b;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::vector<uint8_t> boot = BootSector();
    std::vector<uint8_t> image(boot);
    image.insert(image.end(), data, data + std::min<size_t>(size, kVolumeBytes - kBootSize));
    if (!WriteFuzzImage(image.data(), image.size(), kVolumeBytes))
        return 0;
    {
        CNTFSVolume volume(u'Z');
        if (!volume.IsVersion3()) {
            RemoveFuzzImage();
            return 0;
        }
        if (volume.GetRecordCount() * volume.GetFileRecordSize() > kVolumeBytes)
            __builtin_trap();
    }
    tagScanSettings settings;
    settings.m_RecoverMode = kRecoverModeDeleted;
    settings.m_HasVolume = true;
    settings.m_Volume.m_RootPath = u"Z:\\";
    settings.m_Volume.m_FileSystemName = u"NTFS";
    auto owner = std::make_shared<CScanOwnerQueue>();
    CScanContext scan(owner, settings, CScanBodyTable(), nullptr);
    NTFSScanDirectories(scan);
    const std::vector<std::unique_ptr<CFileItem>> found = owner->TakeFoundFiles();
    for (size_t i = 0; i < found.size() && i < kPreviewed; ++i) {
        CRecoverFileNTFS recoverer(nullptr);
        std::vector<uint8_t> bytes;
        if (recoverer.Preview(&settings.m_Volume, nullptr, found[i].get(), 0, kRecoverModeDeleted, &bytes) &&
            bytes.size() > kVolumeBytes)
            __builtin_trap();
    }
    RemoveFuzzImage();
    return 0;
}
