// CRecoverFileFATFamily: the FAT16, FAT32 and exFAT recoverers, one algorithm over three volume types.
#pragma once

#include "app/MessageKeys.h"
#include "engine/recovery/RecoverFile.h"
#include "engine/recovery/RecoverMemory.h"
#include "engine/RecoverMode.h"
#include "engine/recovery/RecoverVolumeCache.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

/// How a FAT-family recoverer reaches its volume type: TTraits::Open(letter) and
/// TTraits::OpenLost(drive, offset) make the volume, TTraits::ChainOf(volume, first, size, list) reads
/// a FAT chain as 32-bit cluster numbers. The volume answers IsOpened, GetClusterSize and ReadCluster.
template <class TTraits> class CRecoverFileFATFamily : public CRecoverFile {
public:
    explicit CRecoverFileFATFamily(IScanOwner* progress) : CRecoverFile(progress) {}

    using TVolume = typename TTraits::TVolume;

    /// The clusters to copy and how: false when the chain does not fit the size (and neither the
    /// formatted mode nor a percentage of 0 asks for the run from the first cluster instead).
    struct tagPlan {
        std::vector<uint32_t> clusters; ///< chained copy: the clusters in order
        bool contiguous = false;        ///< copy first, first + 1, ... whatever the chain says
    };

    /// The volume of the call: the one kept from the last call when it is the same, else opened.
    TVolume* Open(const tagScanVolume* volume, const tagLostPartitionVolume* lost, int mode) {
        return m_Volume.Get(volume, lost, mode, &TTraits::Open, &TTraits::OpenLost);
    }

    /// Whether the volume still answers a read of its first sector: a cluster that fails while this
    /// reads failed for that file alone; when this fails too, the source has gone.
    static bool VolumeAnswers(TVolume& volume) {
        uint8_t sector[512];
        return volume.ReadVolumeBytes(0, sector, sizeof(sector));
    }

    /// A file stored as one run (the formatted mode, a percentage of 0, an exFAT file without a FAT
    /// chain) is copied from its first cluster on, so no list is made for it: a size read off the disk
    /// may be far larger than the volume. A chain is listed, at most as long as the volume is.
    [[nodiscard]] static bool MakePlan(TVolume& volume, const CFileItem& item, int mode, tagPlan* plan) {
        const uint64_t cs = volume.GetClusterSize();
        const uint64_t size = item.GetSize();
        const uint64_t needed = size / cs + (size % cs != 0 ? 1 : 0);
        if (mode == kRecoverModeFormatted || item.GetPercent() == 0 || item.m_Contiguous == 1) {
            const uint64_t first = TTraits::FirstCluster(item);
            if (size != 0 && (first < 2 || first > uint64_t{volume.GetClusterCount()} + 1))
                return false; // nothing of the file lies on the volume
            plan->clusters.clear();
            plan->contiguous = true;
            return true;
        }
        std::vector<uint32_t> list;
        if (size != 0 && !TTraits::ChainOf(volume, TTraits::FirstCluster(item), size, &list))
            list.clear();
        if (list.size() != needed)
            return false;
        plan->clusters = std::move(list);
        plan->contiguous = false;
        return true;
    }

    /// Copies the first limit bytes (limit <= the item's size) in cluster order. A cluster that cannot
    /// be read fails a strict copy (a recovery: no file is written with holes); otherwise (a
    /// preview) it is written as zeros in its own place. A run from the first cluster stops where
    /// the volume ends: what was copied up to there is kept, and the copy reports itself incomplete.
    ECopy Copy(TVolume& volume, const CFileItem& item, const tagPlan& plan, uint64_t limit, IRecoverSink& sink,
               CRecoverFile* progress, const std::atomic<int>* stopFlag, bool strict = false) {
        const uint32_t cs = volume.GetClusterSize();
        std::vector<uint8_t> buffer(cs);
        bool incomplete = false;
        uint64_t written = 0;
        const uint64_t first = TTraits::FirstCluster(item);
        const uint64_t lastCluster = uint64_t{volume.GetClusterCount()} + 1; // clusters 2 to count + 1
        const uint64_t count = plan.contiguous ? item.GetSize() / cs + 1 : plan.clusters.size();
        if (progress)
            progress->PostProgress(0, limit);
        for (uint64_t i = 0; i < count && written < limit; ++i) {
            const uint32_t part = static_cast<uint32_t>(std::min<uint64_t>(cs, limit - written));
            const uint64_t n = plan.contiguous ? first + i : plan.clusters[i];
            if (plan.contiguous && n > lastCluster)
                return ECopy::kIncomplete; // the size went on past the volume's end
            if (stopFlag && stopFlag->load() != 0)
                return ECopy::kStopped;
            // Each cluster is read into a clean buffer: a failed read never repeats the last one.
            if (!volume.ReadCluster(static_cast<uint32_t>(n), buffer.data(), cs)) {
                if (strict)
                    return VolumeAnswers(volume) ? ECopy::kReadFailed : ECopy::kSourceGone;
                std::memset(buffer.data(), 0, cs);
                incomplete = true;
            }
            if (!sink.Write(buffer.data(), part))
                return ECopy::kSinkFailed;
            written += part;
            if (progress)
                progress->PostProgress(written, limit); // thinned to the per mille the bar shows
        }
        if (written < limit)
            return ECopy::kSinkFailed; // a chained plan never holds fewer clusters than the size needs
        return incomplete ? ECopy::kIncomplete : ECopy::kDone;
    }

    [[nodiscard]] ERecoverResult Recover(const tagScanVolume* volume, const tagLostPartitionVolume* lost,
                                         const CFileItem* item, int mode, const CString& destination,
                                         const std::atomic<int>* stopFlag, bool destinationIsFile) override {
        m_OutputError = 0;
        if (!item)
            return ERecoverResult::kFailed;
        TVolume* fat = Open(volume, lost, mode);
        if (!fat)
            return ERecoverResult::kFailed;
        if (!fat->IsOpened()) {
            ReportVolumeError();
            return ERecoverResult::kFailed;
        }
        tagPlan plan;
        // Checked before the output exists, so that a chain that does not fit leaves no empty file.
        if (!MakePlan(*fat, *item, mode, &plan)) {
            if (!VolumeAnswers(*fat))
                ReportVolumeError(); // the source has gone since the volume was opened
            return ERecoverResult::kFailed;
        }
        return WriteOutput(*item, destination, destinationIsFile, [&](IRecoverSink& output) {
            const ECopy copy = Copy(*fat, *item, plan, item->GetSize(), output, this, stopFlag, true);
            // A size the scan cut to the volume was damaged on the disk: the copy is all there is,
            // not the whole file.
            return copy == ECopy::kDone && item->IsSizeCut() ? ECopy::kIncomplete : copy;
        });
    }

    [[nodiscard]] bool Preview(const tagScanVolume* volume, const tagLostPartitionVolume* lost, const CFileItem* item,
                               uint64_t length, int mode, std::vector<uint8_t>* out) override {
        if (!item)
            return false;
        TVolume* fat = Open(volume, lost, mode);
        if (!fat || !fat->IsOpened())
            return false;
        tagPlan plan;
        if (!MakePlan(*fat, *item, mode, &plan))
            return false;
        const uint64_t limit = length != 0 && length < item->GetSize() ? length : item->GetSize();
        if (limit > kMaxPreviewBytes)
            return false;
        CRecoverMemory memory(limit);
        memory.Bytes().reserve(static_cast<size_t>(limit));
        const ECopy copy = Copy(*fat, *item, plan, limit, memory, nullptr, nullptr, false);
        if (copy == ECopy::kSinkFailed || copy == ECopy::kStopped)
            return false;
        *out = std::move(memory.Bytes());
        return true;
    }

private:
    CRecoverVolumeCache<TVolume> m_Volume;
};
