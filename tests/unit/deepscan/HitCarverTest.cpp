// Carving hits: exact bytes, failed reads dropped without stopping the run, free names, folders.
#include "DeepScanSupport.h"

#include "app/AppGlobals.h"

#include "app/EngineTexts.h"
#include "disk/MemoryDiskSource.h"
#include "engine/deepscan/CarveNames.h"
#include "engine/deepscan/DeepScanImage.h"
#include "engine/deepscan/HitCarver.h"
#include "engine/deepscan/TypePluginRegistry.h"
#include "platform/FileOps.h"
#include "platform/Format.h"
#include "platform/RawFile.h"
#include "platform/System.h"

#include <cstring>
#include <map>
#include <algorithm>

namespace {

// Splits start into a window base and an offset the way a scan hit stores it: 90000 becomes base
// 86016 and offset 3984. Users add the two again, so the choice of 4096 does not move the hit.
std::unique_ptr<tagDeepScanHit> MakeHit(int64_t start, int64_t size, const char* name, const char* ext) {
    auto hit = std::make_unique<tagDeepScanHit>();
    hit->m_WindowBase = start / 4096 * 4096;
    hit->m_Offset = start % 4096;
    hit->m_Size = size;
    hit->m_Status = 1;
    // The copy stops one byte short of the array, so a name that fills it leaves the last byte as
    // make_unique initialised it.
    std::strncpy(hit->m_Name, name, sizeof(hit->m_Name) - 1);
    std::strncpy(hit->m_Extension, ext, sizeof(hit->m_Extension) - 1);
    return hit;
}

/// The bytes of an image in memory whose reads that touch [m_From, m_To) fail with m_Error, as a
/// bad stretch of a drive (23) or a drive pulled out (1006) answers.
class CFaultySource : public IDiskSource {
public:
    // The span refers to the caller's vector, so the vector has to outlive this source. The tests
    // keep the image in a local declared before it.
    explicit CFaultySource(const std::vector<uint8_t>& bytes) : m_Memory(CByteSpan(bytes.data(), bytes.size())) {}
    uint32_t ReadAt(uint64_t offset, void* buffer, uint32_t length, uint32_t* done) const override {
        // Both ranges are half-open. With a fault over [1024, 1536), 512 bytes read at 512 end at
        // 1024 and succeed, while 513 bytes fail. A read that touches the stretch fails whole,
        // with done at 0, even for its readable part. An m_Error of 0 turns the fault off.
        if (m_Error != 0 && offset < m_To && offset + length > m_From) {
            *done = 0;
            return m_Error;
        }
        return m_Memory.ReadAt(offset, buffer, length, done);
    }
    uint32_t GetSize(uint64_t* size) const override { return m_Memory.GetSize(size); }
    // The three fault fields are plain members without a lock, and the carver may call ReadAt from
    // several threads. Set them before CarveAll starts and leave them alone until it returns.
    uint64_t m_From = 0;
    uint64_t m_To = 0;
    uint32_t m_Error = 0;

private:
    CMemoryDiskSource m_Memory;
};

/// The hits of the real-file image of the plug-in tests, found by the deep scan with every plug-in.
bool ScanCarveImage(std::vector<std::unique_ptr<tagDeepScanHit>>* hits, std::vector<uint8_t>* bytes,
                    std::string* why) {
    // A missing fixture is reported through why and a false result, which lets the calling test
    // skip itself rather than fail.
    const CString image = FixturePath("carve.img");
    if (image.IsEmpty() || !FileExists(image)) {
        *why = "fixture carve.img is missing (tests/fixtures/make-carve)";
        return false;
    }
    // The text source goes in before the registry is built and stays until the scan has ended. It
    // answers any text name with an empty string, and it is taken out again before the checks
    // below, so no return path leaves it behind for the next test.
    SetEngineLangTextSource([](const CString&) { return CString(); });
    CTypePluginRegistry registry(BuildPath(""));
    auto owner = std::make_shared<CHitOwner>();
    const bool ran = RunDeepScanOnImage(image, registry, {}, tagAdvScanSettings{}, owner);
    SetEngineLangTextSource(nullptr);
    *hits = owner->TakeDeepScanHits();
    *bytes = ReadBytes(image);
    // At least 20 hits are needed for the callers' arithmetic to mean something: a third of the
    // list is then hit 6 or later, with hits both before and after it, and marking one hit in
    // seven picks at least three.
    if (!ran || hits->size() < 20) {
        *why = "the deep scan of carve.img found too few files";
        return false;
    }
    return true;
}

// The list only borrows the hits. The vector that owns them must stay alive and keep its elements
// as long as the list is in use.
std::vector<const tagDeepScanHit*> ListOf(const std::vector<std::unique_ptr<tagDeepScanHit>>& hits) {
    std::vector<const tagDeepScanHit*> list;
    for (const auto& h : hits)
        list.push_back(h.get());
    return list;
}

/// Every file under folder by its path below it ("Quelvar/File0000001.jpg"), with its bytes.
std::map<std::string, std::vector<uint8_t>> FilesUnder(const CString& folder, const std::string& prefix = "") {
    std::map<std::string, std::vector<uint8_t>> files;
    std::vector<tagFolderEntry> entries;
    // A folder that cannot be listed gives an empty map, so a missing folder and an empty one look
    // the same to the caller.
    if (ListFolder(folder, u"*", &entries) != 0)
        return files;
    for (const tagFolderEntry& e : entries) {
        const std::string name = prefix + e.name.ToUtf8();
        // The subfolder's name goes into the prefix, so files of the same name in two folders get
        // different keys and merge drops neither of them.
        if (e.isFolder)
            files.merge(FilesUnder(JoinPath(folder, e.name), name + "/"));
        else
            files[name] = ReadBytes(JoinPath(folder, e.name));
    }
    return files;
}

// Gives the bytes the carver should have written, cut straight from the image. The hit must lie
// wholly inside the image, as the iterators are not checked against its end.
std::vector<uint8_t> BytesOf(const std::vector<uint8_t>& image, const tagDeepScanHit& hit) {
    const auto start = static_cast<size_t>(hit.m_WindowBase + hit.m_Offset);
    return std::vector<uint8_t>(image.begin() + static_cast<std::ptrdiff_t>(start),
                                image.begin() + static_cast<std::ptrdiff_t>(start + static_cast<size_t>(hit.m_Size)));
}

} // namespace

