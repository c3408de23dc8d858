// The recoverers on real images: files of every file system written back byte-exact, chunk and
// cluster edges, the stop flag, unique names, unreadable clusters and failed writes.
#include "EngineImageSupport.h"

#include "app/MessageKeys.h"
#include "app/WindowMessages.h"
#include "engine/RecoverMode.h"
#include "engine/ScanOwnerQueue.h"
#include "engine/recovery/RecoverFileExFAT.h"
#include "engine/recovery/RecoverFileFAT16.h"
#include "engine/recovery/RecoverFileFAT32.h"
#include "engine/recovery/RecoverFileFactory.h"
#include "engine/recovery/RecoverFileNTFS.h"
#include "fs/DirectoryWalker.h"
#include "fs/exfat/ExFATDirectorySource.h"
#include "fs/fat/FATDirectorySource.h"
#include "fs/ntfs/FileRecord.h"
#include "fs/ntfs/IndexEntry.h"
#include "fs/ntfs/NTFSConstants.h"
#include "fs/ntfs/NTFSVolume.h"
#include "app/FileNames.h"
#include "platform/FileOps.h"
#include "platform/Format.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <fstream>
#include <algorithm>
#include <functional>
#include <map>

#ifndef _WIN32
#include <csignal>
#include <sys/resource.h>
#include <unistd.h>
#endif

