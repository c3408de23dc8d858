// The NTFS reader against real images made by mkntfs and ntfs-3g: every MFT record as The Sleuth
// Kit reads it, every file's bytes as the manifest records them, every path through the indexes.
#include "NTFSTestSupport.h"

#include "fs/ntfs/AttrNonResident.h"
#include "fs/ntfs/Attr_StdInfo.h"
#include "fs/ntfs/FileRecord.h"
#include "fs/ntfs/IndexEntry.h"
#include "fs/ntfs/NTFSConstants.h"
#include "fs/ntfs/NTFSFreePercent.h"
#include "fs/ntfs/NTFSVolume.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace {

// A result of 0 or below from GetFileName, for no name or for one that does not fit, becomes an
// empty string. FindDeleted and the record test both read an empty string as "no name found".
std::string Utf8Name(const CFileRecord& record) {
    char16_t name[261];
    const int length = record.GetFileName(name, 261);
    return length > 0 ? CString(name).ToUtf8() : std::string();
}

// "many/entry_007.txt" gives "entry_007.txt"; a path without a slash comes back unchanged.
std::string BaseName(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A path without a slash gives the empty string, which is the key the listing test uses for the
// root folder.
std::string Parent(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

// The record of a deleted file, found by its name among the base records not in use. ntfs-3g
// empties the extension records of a file it deletes, so a file whose name lived in one is found
// by the size of its data instead.
uint64_t FindDeleted(CNTFSVolume* volume, const std::string& name, uint64_t size) {
    // One record object serves the whole scan, so its contents are those of the last number
    // parsed.
    CFileRecord record(volume);
    uint64_t nameless = kNoReference;
    for (uint64_t n = 0; n < volume->GetRecordCount(); ++n) {
        record.SetAttrMask(kMaskNameAndData);
        // The order matters: the flags and the base reference mean something only after the record
        // has parsed, and the attributes are parsed last, for deleted base records alone. A base
        // reference other than 0 marks an extension record, which is not a file of its own.
        if (!record.ParseFileRecord(n) || !record.IsDeleted() || record.GetBaseRef() != 0 ||
            !record.ParseAttrs())
            continue;
        const std::string found = Utf8Name(record);
        // A name match ends the scan at once and so wins over a nameless candidate found earlier.
        if (found == name)
            return n;
        CAttrBase* data = record.FindStream(nullptr);
        // Only the first nameless record of the right size is remembered, and the scan goes on
        // because a later record may still match by name.
        if (found.empty() && nameless == kNoReference && data && data->GetDataSize(nullptr) == size)
            nameless = n;
    }
    // This is still kNoReference when neither a name nor a size matched; callers have to expect
    // that.
    return nameless;
}

// The runs as The Sleuth Kit lists them: cut at the clusters that hold data.
std::string TrimmedRuns(CAttrBase* data, uint32_t clusterSize) {
    // The text is a list of start:count pairs split by commas. With 20 clusters of data,
    // "100:16,300:16" becomes "100:16,300:4", because the second run is cut to the 4 clusters
    // still left.
    const std::string all = RunsText(data);
    // Rounds up to whole clusters: 5000 bytes in clusters of 4096 give 2. A size of 0 gives 0, and
    // the result is then an empty text.
    uint64_t left = (data->GetDataSize(nullptr) + clusterSize - 1) / clusterSize;
    std::string text;
    size_t start = 0;
    while (left > 0 && start < all.size()) {
        // The last run has no comma after it, so it reaches to the end of the text; start then
        // moves past the end and stops the loop.
        size_t comma = all.find(',', start);
        if (comma == std::string::npos)
            comma = all.size();
        const std::string run = all.substr(start, comma - start);
        const size_t colon = run.find(':');
        const uint64_t count = std::min<uint64_t>(std::stoull(run.substr(colon + 1)), left);
        text += (text.empty() ? "" : ",") + run.substr(0, colon) + ":" + std::to_string(count);
        left -= count;
        start = comma + 1;
    }
    return text;
}

// The parameter is the file name of the image, so each test below runs once for each image named
// at the end.
class NTFSImage : public ::testing::TestWithParam<const char*> {
protected:
    // GoogleTest calls this even when an ASSERT has left the test body early, so the mappings are
    // cleared on failure too.
    void TearDown() override { ClearDeviceMappings(); }
};

TEST_P(NTFSImage, RecordsAgreeWithSleuthKit) {
    DRAVOLIN_REQUIRE_FIXTURE(image, GetParam());
    std::vector<tagTskRecord> oracle;
    std::vector<tagManifestEntry> manifest;
    ASSERT_TRUE(ReadTskRecords(image, &oracle));
    ASSERT_TRUE(ReadManifest(image, &manifest));
    // Base names without folders, because they are compared with the name a record holds, which
    // has no path.
    std::set<std::string> deletedNames;
    for (const auto& e : manifest) {
        if (e.deleted)
            deletedNames.insert(BaseName(e.path));
    }
    auto volume = OpenImageAsDrive(image);
    ASSERT_EQ(volume->IsVersion3(), 1);
    EXPECT_EQ(volume->GetRecordCount(), oracle.size());

    // The same object is parsed again for each record, so this also checks that nothing of one
    // record shows up in the next.
    CFileRecord record(volume.get());
    for (const auto& tsk : oracle) {
        if (!tsk.readable)
            continue;
        SCOPED_TRACE("record " + std::to_string(tsk.record));
        record.SetAttrMask(kMaskNameAndData);
        ASSERT_TRUE(record.ParseFileRecord(tsk.record));
        ASSERT_TRUE(record.ParseAttrs());
        EXPECT_EQ(!record.IsDeleted(), tsk.allocated);
        EXPECT_EQ(record.IsDirectory(), tsk.directory);
        EXPECT_EQ(record.GetBaseRef(), tsk.base);

        const std::string name = Utf8Name(record);
        const uint64_t parent = record.GetParentRef();
        // This branch needs all three: no name from The Sleuth Kit, a record not in use, and a
        // name from the reader. Any other difference in names has to fail in the else branch.
        if (tsk.name.empty() && !tsk.allocated && !name.empty()) {
            // The Sleuth Kit does not follow the attribute list of a record not in use, so it misses
            // names kept in extension records; those must be files the manifest deleted.
            EXPECT_TRUE(deletedNames.count(name)) << name;
        } else {
            EXPECT_EQ(name, tsk.name);
            // The oracle writes "-" for a record without a parent, so kNoReference is turned into
            // the same text before comparing.
            EXPECT_EQ(parent == kNoReference ? std::string("-") : std::to_string(parent), tsk.parent);
        }

        // A "-" means the oracle has no time for this record, so $STANDARD_INFORMATION is not
        // required to exist.
        if (tsk.modified != "-") {
            const auto* info = static_cast<CAttr_StdInfo*>(record.FindFirstAttr(kAttrStandardInformation));
            ASSERT_NE(info, nullptr);
            // mkntfs leaves the times of some system files 0, which The Sleuth Kit prints as 2076.
            const uint64_t written = info->GetWriteTime();
            EXPECT_EQ(written ? FileTimeText(written) : "2076-11-29 08:54:34.000000000", tsk.modified);
        }

        CAttrBase* data = record.FindStream(nullptr);
        // A dynamic_cast of a null pointer gives null, so a record without data passes through
        // here; the next check has to test data first to tell "none" from "resident".
        const auto* nonResident = dynamic_cast<const CAttrNonResident*>(data);
        EXPECT_EQ(!data ? "none" : nonResident ? "nonresident" : "resident", tsk.dataKind);
        if (!data)
            continue;
        // The runs are compared uncut here, since cutting them needs the data size, which the
        // oracle reports for the whole file. The size checks below are skipped for the same
        // reason.
        if (tsk.base != 0) {
            // For an extension record The Sleuth Kit shows the sizes of the file it belongs to.
            EXPECT_EQ(RunsText(data), tsk.runs);
            continue;
        }
        EXPECT_EQ(data->GetDataSize(nullptr), tsk.size);
        if (nonResident) {
            // The oracle's initialized size can be larger than its data size; the reader is
            // expected to report no more than the data size.
            EXPECT_EQ(nonResident->GetInitializedSize(), std::min(tsk.initialized, tsk.size));
            EXPECT_EQ(TrimmedRuns(data, volume->GetClusterSize()), tsk.runs);
        }
    }
}

TEST_P(NTFSImage, FilesReadBackAsTheManifestRecordsThem) {
    DRAVOLIN_REQUIRE_FIXTURE(image, GetParam());
    std::vector<tagManifestEntry> manifest;
    ASSERT_TRUE(ReadManifest(image, &manifest));
    auto volume = OpenImageAsDrive(image);
    ASSERT_EQ(volume->IsVersion3(), 1);

    // Counts the deleted files that were really read, so that the skip below cannot quietly empty
    // this part of the test.
    int deletedRead = 0;
    for (const auto& e : manifest) {
        if (e.deleted && e.extra.find("free") == std::string::npos)
            continue; // its record or clusters may hold another file now
        SCOPED_TRACE(e.path);
        std::string path = e.path;
        CString stream;
        const bool named = e.extra.find("stream") != std::string::npos;
        if (named) {
            // A manifest path such as "streams/ads.txt:Stream1" is split at the first colon. The
            // stream name has to be taken before the path is cut.
            stream = CString::FromUtf8(path.substr(path.find(':') + 1));
            path = path.substr(0, path.find(':'));
        }
        // A deleted file is searched by record, with its base name and size, instead of by a path
        // lookup from the root.
        const uint64_t n =
            e.deleted ? FindDeleted(volume.get(), BaseName(path), e.size) : ResolvePath(volume.get(), path);
        ASSERT_NE(n, kNoReference);
        CFileRecord record(volume.get());
        record.SetAttrMask(kMaskData);
        ASSERT_TRUE(record.ParseFileRecord(n));
        ASSERT_TRUE(record.ParseAttrs());
        EXPECT_EQ(record.IsDeleted(), e.deleted);
        // Null asks for the unnamed stream. An empty string would not do, as it matches no stream.
        CAttrBase* data = record.FindStream(named ? stream.GetString() : nullptr);
        ASSERT_NE(data, nullptr);
        EXPECT_EQ(data->GetDataSize(nullptr), e.size);
        EXPECT_EQ(ReadStreamSha(data), e.sha256);
        deletedRead += e.deleted;
    }
    EXPECT_GE(deletedRead, 3);
}

TEST_P(NTFSImage, PathsResolveThroughTheDirectoryIndexesInAnyLetterCase) {
    DRAVOLIN_REQUIRE_FIXTURE(image, GetParam());
    std::vector<tagTskPath> paths;
    ASSERT_TRUE(ReadTskPaths(image, &paths));
    auto volume = OpenImageAsDrive(image);
    for (const auto& p : paths) {
        SCOPED_TRACE(p.path);
        EXPECT_EQ(ResolvePath(volume.get(), p.path), p.record);
        CString upper = CString::FromUtf8(p.path);
        // Works on single UTF-16 units, so the length stays the same and the string can be changed
        // in place.
        for (int i = 0; i < upper.GetLength(); ++i)
            upper.SetAt(i, CFileName::UpcaseUnit(upper[i]));
        EXPECT_EQ(ResolvePath(volume.get(), upper.ToUtf8()), p.record);
    }
    // The folder exists but the entry does not, so the lookup has to fail inside an index and not
    // at a missing folder.
    EXPECT_EQ(ResolvePath(volume.get(), "many/no_such_entry.txt"), kNoReference);
}

TEST_P(NTFSImage, DirectoryListingsMatchSleuthKit) {
    DRAVOLIN_REQUIRE_FIXTURE(image, GetParam());
    std::vector<tagTskPath> paths;
    ASSERT_TRUE(ReadTskPaths(image, &paths));
    // The root is put in by hand, so it is walked even if no path lies directly in it. Other
    // folders get a key only when a listed path has them as parent.
    std::map<uint64_t, std::set<std::string>> expected{{kRecordRoot, {}}};
    std::map<std::string, uint64_t> folders{{"", kRecordRoot}};
    // All folders are collected before any child is assigned, so the order of the oracle's paths
    // does not matter. A path whose parent is not listed makes at() throw below.
    for (const auto& p : paths) {
        if (p.directory)
            folders[p.path] = p.record;
    }
    for (const auto& p : paths)
        expected[folders.at(Parent(p.path))].insert(BaseName(p.path));

    auto volume = OpenImageAsDrive(image);
    for (const auto& [folder, names] : expected) {
        SCOPED_TRACE("folder " + std::to_string(folder));
        CFileRecord record(volume.get());
        record.SetAttrMask(kMaskIndex);
        ASSERT_TRUE(record.ParseFileRecord(folder));
        ASSERT_TRUE(record.ParseAttrs());
        std::set<std::string> listed;
        // The callback drops entries without a long name, so a file with a separate DOS name is
        // listed once, and drops ".", the root's entry for itself. Collecting into a set makes the
        // index order irrelevant.
        ASSERT_TRUE(record.TraverseSubEntries([&](const CIndexEntry& entry) {
            if (entry.IsLongName() && entry.GetName() != u".")
                listed.insert(CString(entry.GetName()).ToUtf8());
        }));
        EXPECT_EQ(listed, names);
    }
}

TEST_P(NTFSImage, FreePercentFollowsTheClusterBitmap) {
    DRAVOLIN_REQUIRE_FIXTURE(image, GetParam());
    std::vector<tagManifestEntry> manifest;
    ASSERT_TRUE(ReadManifest(image, &manifest));
    auto volume = OpenImageAsDrive(image);
    for (const auto& e : manifest) {
        const bool free = e.deleted && e.extra.find("free") != std::string::npos;
        // Leaves out deleted files whose clusters may be in use again, named streams, whose path
        // holds a colon, and empty files, which have no clusters to count.
        if ((e.deleted && !free) || e.extra.find("stream") != std::string::npos || e.size == 0)
            continue;
        SCOPED_TRACE(e.path);
        const uint64_t n = e.deleted ? FindDeleted(volume.get(), BaseName(e.path), e.size)
                                     : ResolvePath(volume.get(), e.path);
        CFileRecord record(volume.get());
        record.SetAttrMask(kMaskData);
        ASSERT_TRUE(record.ParseFileRecord(n));
        ASSERT_TRUE(record.ParseAttrs());
        CAttrBase* data = record.FindStream(nullptr);
        ASSERT_NE(data, nullptr);
        const bool resident = dynamic_cast<CAttrNonResident*>(data) == nullptr;
        const bool sparse = e.path == "sparse.bin";
        // The order of the choices decides: a freed file or resident data gives 100 before the
        // sparse file is looked at, and any other live file owns its clusters and gives 0.
        const int expected = (free || resident) ? 100 : sparse ? 33 : 0;
        EXPECT_EQ(CalcFileFreePercent(volume.get(), data), expected);
    }
}

INSTANTIATE_TEST_SUITE_P(Images, NTFSImage, ::testing::Values("ntfs.img", "ntfs-c1k.img", "ntfs-c64k.img"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             // GoogleTest accepts only letters, digits and underscores in a
                             // parameter name, so "ntfs-c1k.img" becomes "ntfs_c1k_img". The names
                             // must also stay different from each other after this.
                             std::string name = info.param;
                             for (auto& c : name)
                                 c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             return name;
                         });

} // namespace