// Carves one list twice into separate folders, first with one thread and then with six, and
// compares the two trees. The single-threaded result is the reference for names as well as bytes:
// which copy gets which free name must not depend on the thread that finishes first.
TEST(HitCarver, WritesTheSameFilesUnderTheSameNamesOnManyThreadsAsOnOne) {
    std::vector<std::unique_ptr<tagDeepScanHit>> hits;
    std::vector<uint8_t> image;
    std::string why;
    if (!ScanCarveImage(&hits, &image, &why))
        GTEST_SKIP() << why;
    // Every hit three times, so later copies need free names, and a few names taken beforehand.
    std::vector<const tagDeepScanHit*> list;
    // The rounds follow one another, so the copies of a hit lie a whole round apart in the list.
    // The three rounds together must stay within 2500 files, because the names are looked up below
    // in the first folder only.
    for (int round = 0; round < 3; ++round)
        for (const auto& h : hits)
            list.push_back(h.get());
    CTempFolder folder;
    std::map<std::string, std::vector<uint8_t>> results[2];
    const unsigned threads[2] = {1, 6};
    for (int run = 0; run < 2; ++run) {
        const CString out = folder.Join(run == 0 ? u"one" : u"many");
        const CString quelvar = JoinPath(out, u"Quelvar");
        ASSERT_EQ(CreateFolders(quelvar), 0u);
        // Occupies the names of hits 0, 7, 14 and so on with a one-byte file before the carver
        // starts. Both runs get the same occupied names, or their trees could not be equal.
        for (size_t i = 0; i < hits.size(); i += 7)
            ASSERT_TRUE(WriteBytes(JoinPath(quelvar, CString::FromLatin1(hits[i]->m_Name)), {9}));
        CRawFile source;
        ASSERT_EQ(source.Open(FixturePath("carve.img")), 0u);
        CHitCarver carver(&source, nullptr);
        carver.SetThreadCount(threads[run]);
        carver.SetChunkSize(16384); // larger files take several chunks
        const tagCarveStats stats = carver.CarveAll(list, out);
        EXPECT_EQ(stats.m_Written, list.size()) << threads[run] << " threads";
        EXPECT_EQ(stats.m_Failed + stats.m_Skipped, 0u);
        results[run] = FilesUnder(out);
    }
    // Map equality covers the paths and the contents at once. EXPECT_TRUE around the comparison
    // keeps a failure from printing whole files.
    EXPECT_TRUE(results[0] == results[1]) << "the threads changed a name or a file's bytes";
    // The names are the hits' own or the first free ones after them, and hold the hits' bytes.
    for (size_t i = 0; i < hits.size(); ++i) {
        const std::string name = hits[i]->m_Name;
        const size_t dot = name.rfind('.');
        const bool preTaken = i % 7 == 0;
        // The names expected for the three copies, in list order. File0000001.jpg, if taken
        // beforehand, gives (1), (2) and (3); if free, it gives the plain name, (1) and (2).
        const std::string names[3] = {
            preTaken ? name.substr(0, dot) + "(1)" + name.substr(dot) : name,
            name.substr(0, dot) + (preTaken ? "(2)" : "(1)") + name.substr(dot),
            name.substr(0, dot) + (preTaken ? "(3)" : "(2)") + name.substr(dot),
        };
        for (const std::string& n : names) {
            const auto it = results[1].find("Quelvar/" + n);
            ASSERT_NE(it, results[1].end()) << n;
            EXPECT_TRUE(it->second == BytesOf(image, *hits[i])) << n;
        }
    }
    // The second term is the number of files placed beforehand, hits.size() / 7 rounded up: 20
    // hits give 26 / 7 = 3, for the indices 0, 7 and 14. A stray temporary file would break the
    // sum.
    EXPECT_EQ(results[1].size(), list.size() + (hits.size() + 6) / 7);
}

