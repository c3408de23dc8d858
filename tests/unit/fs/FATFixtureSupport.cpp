// Helpers of the FAT and exFAT tests.
#include "FATFixtureSupport.h"

#include "fs/DirectoryWalker.h"
#include "platform/Format.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

// Turns a directory walk into a flat list of paths, reads the oracle's text file into records, and
// compares the two. A match is taken out of a list of pointers to our entries, so what is left at
// the end was listed by us alone. The file readers first work out a list of clusters, from the
// chain or by counting on from the first cluster, and then share one routine that loads them and
// trims the result to the file's size. The small parsers at the end of this path serve the
// manifest and the partition table.
class CCollector : public IDirectoryVisitor {
public:
    // The vector is borrowed, not owned, and has to outlive the walk.
    explicit CCollector(std::vector<tagListedEntry>* out) : m_Out(out) {}
    bool OnEntry(const tagDirEntryInfo& entry, const CString& folder, bool) override {
        if (entry.isVolumeLabel)
            return true;
        // No separator is put in, so folder has to bring its own at the end.
        CString path = folder + entry.name;
        path.Replace(u'\\', u'/');
        m_Out->push_back({path.ToUtf8(), entry});
        return true;
    }

private:
    std::vector<tagListedEntry>* m_Out;
};

// Works with any type that has GetClusterSize and ReadCluster. The target is replaced only after
// every cluster was read and the size fits, so a failure leaves it as it was.
template <class V>
bool ReadClusters(V& volume, const std::vector<uint32_t>& clusters, uint64_t size,
                  std::vector<uint8_t>* out) {
    const uint32_t cs = volume.GetClusterSize();
    std::vector<uint8_t> bytes(clusters.size() * static_cast<size_t>(cs));
    for (size_t i = 0; i < clusters.size(); ++i) {
        if (!volume.ReadCluster(clusters[i], bytes.data() + i * cs, cs))
            return false;
    }
    // Too few clusters for the size is a failure, while spare bytes are cut: 3 clusters of 512
    // bytes hold 1536, so a size of 1537 fails and 1500 is trimmed.
    if (bytes.size() < size)
        return false;
    bytes.resize(static_cast<size_t>(size));
    *out = std::move(bytes);
    return true;
}

// Both volume kinds read clusters under one name here.
struct CFATReader {
    // Held by reference, so the reader must not outlive the volume.
    CFATVolumeBase& v;
    uint32_t GetClusterSize() const { return v.GetClusterSize(); }
    bool ReadCluster(uint32_t n, void* b, uint32_t len) { return v.ReadClusterData(n, b, len); }
};

} // namespace

// Adds to the vector without clearing it. A line with too few fields ends the reading with false,
// and the entries read before it stay in the vector.
bool ReadOracle(const CString& imagePath, std::vector<tagOracleEntry>* entries) {
    std::ifstream in(std::filesystem::path((imagePath + u".oracle").Str()), std::ios::binary);
    if (!in)
        return false;
    std::string line;
    while (std::getline(in, line)) {
        std::vector<std::string> f;
        std::stringstream ss(line);
        std::string part;
        // getline keeps empty fields in the middle but yields none after a final tab, so a line
        // with an empty short name has 8 fields instead of 9.
        while (std::getline(ss, part, '\t'))
            f.push_back(part);
        // An empty line has no fields and fails here too.
        if (f.size() < 8)
            return false;
        tagOracleEntry e;
        e.directory = f[0] == "d";
        e.deleted = f[1] == "deleted";
        e.path = f[2];
        e.size = std::strtoull(f[3].c_str(), nullptr, 10);
        e.firstCluster = static_cast<uint32_t>(std::strtoul(f[4].c_str(), nullptr, 10));
        e.written = f[5];
        e.accessed = f[6];
        e.created = f[7];
        e.shortName = f.size() > 8 ? f[8] : "";
        entries->push_back(std::move(e));
    }
    return true;
}

std::vector<tagListedEntry> ListVolume(IDirectorySource& source) {
    std::vector<tagListedEntry> out;
    CCollector collector(&out);
    CDirectoryWalker walker(source);
    walker.Walk(collector);
    return out;
}