namespace {

// Every file entry of a FAT or exFAT volume as a found-file item, by "/"-separated path.
class CItemCollector : public IDirectoryVisitor {
public:
    // The percentage comes from a callback because the two volume types compute it through
    // differently named methods. The callbacks in ListFatItems capture the volume by reference, so
    // a collector must not walk after its volume is gone.
    explicit CItemCollector(std::function<int(const tagDirEntryInfo&)> percentOf) : m_PercentOf(std::move(percentOf)) {}
    // Returns true for skipped entries too, so a volume label or a directory is passed over
    // without being reported as a refusal. The folder text is joined directly to the name, so it
    // has to bring its own trailing separator for the key to match a manifest path such as
    // "dir/file.bin".
    bool OnEntry(const tagDirEntryInfo& entry, const CString& folder, bool) override {
        if (entry.isVolumeLabel || entry.isDirectory)
            return true;
        // The last argument, the reference, is 0 here: these items are located by first cluster
        // and the contiguous mark, while the NTFS items further down carry a record number
        // instead.
        auto item = std::make_unique<CFileItem>(entry.name, u"E:\\" + folder, u"", entry.size, 0);
        item->m_FirstCluster = entry.firstCluster;
        item->m_Contiguous = entry.contiguous ? 1 : 0;
        item->SetPercent(m_PercentOf(entry));
        CString path = folder + entry.name;
        path.Replace(u'\\', u'/');
        // Assignment through operator[] means that when two entries share one path, the later one
        // replaces the earlier and only one item is left to test.
        m_Items[path.ToUtf8()] = std::move(item);
        return true;
    }
    std::map<std::string, std::unique_ptr<CFileItem>> m_Items;

private:
    std::function<int(const tagDirEntryInfo&)> m_PercentOf;
};

// Opens its own volume on kTestDrive, so a CMappedDrive for the image must already exist when this
// is called. The volume is closed again on return; the items stay usable because they are owned by
// the returned map.
std::map<std::string, std::unique_ptr<CFileItem>> ListFatItems(const CString& fileSystem) {
    std::map<std::string, std::unique_ptr<CFileItem>> items;
    if (fileSystem == u"exFAT") {
        CExFATVolume volume(kTestDrive);
        CExFATDirectorySource source(volume);
        CItemCollector collect([&](const tagDirEntryInfo& e) {
            return volume.GetRecoverPercent(CByteSpan(e.raw.data(), e.raw.size()));
        });
        CDirectoryWalker(source).Walk(collect);
        // The move has to be written out: a member of a local object is not moved implicitly on
        // return, and a map of unique_ptr cannot be copied.
        return std::move(collect.m_Items);
    }
    // Declared before the source and the collector, which both refer to it, so that it is
    // destroyed after them. Any name other than exFAT and FAT32 ends in the CFATVolume branch; the
    // fat16.img case arrives here as "FAT".
    std::unique_ptr<CFATVolumeBase> volume;
    if (fileSystem == u"FAT32")
        volume = std::make_unique<CFAT32Volume>(kTestDrive);
    else
        volume = std::make_unique<CFATVolume>(kTestDrive);
    CFATDirectorySource source(*volume);
    CItemCollector collect([&](const tagDirEntryInfo& e) {
        return volume->RecoverPercentOf(CByteSpan(e.raw.data(), e.raw.size()));
    });
    CDirectoryWalker(source).Walk(collect);
    return std::move(collect.m_Items);
}

// Exact, case-sensitive match; the first hit wins. The pointer refers into the caller's vector and
// is valid only while that vector is alive and unchanged. Null means the path is not in the
// manifest.
const tagManifestEntry* Find(const std::vector<tagManifestEntry>& manifest, const std::string& path) {
    for (const auto& m : manifest)
        if (m.path == path)
            return &m;
    return nullptr;
}

// One image with the file system name under which it is mapped. The same name selects the volume
// class in ListFatItems and the recoverer in MakeRecoverFile, so all three must understand it.
struct tagFatCase {
    const char* image;
    const char16_t* fileSystem;
};

class RecoverFileFAT : public ::testing::TestWithParam<tagFatCase> {};

TEST_P(RecoverFileFAT, WritesListedFilesBackByteExact) {
    DRAVOLIN_REQUIRE_FIXTURE(image, GetParam().image);
    std::vector<tagManifestEntry> manifest;
    ASSERT_TRUE(ReadManifest(image, &manifest));
    CMappedDrive drive(image, GetParam().fileSystem);
    auto items = ListFatItems(GetParam().fileSystem);
    ASSERT_FALSE(items.empty());
    CTempFolder out;
    int kept = 0, deleted = 0;
    for (const auto& m : manifest) {
        // rfind with position 0 can match only at the start, so this is a prefix test: an extra of
        // "free" or "free" plus more text passes, "not free" does not. Deleted files without that
        // mark are skipped, as the test has no claim to make about their content.
        const bool isFree = m.deleted && m.extra.rfind("free", 0) == 0;
        if (m.deleted && !isFree)
            continue;
        auto it = items.find(m.path);
        // A deleted file may be absent from the listing, but a live one may not: for a live file
        // the expectation below fails, and the loop still goes on to the next file.
        if (it == items.end()) {
            EXPECT_TRUE(m.deleted) << m.path << " is not listed"; // deleted 8.3 names lost their first letter
            continue;
        }
        SCOPED_TRACE(m.path);
        const CFileItem& item = *it->second;
        std::unique_ptr<CRecoverFile> recoverer = MakeRecoverFile(GetParam().fileSystem, nullptr);
        ASSERT_TRUE(recoverer);
        // Each finished round raises exactly one of the two counters, so their sum gives a fresh
        // name every time: 0.out, 1.out, 2.out. The final true in the call below makes the target
        // the output file itself, not a folder to put it in.
        const CString target = out.Join(FormatText(u"%d.out", kept + deleted));
        ASSERT_EQ(recoverer->Recover(&drive.Volume(), nullptr, &item, kRecoverModeDeleted, target, nullptr, true),
                  ERecoverResult::kRecovered);
        EXPECT_EQ(Sha256Hex(ReadBytes(target)), m.sha256);
        // A preview limit of 0 asks for the whole file, which must hash like the recovered copy.
        // This checks the in-memory path against the same manifest value as the path through the
        // disk.
        std::vector<uint8_t> whole, head;
        ASSERT_TRUE(recoverer->Preview(&drive.Volume(), nullptr, &item, 0, kRecoverModeDeleted, &whole));
        EXPECT_EQ(Sha256Hex(whole), m.sha256);
        ASSERT_TRUE(recoverer->Preview(&drive.Volume(), nullptr, &item, 4096, kRecoverModeDeleted, &head));
        // A limit beyond the file's end is cut to its size: a 10-byte file gives 10 bytes, a
        // 5000-byte file gives 4096.
        EXPECT_EQ(head.size(), std::min<uint64_t>(4096, m.size));
        EXPECT_TRUE(std::equal(head.begin(), head.end(), whole.begin()));
        (m.deleted ? deleted : kept)++;
    }
    // The loop skips files on several conditions, so without these two checks an image or manifest
    // that matches nothing would let the test pass with no file compared.
    EXPECT_GT(kept, 0);
    EXPECT_GT(deleted, 0);
}

TEST_P(RecoverFileFAT, AChainThatDoesNotFitTheSizeLeavesNoFile) {
    DRAVOLIN_REQUIRE_FIXTURE(image, GetParam().image);
    CMappedDrive drive(image, GetParam().fileSystem);
    auto items = ListFatItems(GetParam().fileSystem);
    // A live, chained file told to be one cluster longer than its chain.
    const CFileItem* base = nullptr;
    // The map iterates in path order, so the choice is the same on every run: the first non-empty
    // item not marked contiguous. Contiguous items are ruled out because the test needs a file
    // that is read along its chain.
    for (const auto& [path, item] : items)
        if (item->m_Contiguous == 0 && item->GetSize() > 0 && !base)
            base = item.get();
    ASSERT_TRUE(base);
    // Same name and first cluster, but 65536 bytes more. With 512-byte clusters that asks for 128
    // clusters beyond the real size, which is what the chain cannot supply.
    CFileItem longer(base->GetName(), base->GetFolder(), u"", base->GetSize() + 65536, 0);
    longer.m_FirstCluster = base->m_FirstCluster;
    longer.m_Contiguous = 0;
    // Any value other than 0 keeps the chain in force; 0 is the special case tried at the end of
    // the test.
    longer.SetPercent(40);
    CTempFolder out;
    std::unique_ptr<CRecoverFile> recoverer = MakeRecoverFile(GetParam().fileSystem, nullptr);
    // With the last argument false the path is a folder and the output takes the item's name. The
    // folder starts empty, so listing it afterwards shows any leftover, whatever it is called.
    EXPECT_EQ(recoverer->Recover(&drive.Volume(), nullptr, &longer, kRecoverModeDeleted, out.Path(), nullptr, false),
              ERecoverResult::kFailed);
    std::vector<tagFolderEntry> left;
    ASSERT_EQ(ListFolder(out.Path(), u"*", &left), 0u);
    EXPECT_TRUE(left.empty());
    // With a percentage of 0 the run from the first cluster is copied whatever the chain says.
    longer.SetPercent(0);
    // Only failure is ruled out, not a particular kind of success: the copied run extends past the
    // file's real data, so the outcome need not be a plain kRecovered. For the same reason the
    // check below compares the size and no hash.
    EXPECT_NE(recoverer->Recover(&drive.Volume(), nullptr, &longer, kRecoverModeDeleted, out.Path(), nullptr, false),
              ERecoverResult::kFailed);
    ASSERT_EQ(ListFolder(out.Path(), u"*", &left), 0u);
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].size, longer.GetSize());
}