// Runs the same faults through six threads and through a plain loop that works out what carving
// one hit after another would give. The statistics and the files left on disk must match that
// loop, whatever the threads had already read or written ahead.
TEST(HitCarver, ABadStretchFailsOnlyItsHitAndALostSourceEndsTheRunThere) {
    std::vector<std::unique_ptr<tagDeepScanHit>> hits;
    std::vector<uint8_t> image;
    std::string why;
    if (!ScanCarveImage(&hits, &image, &why))
        GTEST_SKIP() << why;
    const std::vector<const tagDeepScanHit*> list = ListOf(hits);
    // Where the faults begin: inside the hit a third of the way along the list.
    const size_t broken = hits.size() / 3;
    // The fault starts in the middle of the hit, so its beginning can still be read and a partial
    // file could have been started.
    const uint64_t from = static_cast<uint64_t>(hits[broken]->m_WindowBase + hits[broken]->m_Offset) +
                          static_cast<uint64_t>(hits[broken]->m_Size) / 2;
    // Tells only that the hit ends beyond the start of the fault. That is enough when the reads
    // fail to the end of the source; for a short stretch the loop below also asks that the hit
    // begins before m_To.
    const auto reaches = [from](const tagDeepScanHit& h) {
        return static_cast<uint64_t>(h.m_WindowBase + h.m_Offset + h.m_Size) > from;
    };
    struct tagCase {
        uint32_t m_Error;
        bool m_ToTheEnd; ///< the reads fail from there to the end, else over 512 bytes only
        // Whether the error is expected to end the run as a lost source. The table expects that of
        // 1006, 6 and 21, while 23 and 30 cost only the hits they touch, even when the reads fail
        // to the very end.
        bool m_Gone;
    } cases[] = {
        // A source answering "gone" for one stretch only leaves the later hits readable: files
        // the threads wrote for them ahead of the lost one must not stay.
        {23, false, false}, {30, true, false}, {1006, true, true}, {1006, false, true}, {6, false, true}, {21, false, true},
    };
    for (const tagCase& c : cases) {
        CFaultySource source(image);
        // Rounded down to a multiple of 512, the stretch still holds the chosen byte: 10000 gives
        // 9728 to 10240.
        source.m_From = from / 512 * 512;
        source.m_To = c.m_ToTheEnd ? UINT64_MAX : source.m_From + 512;
        source.m_Error = c.m_Error;
        CTempFolder folder;
        CHitCarver carver(&source, nullptr);
        carver.SetThreadCount(6);
        // Small chunks split the files over many reads, so the threads can be at work on later
        // hits when the failing read is met.
        carver.SetChunkSize(4096);
        const tagCarveStats stats = carver.CarveAll(list, folder.Path());
        const auto files = FilesUnder(folder.Path());
        // Carved one after another: a failed hit is dropped and the run goes on; a lost source
        // ends it at the first hit that reaches the lost part.
        size_t expectWritten = 0;
        size_t expectFailed = 0;
        size_t firstLost = hits.size();
        for (size_t i = 0; i < hits.size(); ++i) {
            const bool touched = c.m_ToTheEnd ? reaches(*hits[i])
                                              : reaches(*hits[i]) &&
                                                    static_cast<uint64_t>(hits[i]->m_WindowBase + hits[i]->m_Offset) < source.m_To;
            // The hit that meets the lost source counts as neither written nor failed, and nor
            // does anything after it. In the cases with m_Gone set, expectFailed therefore stays
            // 0.
            if (c.m_Gone && touched) {
                firstLost = i;
                break;
            }
            const std::string path = "Quelvar/" + std::string(hits[i]->m_Name);
            if (touched) {
                ++expectFailed;
                EXPECT_EQ(files.count(path), 0u) << c.m_Error << " " << path << " kept a partial file";
                continue;
            }
            ++expectWritten;
            const auto it = files.find(path);
            ASSERT_NE(it, files.end()) << c.m_Error << " " << path;
            EXPECT_TRUE(it->second == BytesOf(image, *hits[i])) << c.m_Error << " " << path;
        }
        EXPECT_EQ(stats.m_SourceGone, c.m_Gone) << c.m_Error;
        EXPECT_EQ(stats.m_Written, expectWritten) << c.m_Error;
        EXPECT_EQ(stats.m_Failed, expectFailed) << c.m_Error;
        // Counting the files catches what the look-ups by name above cannot: files of hits behind
        // the lost one, which the loop never reaches, and leftovers under other names.
        EXPECT_EQ(files.size(), expectWritten) << c.m_Error << ": a file of a hit after the lost source was kept";
        if (c.m_Gone)
            EXPECT_EQ(firstLost, broken) << "the image's hits are in the order of their starts";
        else
            EXPECT_GE(expectFailed, 1u);
    }
}

