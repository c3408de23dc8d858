// Directory entries decoded per second on a FAT32 or exFAT image: the whole walk through the volume
// (reads included), and the decoders alone over the directory bytes held in memory.
#include "fs/DirectoryWalker.h"
#include "fs/exfat/ExFATDirDecoder.h"
#include "fs/exfat/ExFATDirectorySource.h"
#include "fs/fat/FAT32Volume.h"
#include "fs/fat/FATDirDecoder.h"
#include "fs/fat/FATDirectorySource.h"
#include "platform/RawFile.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// Counts entries and keeps every directory cluster's bytes for the decode-only pass.
class CCounter : public IDirectoryVisitor {
public:
    bool OnEntry(const tagDirEntryInfo& e, const CString&, bool) override {
        ++m_Entries;
        m_Dirs += e.isDirectory ? 1 : 0;
        return true;
    }
    size_t m_Entries = 0, m_Dirs = 0;
};

// Takes no notice of the entries and notes the cluster numbers in the order ListDirectory reports
// them; DirectoryBytes then reads those clusters itself.
class CClusterKeeper : public IDirEntrySink {
public:
    bool OnEntry(const tagDirEntryInfo&) override { return true; }
    bool OnCluster(uint32_t cluster) override {
        m_Clusters.push_back(cluster);
        return true;
    }
    std::vector<uint32_t> m_Clusters;
};

double Seconds(std::chrono::steady_clock::time_point from) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
}

// Walks the volume `rounds` times; returns the entries of one walk.
size_t TimeWalk(IDirectorySource& source, int rounds, double* seconds) {
    CCounter counter;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < rounds; ++i) {
        // Reset for each round, so the count returned is that of one walk; main multiplies it by
        // the rounds for the rate.
        counter.m_Entries = 0;
        CDirectoryWalker(source).Walk(counter);
    }
    *seconds = Seconds(start);
    return counter.m_Entries;
}

// Every cluster the walk reads, gathered by a second walk that lists each directory itself.
template <class V> std::vector<uint8_t> DirectoryBytes(V& volume, IDirectorySource& source) {
    // Only gathers the directories; they are listed one by one after the walk has ended.
    struct CAll : IDirectoryVisitor {
        std::vector<tagDirRef> dirs;
        bool OnEntry(const tagDirEntryInfo& e, const CString&, bool) override {
            // The clusters of a deleted directory may since have been given to other files, so
            // their bytes need not be directory entries.
            if (e.isDirectory && !e.isDeleted)
                dirs.push_back(e.AsDirectory());
            return true;
        }
    } all;
    CDirectoryWalker(source).Walk(all);
    // The root has no entry in any directory, so the walk cannot report it; without this line its
    // own entries would be missing from the bytes.
    all.dirs.push_back(source.GetRootDirectory());
    std::vector<uint8_t> bytes;
    std::vector<uint8_t> cluster(volume.GetClusterSize());
    for (const auto& d : all.dirs) {
        CClusterKeeper keeper;
        source.ListDirectory(d, keeper);
        for (uint32_t c : keeper.m_Clusters) {
            // An unreadable cluster is left out whole: of three 4096-byte clusters with one
            // failing, 8192 bytes are kept. The bytes stay a run of whole clusters, so the
            // decoders' 32-byte steps stay aligned.
            if (volume.ReadCluster(c, cluster.data(), static_cast<uint32_t>(cluster.size())))
                bytes.insert(bytes.end(), cluster.begin(), cluster.end());
        }
    }
    return bytes;
}

// One decoder serves the whole pass, because the pieces of a long name come before the short entry
// they belong to. Only a step that answers kRecord counts.
size_t DecodeFAT(const std::vector<uint8_t>& bytes) {
    CFATDirDecoder decoder;
    size_t n = 0;
    tagFATDirRecord r;
    for (size_t off = 0; off + 32 <= bytes.size(); off += 32) {
        // The end mark of one directory must not end the pass over all of them.
        if (bytes[off] == 0)
            continue;
        if (decoder.Push(CByteSpan(bytes.data() + off, 32), &r) == EFATDirStep::kRecord)
            ++n;
    }
    return n;
}

size_t DecodeExFAT(const std::vector<uint8_t>& bytes) {
    CExFATDirDecoder decoder;
    std::vector<tagExFATEntrySet> sets;
    size_t n = 0;
    for (size_t off = 0; off + 32 <= bytes.size(); off += 32) {
        if (bytes[off] == 0)
            continue;
        // Emptied before each push, so that n grows only by the sets this push delivered. A file's
        // set spans several 32-byte entries, which is why the decoder lives across the pushes.
        sets.clear();
        decoder.Push(CByteSpan(bytes.data() + off, 32), &sets);
        n += sets.size();
    }
    return n;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3 || (std::strcmp(argv[2], "fat32") != 0 && std::strcmp(argv[2], "exfat") != 0)) {
        std::fprintf(stderr, "usage: %s IMAGE fat32|exfat [ROUNDS]\n", argv[0]);
        return 2;
    }
    const bool exfat = std::strcmp(argv[2], "exfat") == 0;
    const int rounds = argc > 3 ? std::atoi(argv[3]) : 5;
    // The volumes below are opened by the letter B alone, so the image must be mapped to that
    // device name before either is built.
    SetDeviceMapping(u"\\\\.\\B:", CString::FromUtf8(argv[1]));
    // Both volumes are declared before the source: locals are destroyed in reverse order, so the
    // source goes before the volume it was built on.
    std::unique_ptr<CFAT32Volume> fat;
    std::unique_ptr<CExFATVolume> ex;
    std::unique_ptr<IDirectorySource> source;
    if (exfat) {
        ex = std::make_unique<CExFATVolume>(u'B');
        // The comma expression prints the message and then yields 1 as the exit code, apart from
        // the 2 for wrong usage.
        if (!ex->IsOpened())
            return std::fprintf(stderr, "cannot open %s as exFAT\n", argv[1]), 1;
        source = std::make_unique<CExFATDirectorySource>(*ex);
    } else {
        fat = std::make_unique<CFAT32Volume>(u'B');
        if (!fat->IsOpened())
            return std::fprintf(stderr, "cannot open %s as FAT32\n", argv[1]), 1;
        source = std::make_unique<CFATDirectorySource>(*fat);
    }
    double walkSeconds = 0;
    const size_t entries = TimeWalk(*source, rounds, &walkSeconds);
    // Gathered between the two timed stretches, so that these reads count in neither figure.
    const std::vector<uint8_t> bytes = exfat ? DirectoryBytes(*ex, *source) : DirectoryBytes(*fat, *source);
    const auto start = std::chrono::steady_clock::now();
    // Overwritten by each round, not summed, so it ends as the count of one pass.
    size_t decoded = 0;
    for (int i = 0; i < rounds; ++i)
        decoded = exfat ? DecodeExFAT(bytes) : DecodeFAT(bytes);
    const double decodeSeconds = Seconds(start);
    std::printf("%s: %zu entries, %zu bytes of directories\n", argv[2], entries, bytes.size());
    // Entries of one walk times the rounds, over the time of all rounds: 1,000 entries, 5 rounds
    // and 0.5 s give 10,000 per second.
    std::printf("walk (reads included): %.0f entries per second\n", entries * rounds / walkSeconds);
    std::printf("decode alone:          %.0f entries per second (%zu per pass)\n",
                decoded * rounds / decodeSeconds, decoded);
    return 0;
}