std::string OracleTimeText(const tagFATTime& t, bool has) {
    if (!has)
        return "0000-00-00 00:00:00";
    return FormatText(u"%04d-%02d-%02d %02d:%02d:%02d", t.year, t.month, t.day, t.hour, t.minute, t.second)
        .ToUtf8();
}

bool ReadListedFile(CFATVolumeBase& volume, const tagDirEntryInfo& e, std::vector<uint8_t>* out) {
    // An empty file owns no clusters, so its first cluster is not looked at.
    if (e.size == 0) {
        out->clear();
        return true;
    }
    std::vector<uint32_t> clusters;
    if (e.isDeleted) {
        // Deletion clears the chain, so the clusters are taken as one run: 3 clusters from 10 on
        // are 10, 11 and 12, with whatever they hold now.
        for (uint64_t i = 0; i < volume.ClustersForSize(e.size); ++i)
            clusters.push_back(static_cast<uint32_t>(e.firstCluster + i));
    } else if (!volume.ReadClusterChain(e.firstCluster, e.size, &clusters)) {
        return false;
    }
    CFATReader reader{volume};
    return ReadClusters(reader, clusters, e.size, out);
}

bool ReadListedFile(CExFATVolume& volume, const tagDirEntryInfo& e, std::vector<uint8_t>* out) {
    if (e.size == 0) {
        out->clear();
        return true;
    }
    std::vector<uint32_t> clusters;
    // A file marked contiguous has no valid chain in the FAT, so its clusters are counted from the
    // first one. Note that the two calls take the size and the list in a different order.
    const bool ok = e.contiguous || e.isDeleted
                        ? volume.GetContiguousClusters(e.firstCluster, e.size, &clusters)
                        : volume.GetFileClusterList(e.firstCluster, &clusters, e.size);
    return ok && ReadClusters(volume, clusters, e.size, out);
}

uint64_t MbrPartitionOffset(const CString& diskPath, int index) {
    std::ifstream in(std::filesystem::path(diskPath.Str()), std::ios::binary);
    // The zeros stay when the image cannot be read, and the offset is then 0.
    uint8_t mbr[512] = {};
    in.read(reinterpret_cast<char*>(mbr), sizeof(mbr));
    // The table starts at byte 446 with 16 bytes per partition, and the start sector lies 8 bytes
    // into each: index 1 gives 470. Only indexes 0 to 3 lie within the table.
    const uint8_t* p = mbr + 446 + 16 * index + 8;
    // The sector number is little-endian. The top byte is widened first, because shifted by 24 as
    // an int it could reach the sign bit. Sector 2048 gives 1048576.
    return (static_cast<uint64_t>(p[0]) | (p[1] << 8) | (p[2] << 16) | (static_cast<uint64_t>(p[3]) << 24)) *
           512;
}

int64_t ManifestMtime(const std::string& extra) {
    const size_t at = extra.find("mtime=");
    // The 6 skips "mtime=", and strtoll stops at the tab after the number.
    return at == std::string::npos ? -1 : std::strtoll(extra.c_str() + at + 6, nullptr, 10);
}

bool ManifestHas(const std::string& extra, const char* word) {
    std::stringstream ss(extra);
    std::string part;
    while (std::getline(ss, part, '\t')) {
        // Whole fields are compared, so "free" is not found in "freed".
        if (part == word)
            return true;
    }
    return false;
}

// Matches our entries with the manifest's files: the same path, and for deleted 8.3 names the
// path with the first character of the name as '_' (deletion overwrote it).
const tagListedEntry* FindListed(const std::vector<tagListedEntry>& listing, const tagManifestEntry& m) {
    std::string alt = m.path;
    const size_t slash = alt.rfind('/');
    // Only the last part of the path changes: "dir/ABC.TXT" becomes "dir/_BC.TXT". Without a slash
    // the first character of the path is replaced.
    alt[slash == std::string::npos ? 0 : slash + 1] = '_';
    for (const auto& e : listing) {
        // A live file and a deleted one can share a path, so the state has to agree before the
        // names are compared.
        if (e.info.isDirectory || e.info.isDeleted != m.deleted)
            continue;
        if (e.path == m.path ||
            (m.deleted && CString::FromUtf8(e.path).CompareNoCase(CString::FromUtf8(alt)) == 0))
            return &e;
    }
    // Null means no match. A pointer returned above leads into listing and is valid only as long
    // as that vector is unchanged.
    return nullptr;
}