// Four hits with four different outcomes go through one run, and a file from an earlier recovery
// already holds the first hit's name. A failure or a skip in the middle must not keep the last hit
// from being written.
TEST(HitCarver, DropsAHitWhoseReadFailsAndKeepsEarlierRecoveries) {
    CTempFolder folder;
    const std::vector<uint8_t> bytes = NoiseBytes(100000, 3);
    const CString image = folder.Join(u"src.img");
    ASSERT_TRUE(WriteBytes(image, bytes));
    CRawFile source;
    ASSERT_EQ(source.Open(image), 0u);
    const CString out = folder.Join(u"out");
    const CString quelvar = JoinPath(out, u"Quelvar");
    ASSERT_EQ(CreateFolders(quelvar), 0u);
    ASSERT_TRUE(WriteBytes(JoinPath(quelvar, u"File0000001.jpg"), {1, 2, 3}));

    std::vector<std::unique_ptr<tagDeepScanHit>> hits;
    hits.push_back(MakeHit(1000, 50000, "File0000001.jpg", "jpg"));      // name taken: a free one
    // 90000 + 20000 is 110000, beyond the 100000 bytes of the source, so only half of the hit can
    // be read. The half is not kept: no file may remain under this name.
    hits.push_back(MakeHit(90000, 20000, "File0000002.png", "png"));     // runs past the end: short read
    hits.push_back(MakeHit(512, 0, "File0000003.gif", "gif"));           // empty: skipped
    hits.push_back(MakeHit(4096, 9000, "..\\..\\evil.exe", "e/x\\e"));   // hostile name and extension
    std::vector<const tagDeepScanHit*> list;
    for (const auto& h : hits)
        list.push_back(h.get());
    CHitCarver carver(&source, nullptr);
    carver.SetChunkSize(4096); // many chunks, the first one unaligned
    const tagCarveStats stats = carver.CarveAll(list, out);
    EXPECT_EQ(stats.m_Written, 2u);
    EXPECT_EQ(stats.m_Failed, 1u);
    EXPECT_EQ(stats.m_Skipped, 1u);
    // A read that comes back short at the end of the source fails its hit but does not count as a
    // lost source.
    EXPECT_FALSE(stats.m_SourceGone);

    EXPECT_EQ(ReadBytes(JoinPath(quelvar, u"File0000001.jpg")), (std::vector<uint8_t>{1, 2, 3}));
    EXPECT_TRUE(ReadBytes(JoinPath(quelvar, u"File0000001(1).jpg")) ==
                std::vector<uint8_t>(bytes.begin() + 1000, bytes.begin() + 51000));
    EXPECT_FALSE(FileExists(JoinPath(quelvar, u"File0000002.png")));
    // The path in the name is dropped rather than followed, and the separators are taken out of
    // the extension, so e/x\e becomes exe and the file is File.exe.
    EXPECT_TRUE(ReadBytes(JoinPath(quelvar, u"File.exe")) ==
                std::vector<uint8_t>(bytes.begin() + 4096, bytes.begin() + 13096));
    std::vector<tagFolderEntry> entries;
    ASSERT_EQ(ListFolder(out, u"*", &entries), 0u);
    EXPECT_EQ(entries.size(), 1u) << "nothing is written outside the Quelvar folder";
}