// A file of tens of thousands of clusters (fat32.img's clusters are 512 bytes) tells the owner at
// most one progress message per step of the bar, rising from empty to full, whether it is copied
// along its chain or as one run from its first cluster: a message per cluster would overflow a
// window's queue and lose the run's other messages.
TEST_P(RecoverFileFAT, ALargeFilePostsProgressOncePerStepOfTheBar) {
    DRAVOLIN_REQUIRE_FIXTURE(image, GetParam().image);
    std::vector<tagManifestEntry> manifest;
    ASSERT_TRUE(ReadManifest(image, &manifest));
    const tagManifestEntry* big = Find(manifest, "several MiB.bin");
    ASSERT_TRUE(big);
    CMappedDrive drive(image, GetParam().fileSystem);
    auto items = ListFatItems(GetParam().fileSystem);
    ASSERT_TRUE(items.count("several MiB.bin"));
    CFileItem& item = *items["several MiB.bin"];
    CTempFolder out;
    // 100 takes the path along the chain, 0 the single run from the first cluster. Both must give
    // the manifest's hash, so the fixture has to store this file in consecutive clusters; a
    // fragmented one would fail the second round.
    for (const int percent : {100, 0}) {
        SCOPED_TRACE(percent);
        item.SetPercent(percent);
        // A new queue for each round keeps the messages of the two copies apart, so that the first
        // and last values checked below belong to one run.
        CScanOwnerQueue owner;
        std::unique_ptr<CRecoverFile> recoverer = MakeRecoverFile(GetParam().fileSystem, &owner);
        const CString target = out.Join(FormatText(u"%d.out", percent));
        ASSERT_EQ(recoverer->Recover(&drive.Volume(), nullptr, &item, kRecoverModeDeleted, target, nullptr, true),
                  ERecoverResult::kRecovered);
        EXPECT_EQ(Sha256Hex(ReadBytes(target)), big->sha256);
        std::vector<uintptr_t> shown;
        for (const tagOwnerMessage& m : owner.TakeMessages()) {
            ASSERT_EQ(m.m_Message, static_cast<uint32_t>(WM_RECOVER_PROGRESS));
            shown.push_back(m.m_WParam);
        }
        ASSERT_GE(shown.size(), 2u);
        // The bar runs from 0 to 1000, which makes 1001 distinct values; more messages than that
        // would mean a value was sent twice.
        EXPECT_LE(shown.size(), 1001u);
        EXPECT_EQ(shown.front(), 0u);
        EXPECT_EQ(shown.back(), 1000u);
        // Looks for a neighbouring pair where the left value is greater than or equal to the right
        // one. Finding none proves a strict rise: 0, 5, 9 passes, while 0, 5, 5 fails for the
        // repeat.
        EXPECT_TRUE(std::adjacent_find(shown.begin(), shown.end(), std::greater_equal<uintptr_t>()) == shown.end());
    }
}

