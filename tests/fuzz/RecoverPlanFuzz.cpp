// libFuzzer target: the copy planning of the FAT16, FAT32 and exFAT recoverers. The input is an item
// (first cluster, size, how it is stored, the mode) followed by the start of a volume image; the plan
// must never list more clusters than the volume has, and a copy never writes more than the volume
// holds, whatever size the item says.
#include "FuzzImageFile.h"

#include "engine/recovery/RecoverFileExFAT.h"
#include "engine/recovery/RecoverFileFAT16.h"
#include "engine/recovery/RecoverFileFAT32.h"
#include "engine/RecoverMode.h"
#include "engine/recovery/RecoverSink.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

constexpr size_t kItemBytes = 16;
/// A copy is run to its end only on volumes this small; longer ones are copied this far.
constexpr uint64_t kWholeCopyBytes = 8ull << 20;

/// Counts the bytes and keeps none.
class CCountingSink : public IRecoverSink {
public:
    bool Write(const uint8_t*, uint32_t length) override {
        m_Bytes += length;
        return true;
    }
    uint64_t m_Bytes = 0;
};

template <class TRecoverer, class TVolume> void Exercise(TVolume& volume, const CFileItem& item, int mode) {
    typename TRecoverer::tagPlan plan;
    if (!TRecoverer::MakePlan(volume, item, mode, &plan))
        return;
    const uint64_t clusters = volume.GetClusterCount();
    const uint64_t cs = volume.GetClusterSize();
    if (plan.clusters.size() > clusters)
        __builtin_trap();
    const uint64_t volumeBytes = (clusters + 2) * cs;
    const uint64_t limit = volumeBytes <= kWholeCopyBytes ? item.GetSize() : std::min<uint64_t>(item.GetSize(), kWholeCopyBytes);
    TRecoverer recoverer(nullptr);
    CCountingSink sink;
    const ECopy copy = recoverer.Copy(volume, item, plan, limit, sink, nullptr, nullptr);
    if (sink.m_Bytes > limit || sink.m_Bytes > volumeBytes)
        __builtin_trap();
    if (copy == ECopy::kDone && sink.m_Bytes != limit)
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < kItemBytes + 512)
        return 0;
    const uint32_t first = CByteSpan::LoadU32(data);
    const uint64_t fileSize = CByteSpan::LoadU64(data + 4);
    const uint8_t flags = data[12];
    const uint8_t* image = data + kItemBytes;
    const size_t imageSize = size - kItemBytes;
    CFileItem item(u"f.bin", u"Z:\\", u"", fileSize, 0);
    item.m_FirstCluster = first;
    item.m_Contiguous = flags & 1;
    item.SetPercent(flags & 2 ? 0 : 100);
    const int mode = flags & 4 ? kRecoverModeFormatted : kRecoverModeDeleted;

    if (std::memcmp(image + 3, "EXFAT   ", 8) == 0) {
        const uint64_t sectors = CByteSpan::LoadU64(image + 72);
        const unsigned shift = image[108] >= 9 && image[108] <= 12 ? image[108] : 9;
        if (!WriteFuzzImage(image, imageSize, sectors < (1ull << 40) ? sectors << shift : 0))
            return 0;
        CExFATVolume volume(u'Z');
        RemoveFuzzImage();
        if (volume.IsOpened())
            Exercise<CRecoverFileExFAT>(volume, item, mode);
        return 0;
    }
    const uint32_t small = image[19] | (image[20] << 8);
    const uint32_t sectors = small ? small : CByteSpan::LoadU32(image + 32);
    if (!WriteFuzzImage(image, imageSize, static_cast<uint64_t>(sectors) * 512))
        return 0;
    if (CByteSpan(image, imageSize).Equals(82, "FAT32", 5)) {
        CFAT32Volume volume(u'Z');
        RemoveFuzzImage();
        if (volume.IsOpened())
            Exercise<CRecoverFileFAT32>(volume, item, mode);
    } else {
        CFATVolume volume(u'Z');
        RemoveFuzzImage();
        if (volume.IsOpened())
            Exercise<CRecoverFileFAT16>(volume, item, mode);
    }
    return 0;
}