// Takes our entry for an oracle line: the same path, state and first cluster. TSK cuts names of
// more than 233 characters at the last whole long-name entry, so there its name is a prefix of ours.
const tagListedEntry* TakeMatch(std::vector<const tagListedEntry*>* ours, const tagOracleEntry& o) {
    for (auto it = ours->begin(); it != ours->end(); ++it) {
        const tagListedEntry& e = **it;
        if (e.info.isDeleted != o.deleted || e.info.firstCluster != o.firstCluster)
            continue;
        const size_t slash = o.path.rfind('/');
        // Counts the UTF-8 bytes after the last slash. 18 whole pieces of 13 characters make 234,
        // the shortest name that can have been cut.
        const size_t nameLength = o.path.size() - (slash == std::string::npos ? 0 : slash + 1);
        const bool cut = nameLength >= 234 && e.path.size() > o.path.size() &&
                         e.path.compare(0, o.path.size(), o.path) == 0;
        if (e.path == o.path || cut) {
            // Removing the pointer lets each entry answer one oracle line only. The entry itself
            // lives in the listing, so the reference stays valid.
            ours->erase(it);
            return &e;
        }
    }
    return nullptr;
}

void ExpectListingMatchesOracle(const std::vector<tagListedEntry>& listing,
                                const std::vector<tagOracleEntry>& oracle, bool fat) {
    std::vector<const tagListedEntry*> ours;
    for (const auto& e : listing)
        ours.push_back(&e);
    for (const auto& o : oracle) {
        SCOPED_TRACE(o.path);
        const tagListedEntry* match = TakeMatch(&ours, o);
        EXPECT_NE(nullptr, match) << (o.deleted ? "deleted" : "live") << " entry at cluster "
                                  << o.firstCluster << " not listed";
        // The failure is already noted; going on shows all the differences in one run.
        if (match == nullptr)
            continue;
        const tagDirEntryInfo& e = match->info;
        EXPECT_EQ(o.directory, e.isDirectory);
        if (!o.directory || !fat) {
            EXPECT_EQ(o.size, e.size);
        }
        if (fat) {
            EXPECT_EQ(o.written, OracleTimeText(e.modified, e.hasModified));
            EXPECT_EQ(o.accessed, OracleTimeText(e.accessed, e.hasAccessed));
            EXPECT_EQ(o.created, OracleTimeText(e.created, e.hasCreated));
        } else {
            // TSK reads exFAT stamps as FAT ones: without their 10 ms fields, and the access
            // stamp as a date alone.
            auto grain = [](tagFATTime t, bool dateOnly) {
                // FAT stamps count in steps of 2 seconds, so an odd second is rounded down: 7
                // becomes 6.
                t.second -= t.second % 2;
                if (dateOnly)
                    t.hour = t.minute = t.second = 0;
                return t;
            };
            EXPECT_EQ(o.written, OracleTimeText(grain(e.modified, false), e.hasModified));
            EXPECT_EQ(o.accessed, OracleTimeText(grain(e.accessed, true), e.hasAccessed));
            EXPECT_EQ(o.created, OracleTimeText(grain(e.created, false), e.hasCreated));
        }
        // TSK shows the 8.3 name with the lower-case flags applied; its code page differs from ours
        // for bytes above 0x7F.
        const CString shortName = CString::FromUtf8(o.shortName);
        bool ascii = true;
        for (int i = 0; i < shortName.GetLength(); ++i)
            ascii = ascii && shortName[i] < 0x80;
        if (fat && ascii) {
            EXPECT_EQ(0, e.shortName.CompareNoCase(shortName)) << e.shortName.ToUtf8();
        }
    }
    // Matched entries were removed above, so each one left is a failure.
    for (const auto* left : ours)
        ADD_FAILURE() << "listed but not in the oracle: " << left->path;
}