TEST(HitCarver, StartsANewFolderAfterEvery2500Files) {
    CTempFolder folder;
    const CString image = folder.Join(u"src.img");
    ASSERT_TRUE(WriteBytes(image, NoiseBytes(8192, 4)));
    CRawFile source;
    ASSERT_EQ(source.Open(image), 0u);
    std::vector<std::unique_ptr<tagDeepScanHit>> hits;
    std::vector<const tagDeepScanHit*> list;
    for (int i = 1; i <= 6000; ++i) {
        hits.push_back(MakeHit(0, 1, FormatHitName(i, "bin").c_str(), "bin"));
        // The pointer stays valid while hits grows, because the vector moves the owning pointers
        // and not the hits themselves.
        list.push_back(hits.back().get());
    }
    CHitCarver carver(&source, nullptr);
    const tagCarveStats stats = carver.CarveAll(list, folder.Path());
    EXPECT_EQ(stats.m_Written, 6000u);
    const CString first = folder.Join(u"Quelvar");
    // Checks both sides of each change of folder. Quelvar takes 1 to 2500, Quelvar.1 takes 2501 to
    // 5001 and Quelvar.1.2 goes on from 5002. A new folder adds its number to the whole previous
    // name, so the third is .1.2 and not .2.
    struct tagCase {
        CString m_Folder;
        int m_Number;
        bool m_There;
    } cases[] = {
        {first, 2500, true},           {first, 2501, false},          {first + u".1", 2501, true},
        {first + u".1", 5001, true},   {first + u".1", 5002, false},  {first + u".1.2", 5002, true},
        {first + u".1.2", 6000, true},
    };
    for (const tagCase& c : cases)
        EXPECT_EQ(FileExists(JoinPath(c.m_Folder, CString::FromLatin1(FormatHitName(c.m_Number, "bin")))), c.m_There)
            << c.m_Folder.ToUtf8() << " " << c.m_Number;
}