#ifndef _WIN32
// The recoverer keeps its volume open between calls; when the source then goes away (the image cut
// to nothing under it), the next file fails, leaves nothing, and the volume error is reported.
TEST_P(RecoverFileFAT, ASourceThatGoesAwayFailsTheFileAndIsReported) {
    DRAVOLIN_REQUIRE_FIXTURE(image, GetParam().image);
    CTempFolder work;
    const CString copy = work.Join(u"copy.img");
    // The test truncates its image, so it works on a private copy; the fixture is shared with the
    // other tests.
    ASSERT_TRUE(WriteBytes(copy, ReadBytes(image)));
    CMappedDrive drive(copy, GetParam().fileSystem);
    auto items = ListFatItems(GetParam().fileSystem);
    std::vector<const CFileItem*> files;
    // An empty file has no data whose reading could fail, so it would prove nothing here. Full
    // percentage is required so that the first recovery can be expected to succeed.
    for (const auto& [path, item] : items)
        if (item->GetSize() > 0 && item->GetPercent() == 100)
            files.push_back(item.get());
    ASSERT_GE(files.size(), 2u);
    CScanOwnerQueue owner;
    std::unique_ptr<CRecoverFile> recoverer = MakeRecoverFile(GetParam().fileSystem, &owner);
    // This first success matters: it makes the recoverer open the volume, so the second call meets
    // a source that was good and then vanished, not one that could never be opened.
    ASSERT_EQ(recoverer->Recover(&drive.Volume(), nullptr, files[0], kRecoverModeDeleted, work.Join(u"first.out"),
                                 nullptr, true),
              ERecoverResult::kRecovered);
    // Truncating by path changes the same file that is already open, so handles opened earlier see
    // it shrink to nothing. Messages of the first file are then dropped, leaving only those of the
    // failing one.
    ASSERT_EQ(truncate(copy.ToUtf8().c_str(), 0), 0);
    (void)owner.TakeMessages();
    // A folder of its own, because the work folder already holds copy.img and first.out and could
    // not be expected to list as empty.
    const CString out = work.Join(u"out");
    ASSERT_EQ(CreateFolders(out), 0u);
    EXPECT_EQ(recoverer->Recover(&drive.Volume(), nullptr, files[1], kRecoverModeDeleted, out, nullptr, false),
              ERecoverResult::kFailed);
    std::vector<tagFolderEntry> left;
    ASSERT_EQ(ListFolder(out, u"*", &left), 0u);
    EXPECT_TRUE(left.empty());
    const std::vector<tagOwnerMessageBox> boxes = owner.TakeMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].m_Key, DecodeMessageKey(g_MessageKeyTable.ErrorWhenRecover));
    // Progress messages may surround the stop message, so the whole queue is searched instead of
    // one position being checked.
    bool stopped = false;
    for (const tagOwnerMessage& m : owner.TakeMessages())
        stopped = stopped || (m.m_Message == WM_RECOVER_STOP && m.m_WParam == 1);
    EXPECT_TRUE(stopped);
}
#endif

INSTANTIATE_TEST_SUITE_P(Fixtures, RecoverFileFAT,
                         ::testing::Values(tagFatCase{"fat16.img", u"FAT"}, tagFatCase{"fat32.img", u"FAT32"},
                                           tagFatCase{"exfat.img", u"exFAT"}),
                         [](const ::testing::TestParamInfo<tagFatCase>& info) {
                             // GoogleTest does not accept a dot in a parameter name, so the
                             // extension is cut off: "fat16.img" becomes "fat16".
                             std::string name = info.param.image;
                             return name.substr(0, name.find('.'));
                         });

// The record number of a file of ntfs.img, through the directory indexes.
uint64_t RecordOf(CNTFSVolume& volume, const char16_t* folder, const char16_t* name) {
    CFileRecord record(&volume);
    // The mask is set before the attributes are parsed, since the lookups below work on the index
    // attributes.
    record.SetAttrMask(kMaskIndex);
    CIndexEntry entry;
    if (!record.ParseFileRecord(kRecordRoot) || !record.ParseAttrs() || !record.FindSubEntry(folder, &entry))
        return kNoReference;
    // The record and entry objects are used again for the second level. That works because the
    // folder's reference is read from the entry before FindSubEntry overwrites it with the file's;
    // the && chain fixes this order.
    if (!record.ParseFileRecord(entry.GetFileReference()) || !record.ParseAttrs() || !record.FindSubEntry(name, &entry))
        return kNoReference;
    return entry.GetFileReference();
}

class RecoverFileNTFSTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_Image = FixturePath("ntfs.img");
        // A skip, like a failed assertion, in SetUp keeps the test body from running, so the tests
        // can use m_Drive and the manifest without checking them.
        if (m_Image.IsEmpty())
            GTEST_SKIP() << "fixture ntfs.img is missing in " << FixtureFolder().ToUtf8();
        ASSERT_TRUE(ReadManifest(m_Image, &m_Manifest));
        m_Drive = std::make_unique<CMappedDrive>(m_Image, u"NTFS");
    }
    // Combines two sources: the record number comes from the image's own indexes, the size from
    // the manifest. Returns null if either lacks the file, so each caller checks the result before
    // using it.
    std::unique_ptr<CFileItem> Item(const char16_t* name) {
        CNTFSVolume volume(kTestDrive);
        const uint64_t ref = RecordOf(volume, u"sizes", name);
        const tagManifestEntry* m = Find(m_Manifest, "sizes/" + CString(name).ToUtf8());
        if (ref == kNoReference || !m)
            return nullptr;
        auto item = std::make_unique<CFileItem>(name, u"E:\\sizes\\", u"", m->size, ref);
        item->SetPercent(100);
        return item;
    }
    CString m_Image;
    std::vector<tagManifestEntry> m_Manifest;
    std::unique_ptr<CMappedDrive> m_Drive;
};

TEST_F(RecoverFileNTFSTest, CopiesAcrossChunkEdgesAndReportsProgress) {
    // The list runs from an empty file through sizes around a 4096-byte edge to a large one, so
    // that both a copy with no data and a copy of many chunks go through the same checks.
    for (const char16_t* name : {u"empty.bin", u"one.bin", u"s4095.bin", u"s4096.bin", u"s4097.bin", u"big.bin"}) {
        SCOPED_TRACE(CString(name).ToUtf8());
        auto item = Item(name);
        ASSERT_TRUE(item);
        auto progress = std::make_shared<CScanOwnerQueue>();
        CRecoverFileNTFS recoverer(progress.get());
        CTempFolder out;
        ASSERT_EQ(recoverer.Recover(&m_Drive->Volume(), nullptr, item.get(), kRecoverModeDeleted, out.Path(), nullptr,
                                    false),
                  ERecoverResult::kRecovered);
        const CString written = out.Join(name);
        EXPECT_EQ(Sha256Hex(ReadBytes(written)), Find(m_Manifest, "sizes/" + CString(name).ToUtf8())->sha256);
        EXPECT_TRUE(FileExists(written));
        // Empty first, then at most one report per 64 KiB chunk, rising, ending full.
        const auto messages = progress->TakeMessages();
        ASSERT_GE(messages.size(), 2u);
        // One report per started 64 KiB chunk plus the empty one at the beginning, and never fewer
        // than two allowed. A size of 200000 gives 265535 / 65536 = 4, plus 1 is 5; a size of 0
        // gives 1, which the maximum raises to 2, for the empty and the full report.
        EXPECT_LE(messages.size(), std::max<size_t>(2, (item->GetSize() + 65535) / 65536 + 1));
        EXPECT_EQ(messages.front().m_WParam, 0u);
        EXPECT_EQ(messages.back().m_WParam, 1000u);
        for (size_t i = 1; i < messages.size(); ++i)
            EXPECT_GT(messages[i].m_WParam, messages[i - 1].m_WParam);
    }
}

TEST_F(RecoverFileNTFSTest, GivesASecondFileOfTheSameNameACounter) {
    auto item = Item(u"s700.bin");
    ASSERT_TRUE(item);
    CRecoverFileNTFS recoverer(nullptr);
    CTempFolder out;
    // The same item goes twice into the same folder. The second copy must find the name taken and
    // put its counter before the extension, so that the file type is kept.
    for (int i = 0; i < 2; ++i)
        ASSERT_EQ(recoverer.Recover(&m_Drive->Volume(), nullptr, item.get(), kRecoverModeDeleted, out.Path(), nullptr,
                                    false),
                  ERecoverResult::kRecovered);
    EXPECT_TRUE(FileExists(out.Join(u"s700.bin")));
    EXPECT_TRUE(FileExists(out.Join(u"s700(1).bin")));
}

