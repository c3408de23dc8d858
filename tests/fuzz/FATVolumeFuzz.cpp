// libFuzzer target: the start of a FAT16 or FAT32 image (boot sector, FAT, root, first clusters)
// opened as a volume and walked whole: every chain followed, every entry scored and its first
// cluster read. The walk must end whatever the table and the directories say.
#include "FuzzImageFile.h"

#include "fs/DirectoryWalker.h"
#include "fs/fat/FAT32Volume.h"
#include "fs/fat/FATDirectorySource.h"
#include "fs/fat/FATVolume.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace {

class CEveryEntry : public IDirectoryVisitor {
public:
    explicit CEveryEntry(CFATVolumeBase& v) : m_Volume(v), m_Buffer(v.GetClusterSize()) {}
    bool OnEntry(const tagDirEntryInfo& e, const CString&, bool) override {
        std::vector<uint32_t> chain;
        if (m_Volume.ReadClusterChain(e.firstCluster, e.size, &chain) &&
            chain.size() > m_Volume.GetClusterCount())
            __builtin_trap();
        (void)m_Volume.ReadClusterChain(e.firstCluster, 0, &chain);
        const int p = m_Volume.RecoverPercentOf(CByteSpan(e.raw.data(), e.raw.size()));
        if (p < 0 || p > 100)
            __builtin_trap();
        (void)m_Volume.ReadClusterData(e.firstCluster, m_Buffer.data(),
                                       static_cast<uint32_t>(m_Buffer.size()));
        return ++m_Entries < 200000;
    }

private:
    CFATVolumeBase& m_Volume;
    std::vector<uint8_t> m_Buffer;
    size_t m_Entries = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 512)
        return 0;
    const uint32_t sectors = data[19] | (data[20] << 8) ? static_cast<uint32_t>(data[19] | (data[20] << 8))
                                                        : CByteSpan::LoadU32(data + 32);
    if (!WriteFuzzImage(data, size, static_cast<uint64_t>(sectors) * 512))
        return 0;
    std::unique_ptr<CFATVolumeBase> volume;
    if (CByteSpan(data, size).Equals(82, "FAT32", 5))
        volume = std::make_unique<CFAT32Volume>(u'Z');
    else
        volume = std::make_unique<CFATVolume>(u'Z');
    RemoveFuzzImage();
    if (!volume->IsOpened())
        return 0;
    CFATDirectorySource source(*volume);
    CEveryEntry visitor(*volume);
    CDirectoryWalker(source).Walk(visitor);
    return 0;
}
