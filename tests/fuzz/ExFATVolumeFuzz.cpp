// libFuzzer target: the start of an exFAT image (boot region, FAT, heap) opened as a volume and
// walked whole: every set scored, every chain followed, the bitmap and up-case table read.
#include "FuzzImageFile.h"

#include "fs/DirectoryWalker.h"
#include "fs/exfat/ExFATDirectorySource.h"
#include "fs/exfat/ExFATVolume.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

class CEveryEntry : public IDirectoryVisitor {
public:
    explicit CEveryEntry(CExFATVolume& v) : m_Volume(v) {}
    bool OnEntry(const tagDirEntryInfo& e, const CString&, bool) override {
        std::vector<uint32_t> clusters;
        // A list longer than the volume's cluster count must name some cluster twice, so a chain
        // that loops and is still accepted traps here.
        if (m_Volume.GetFileClusterList(e.firstCluster, &clusters, e.size) &&
            clusters.size() > m_Volume.GetClusterCount())
            __builtin_trap();
        const int p = m_Volume.GetRecoverPercent(CByteSpan(e.raw.data(), e.raw.size()));
        if (p < 0 || p > 100)
            __builtin_trap();
        bool allocated = false;
        (void)m_Volume.IsClusterAllocated(e.firstCluster, &allocated);
        // Turns false at the 200000th entry, which bounds the work one input can ask for.
        return ++m_Entries < 200000;
    }

private:
    CExFATVolume& m_Volume;
    size_t m_Entries = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Must come first: the reads at offsets 72 to 79 and 108 have no check of their own.
    if (size < 512)
        return 0;
    const uint64_t sectors = CByteSpan::LoadU64(data + 72);
    // A shift outside 9 to 12 counts as 9, that is 512-byte sectors.
    const unsigned shift = data[108] >= 9 && data[108] <= 12 ? data[108] : 9;
    // Below 2^40 sectors, a shift of at most 12 stays under 2^52 and cannot overflow; larger
    // counts pass 0, which leaves the file at the input's length.
    if (!WriteFuzzImage(data, size, sectors < (1ull << 40) ? sectors << shift : 0))
        return 0;
    // Opens through the Z: mapping that WriteFuzzImage has just set, so it has to come before the
    // unlink.
    CExFATVolume volume(u'Z');
    RemoveFuzzImage();
    if (!volume.IsOpened())
        return 0;
    if (const CExFATUpcaseTable* upcase = volume.GetUpcaseTable())
        (void)upcase->NameHash(u"Name");
    CExFATDirectorySource source(volume);
    CEveryEntry visitor(volume);
    CDirectoryWalker(source).Walk(visitor);
    return 0;
}