TEST_F(RecoverFileNTFSTest, KeepsAHostileNameInsideTheDestination) {
    auto found = Item(u"s700.bin");
    ASSERT_TRUE(found);
    // Only the name is replaced; size and record number come from the real file, so the recovery
    // itself can succeed and the name is the one thing under test.
    CFileItem item(u"..\\..\\escape.bin", found->GetFolder(), u"", found->GetSize(), found->GetReference());
    CRecoverFileNTFS recoverer(nullptr);
    CTempFolder out;
    ASSERT_EQ(recoverer.Recover(&m_Drive->Volume(), nullptr, &item, kRecoverModeDeleted, out.Path(), nullptr, false),
              ERecoverResult::kRecovered);
    std::vector<tagFolderEntry> left;
    ASSERT_EQ(ListFolder(out.Path(), u"*", &left), 0u);
    // Had the name been followed as a path, the file would lie above this folder and the listing
    // would be empty.
    ASSERT_EQ(left.size(), 1u);
    // Checked on every platform: outside Windows a backslash is an ordinary character in a file
    // name, so the file could lie in the right folder and still carry one. Find gives -1 when
    // there is none.
    EXPECT_EQ(left[0].name.Find(u'\\'), -1);
    EXPECT_EQ(item.GetName(), CString(u"..\\..\\escape.bin")); // the list keeps the name as found
}

TEST_F(RecoverFileNTFSTest, AStopDeletesThePartialOutput) {
    auto item = Item(u"big.bin");
    ASSERT_TRUE(item);
    // The stop flag turns on once the copy has begun: the first progress report sets it.
    class CStopper : public CScanOwnerQueue {
    public:
        // The report of 0 comes before any data, so only a value above it shows that output is
        // already under way. The message is still passed on to the base class, which keeps the
        // queue's normal behaviour.
        EPostResult PostOwnerMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) override {
            if (wParam > 0)
                flag.store(1);
            return CScanOwnerQueue::PostOwnerMessage(message, wParam, lParam);
        }
        // Recover gets a pointer to this flag, so the stopper serves as both the owner and the
        // source of the stop, and has to outlive the call.
        std::atomic<int> flag{0};
    };
    auto stopper = std::make_shared<CStopper>();
    CRecoverFileNTFS recoverer(stopper.get());
    CTempFolder out;
    // A stop has its own result, separate from kFailed, and as the last check shows it raises no
    // message box: the user asked for it.
    EXPECT_EQ(recoverer.Recover(&m_Drive->Volume(), nullptr, item.get(), kRecoverModeDeleted, out.Path(), &stopper->flag,
                                false),
              ERecoverResult::kStopped);
    EXPECT_FALSE(FileExists(out.Join(u"big.bin")));
    EXPECT_TRUE(stopper->TakeMessageBoxes().empty());
}

TEST_F(RecoverFileNTFSTest, FailsAFileWhoseClustersLiePastTheEndOfACutImage) {
    auto item = Item(u"big.bin");
    ASSERT_TRUE(item);
    // The reference bytes are read from the uncut image. The lambda uses EXPECT because ASSERT
    // returns without a value and does not compile in a function that returns one.
    const std::vector<uint8_t> original = [&] {
        CRecoverFileNTFS r(nullptr);
        std::vector<uint8_t> bytes;
        EXPECT_TRUE(r.Preview(&m_Drive->Volume(), nullptr, item.get(), 0, kRecoverModeDeleted, &bytes));
        return bytes;
    }();
    ASSERT_EQ(original.size(), item->GetSize());
    // A copy of the image cut 8 KiB after where the file's first cluster lies.
    std::vector<uint8_t> image = ReadBytes(m_Image);
    size_t at = 0;
    // Finds the file's first 4096 bytes by content, trying only offsets that are multiples of
    // 4096, which relies on the image placing its clusters on such offsets. With no match the loop
    // runs to the end and the assertion below fails.
    for (; at + 4096 <= image.size(); at += 4096)
        if (std::memcmp(image.data() + at, original.data(), 4096) == 0)
            break;
    ASSERT_LT(at + 4096, image.size());
    // Keeps the matching block and the one after it. For a match at 40960 the copy ends at 49152,
    // so the recoverer can read the start of the file before it meets the missing part.
    image.resize(at + 8192);
    CTempFolder work;
    const CString cut = work.Join(u"cut.img");
    ASSERT_TRUE(WriteBytes(cut, image));
    CMappedDrive drive(cut, u"NTFS");
    // A read that comes back short fails the file: nothing is left with holes in it, and the box
    // says the data could not be read.
    CScanOwnerQueue owner;
    CRecoverFileNTFS recoverer(&owner);
    EXPECT_EQ(recoverer.Recover(&drive.Volume(), nullptr, item.get(), kRecoverModeDeleted, work.Join(u"big.out"), nullptr,
                                true),
              ERecoverResult::kFailed);
    EXPECT_FALSE(FileExists(work.Join(u"big.out")));
    // Zero here tells a source that could not be read from a destination that could not be
    // written; the failed write test below expects the opposite.
    EXPECT_EQ(recoverer.GetOutputError(), 0u);
    const std::vector<tagOwnerMessageBox> boxes = owner.TakeMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].m_Key, DecodeMessageKey(g_MessageKeyTable.ReadDataErr));
}