TEST(CarveNames, KeepsPlainNamesAndCleansTheRest) {
    struct tagCase {
        const char* m_Extension;
        const char* m_Expected;
    } extensions[] = {
        {"jpg", "jpg"}, {"", "bin"}, {"../../x", "x"}, {"a:b*c?d", "abcd"}, {"tar.gz", "targz"},
        {"abcdefghijklmnopqrstuvwxyz", "abcdefghijklmnopqrst"}, {"\xE4\xBD\xA0", "bin"},
    };
    for (const tagCase& c : extensions)
        EXPECT_EQ(SanitizeHitExtension(c.m_Extension), c.m_Expected) << c.m_Extension;
    EXPECT_EQ(FormatHitName(1, "jpg"), "File0000001.jpg");
    EXPECT_EQ(FormatShortHitName(12, "png"), "File00012.png");
    EXPECT_EQ(SanitizeHitFileName("File0000007.docx", "docx"), CString(u"File0000007.docx"));
    // From here on the names are not accepted as they are. Such a name is replaced whole by File
    // and the extension, not repaired piece by piece: a.b.c does not become abc.c.
    EXPECT_EQ(SanitizeHitFileName("..\\..\\Windows\\evil.dll", "dll"), CString(u"File.dll"));
    EXPECT_EQ(SanitizeHitFileName("CON", "txt"), CString(u"File.txt"));
    EXPECT_EQ(SanitizeHitFileName("a.b.c", "c"), CString(u"File.c"));
}

TEST(CarveNames, CarveFoldersChainUntilTheNameWouldNotFitThenStartAgain) {
    // "Quelvar.1.2...k" passes 255 characters at about the 86th folder, where every later file
    // would fail; from there the chain starts again beside the first folder.
    const CString destination = JoinPath(CString(u"out"), CString(u"carved"));
    CString folder = JoinPath(destination, u"Quelvar");
    CString old = folder;
    // 0 stands for no restart yet, which works because the series begins at 1.
    int restartedAt = 0;
    for (uint32_t series = 1; series <= 400; ++series) {
        // old grows without a limit and shows what the name would be if the chain never restarted.
        // The first series at which folder differs from it is the restart.
        old = FormatText(u"%s.%d", old, static_cast<int>(series));
        folder = NextCarveFolder(destination, folder, series);
        const int separator = folder.ReverseFind(PathSeparator());
        // Measures the last path component only, since the limit applies to one folder name and
        // not to the whole path.
        ASSERT_LE(folder.GetLength() - (separator + 1), 240) << series;
        EXPECT_EQ(folder.Left(destination.GetLength()), destination) << series;
        if (restartedAt == 0 && folder != old)
            restartedAt = static_cast<int>(series);
        if (restartedAt == static_cast<int>(series)) {
            EXPECT_EQ(folder, JoinPath(destination, FormatText(u"Quelvar.%d", static_cast<int>(series))));
        }
    }
    // The numbers up to 80 make a name of 7 + 9 * 2 + 71 * 3 = 238 characters. Adding .81 would
    // make 241, over the 240 allowed above, so the restart is due at 81 and not before.
    EXPECT_GT(restartedAt, 80) << "the folders the chain has always had keep their names";
    EXPECT_LT(restartedAt, 90);
}