#ifndef _WIN32
TEST_F(RecoverFileNTFSTest, AFailedWriteDeletesTheOutputAndFails) {
    auto item = Item(u"big.bin");
    ASSERT_TRUE(item);
    CTempFolder out;
    // The file-size limit makes every write past 100 KB fail, as a full destination does.
    struct rlimit old {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    // Exceeding the limit raises SIGXFSZ, whose default action ends the process. Ignored, it lets
    // the write return an error instead, so this must come before the limit is set.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old;
    // Only the soft limit is lowered. The hard limit stays as it was, since a process without
    // privileges could not raise it again afterwards.
    small.rlim_cur = 100000;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    auto progress = std::make_shared<CScanOwnerQueue>();
    CRecoverFileNTFS recoverer(progress.get());
    // The result is stored, not asserted at once: an assertion that returned early would leave the
    // small limit in force for every later test in this process.
    const ERecoverResult result = recoverer.Recover(&m_Drive->Volume(), nullptr, item.get(), kRecoverModeDeleted,
                                                    out.Join(u"big.bin"), nullptr, true);
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_EQ(result, ERecoverResult::kFailed);
    EXPECT_NE(recoverer.GetOutputError(), 0u);
    EXPECT_FALSE(FileExists(out.Join(u"big.bin")));
    EXPECT_EQ(progress->TakeMessageBoxes().size(), 1u);
}
#endif

#ifndef _WIN32
TEST_F(RecoverFileNTFSTest, LinksInTheDestinationAreNeverFollowed) {
    auto item = Item(u"s700.bin");
    ASSERT_TRUE(item);
    CTempFolder out, outside;
    const std::string escaped = outside.Join(u"escaped.bin").ToUtf8();
    const std::string kept = outside.Join(u"kept.bin").ToUtf8();
    ASSERT_TRUE(WriteBytes(outside.Join(u"kept.bin"), {'k', 'e', 'e', 'p'}));
    // A dangling link of the file's name: the file gets the next free name, nothing is made outside.
    ASSERT_EQ(::symlink(escaped.c_str(), out.Join(u"s700.bin").ToUtf8().c_str()), 0);
    // A link to a file outside, chosen as the one output file: the link goes, its target stays.
    ASSERT_EQ(::symlink(kept.c_str(), out.Join(u"chosen.bin").ToUtf8().c_str()), 0);
    CRecoverFileNTFS recoverer(nullptr);
    // The link's target does not exist, so an existence check that follows links would call the
    // name free and writing would create escaped.bin outside. The name must count as taken, which
    // leads to s700(1).bin.
    ASSERT_EQ(recoverer.Recover(&m_Drive->Volume(), nullptr, item.get(), kRecoverModeDeleted, out.Path(), nullptr,
                                false),
              ERecoverResult::kRecovered);
    ASSERT_EQ(recoverer.Recover(&m_Drive->Volume(), nullptr, item.get(), kRecoverModeDeleted, out.Join(u"chosen.bin"),
                                nullptr, true),
              ERecoverResult::kRecovered);
    const std::string sha = Find(m_Manifest, "sizes/s700.bin")->sha256;
    EXPECT_EQ(Sha256Hex(ReadBytes(out.Join(u"s700(1).bin"))), sha);
    EXPECT_EQ(Sha256Hex(ReadBytes(out.Join(u"chosen.bin"))), sha);
    EXPECT_FALSE(FileExists(outside.Join(u"escaped.bin")));
    EXPECT_EQ(ReadBytes(outside.Join(u"kept.bin")), (std::vector<uint8_t>{'k', 'e', 'e', 'p'}));
    // readlink does not write a terminating zero. The cleared buffer and the length of one less
    // than its size make sure the comparison below ends properly.
    char target[512] = {};
    ASSERT_GT(::readlink(out.Join(u"s700.bin").ToUtf8().c_str(), target, sizeof target - 1), 0);
    // The link is unchanged and still points to its old target: in folder mode an occupied name is
    // left alone, whereas the chosen file's link was replaced.
    EXPECT_EQ(escaped, target);
    EXPECT_EQ(recoverer.GetOutputError(), 0u);
}
#endif

#ifndef _WIN32
// The race of a destination that changes under a run, played out in order: the former folders are
// made, then a folder of them is swapped for a link to a folder outside that holds the same
// names, then the file is written. It goes into the folder that was made, wherever that is now;
// nothing is created outside the destination, and folders made after the swap pass the link over.
TEST_F(RecoverFileNTFSTest, AFolderSwappedForALinkAfterItWasMadeIsNeverFollowed) {
    auto item = Item(u"s700.bin");
    ASSERT_TRUE(item);
    CTempFolder out, outside;
    // The outside folder gets a B of its own so that the path A/B still resolves after the swap.
    // Without it, writing through the link would simply fail and the test would not notice that
    // the link was followed.
    ASSERT_EQ(CreateFolders(outside.Join(u"B")), 0u);
    COutputFolder folder;
    ASSERT_EQ(MakeOutputFolder(out.Path(), {u"A", u"B"}, &folder), 0u);
    ASSERT_EQ(::rename(out.Join(u"A").ToUtf8().c_str(), out.Join(u"moved").ToUtf8().c_str()), 0);
    ASSERT_EQ(::symlink(outside.Path().ToUtf8().c_str(), out.Join(u"A").ToUtf8().c_str()), 0);
    CRecoverFileNTFS recoverer(nullptr);
    // Takes the COutputFolder made before the swap instead of a path. Looking up the path again at
    // this point would lead through the link.
    ASSERT_EQ(recoverer.RecoverInto(&m_Drive->Volume(), nullptr, item.get(), kRecoverModeDeleted, folder, nullptr),
              ERecoverResult::kRecovered);
    const std::string sha = Find(m_Manifest, "sizes/s700.bin")->sha256;
    // The rename moved the directory itself, so the B that was made earlier is now found under
    // "moved".
    EXPECT_EQ(Sha256Hex(ReadBytes(out.Join(u"moved/B/s700.bin"))), sha);
    std::vector<tagFolderEntry> entries;
    ASSERT_EQ(ListFolder(outside.Join(u"B"), u"*", &entries), 0u);
    EXPECT_TRUE(entries.empty()) << "a file was created through the link";
    // Made again now, the link's name is passed over as a file's is.
    COutputFolder again;
    ASSERT_EQ(MakeOutputFolder(out.Path(), {u"A", u"B"}, &again), 0u);
    // The counter goes to the level that is blocked: A is taken by the link, so A(1) is made, and
    // B inside it is free and keeps its plain name.
    EXPECT_EQ(again.GetPath(), out.Join(u"A(1)/B"));
    ASSERT_EQ(ListFolder(outside.Path(), u"*", &entries), 0u);
    EXPECT_EQ(entries.size(), 1u); // B alone
}
#endif

TEST_F(RecoverFileNTFSTest, AVolumeThatIsNotNTFSIsReportedAndStopsTheRecovery) {
    DRAVOLIN_REQUIRE_FIXTURE(fat, "fat32.img");
    auto item = Item(u"s700.bin");
    ASSERT_TRUE(item);
    // A FAT32 image mapped under the NTFS name. The item comes from the real NTFS image, so the
    // volume is the only thing wrong in this call.
    CMappedDrive drive(fat, u"NTFS");
    auto progress = std::make_shared<CScanOwnerQueue>();
    CRecoverFileNTFS recoverer(progress.get());
    CTempFolder out;
    EXPECT_EQ(recoverer.Recover(&drive.Volume(), nullptr, item.get(), kRecoverModeDeleted, out.Path(), nullptr, false),
              ERecoverResult::kFailed);
    const auto boxes = progress->TakeMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].m_Key, CString(u"ErrorWhenRecover"));
    const auto messages = progress->TakeMessages();
    // The stop message is the only one: the volume is refused before the copy starts, so not even
    // the empty progress report is sent.
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].m_Message, WM_RECOVER_STOP);
    std::vector<tagFolderEntry> left;
    ASSERT_EQ(ListFolder(out.Path(), u"*", &left), 0u);
    EXPECT_TRUE(left.empty());
}

} // namespace