TEST(HitCarver, SortsByExtensionWithItsOwnSeriesAndNeverOverwritesAnEarlierRun) {
    CTempFolder folder;
    const CString image = folder.Join(u"src.img");
    ASSERT_TRUE(WriteBytes(image, NoiseBytes(8192, 5)));
    CRawFile source;
    ASSERT_EQ(source.Open(image), 0u);
    // 2501 "jpg", one "htm" (it does not hold "jpg": a folder of its own), an "html" (it holds
    // "htm": it stays there), one "bin" and a "bin" that a plug-in spelt with a separator.
    std::vector<std::unique_ptr<tagDeepScanHit>> hits;
    for (int i = 1; i <= 2501; ++i)
        hits.push_back(MakeHit(i, 1, FormatHitName(i, "jpg").c_str(), "jpg"));
    hits.push_back(MakeHit(0, 1, "File0002502.htm", "htm"));
    hits.push_back(MakeHit(0, 1, "File0002503.html", "html"));
    hits.push_back(MakeHit(0, 1, "File0002504.bin", "bin"));
    hits.push_back(MakeHit(0, 1, "File0002505.bin", "..\\bin"));
    const std::vector<const tagDeepScanHit*> list = ListOf(hits);
    // The second run carves the same list into the same destination, so it finds the names of the
    // first one taken. It must still write the full count.
    for (int run = 0; run < 2; ++run) {
        CHitCarver carver(&source, nullptr);
        carver.SetPerExtension(true);
        // The threads' reports come one at a time: the hit shown only moves on, and every report is
        // about the hit shown last.
        std::vector<tagCarveProgress> reports;
        // The callback appends without a lock, so it relies on the carver never calling it from
        // two threads at once.
        carver.SetProgress([&](const tagCarveProgress& p) { reports.push_back(p); });
        EXPECT_EQ(carver.CarveAll(list, folder.Path()).m_Written, list.size());
        ASSERT_FALSE(reports.empty());
        EXPECT_TRUE(reports.front().m_Shown);
        EXPECT_EQ(reports.front().m_Index, 0u);
        // Report 0 was checked above to show hit 0, so the walk starts at report 1 with 0 as the
        // hit shown. A newly shown index must be greater than the last but need not be the next
        // one.
        size_t shown = 0;
        for (size_t i = 1; i < reports.size(); ++i) {
            const tagCarveProgress& p = reports[i];
            if (p.m_Shown) {
                EXPECT_GT(p.m_Index, shown) << "report " << i;
                shown = p.m_Index;
            } else {
                EXPECT_EQ(p.m_Index, shown) << "report " << i;
            }
            EXPECT_LE(p.m_Written, p.m_Size);
        }
    }
    const CString jpg = folder.Join(u"jpg");
    struct tagCase {
        CString m_Path;
        bool m_There;
    } cases[] = {
        {JoinPath(jpg, u"File0002500.jpg"), true},
        {JoinPath(jpg, u"File0002500(1).jpg"), true}, // the second run's, beside the first
        {JoinPath(jpg, u"File0002501.jpg"), false},
        {JoinPath(jpg + u".1", u"File0002501.jpg"), true},
        {JoinPath(jpg + u".1", u"File0002501(1).jpg"), true},
        {JoinPath(folder.Join(u"htm"), u"File0002502.htm"), true},
        {JoinPath(folder.Join(u"htm"), u"File0002503.html"), true},
        {JoinPath(folder.Join(u"bin"), u"File0002504.bin"), true},
        {folder.Join(u"File0002504.bin"), false}, // nothing loose in the destination
        {folder.Join(u"Quelvar"), false},
    };
    // The 2500 files of a folder are counted per run, not by what already lies there. The second
    // run's File0002500(1).jpg therefore goes into jpg although the first run filled it, and its
    // 2501st goes into jpg.1 again.
    for (const tagCase& c : cases)
        EXPECT_EQ(FileExists(c.m_Path), c.m_There) << c.m_Path.ToUtf8();
    std::vector<tagFolderEntry> entries;
    ASSERT_EQ(ListFolder(folder.Path(), u"*", &entries), 0u);
    // Listing the destination finds any extra folder that the cases above do not name, such as a
    // second one for the extension spelt with a separator.
    EXPECT_EQ(entries.size(), 5u) << "src.img, jpg, jpg.1, htm and one bin for both spellings";
}
