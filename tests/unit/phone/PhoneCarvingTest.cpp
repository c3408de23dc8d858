// Two phone databases among random bytes: the deep scan's SQLite format finds them, the carving
// writes them byte-identical, and the scanner reads their rows.
#include "PhoneDbFixtures.h"

#include "engine/deepscan/DeepScanImage.h"
#include "engine/EngineTexts.h"
#include "engine/scan/ScanHandOver.h"
#include "engine/deepscan/TypePluginRegistry.h"
#include "phone/PhoneCarving.h"
#include "phone/PhoneDatabaseScan.h"
#include "platform/FileOps.h"
#include "platform/System.h"
#include "support/TestSupport.h"

#include <random>

namespace {

// Plants real SQLite databases in an image of random bytes, finds them with the deep scan, carves
// them into files and reads the rows back. The stub below accepts every message the scan posts and
// drops it, so that only the hits gathered in its base class matter. The other tests skip the scan
// and build hits by hand, to pin how carving treats a hit's status, its position and files that
// already exist. Carved files are numbered from RecvFile000.db in the order of the hits.
class CKeepHits : public CScanHandOver {
public:
    EPostResult PostOwnerMessage(uint32_t, uintptr_t, intptr_t) override { return EPostResult::kPosted; }
    EPostResult PostScanProgress(std::unique_ptr<tagScanProgress>, intptr_t) override { return EPostResult::kPosted; }
    EPostResult SendScanProgress(std::unique_ptr<tagScanProgress>, intptr_t) override { return EPostResult::kPosted; }
};

// Grows the image when the bytes would reach past its end; a gap before them is filled with zeros.
void Place(std::vector<uint8_t>* image, size_t at, const std::vector<uint8_t>& bytes) {
    if (image->size() < at + bytes.size())
        image->resize(at + bytes.size());
    std::copy(bytes.begin(), bytes.end(), image->begin() + static_cast<std::ptrdiff_t>(at));
}

} // namespace

TEST(PhoneCarving, CarvesTwoDatabasesOutOfAnImageByteIdentical) {
    CTempFolder temp;
    const CString sms = temp.Join(u"mmssms.db");
    const CString contacts = temp.Join(u"contacts2.db");
    ASSERT_TRUE(MakeSmsDatabase(sms, {{"10086", 1700000000000, 1, "first"},
                                      {"10010", 1700000100000, 2, "second, deleted", true},
                                      {"95588", 1700000200000, 1, "third"}}));
    ASSERT_TRUE(MakeContactsDatabase(contacts, {{"Alice", "13800000001"}}, {{"13800000001", 1700000000000, 30, 1, "Alice"}}));
    const std::vector<uint8_t> a = ReadBytes(sms), b = ReadBytes(contacts);
    std::vector<uint8_t> image(3 * 1024 * 1024);
    // A fixed seed gives the same noise on every run, so a failure can be repeated.
    std::mt19937 random(21);
    for (uint8_t& byte : image)
        byte = static_cast<uint8_t>(random());
    // The first offset, 307712, is a multiple of 512 but not of 4096; the second is a multiple of
    // both. A scan that looked only at 4096-byte steps would miss the first database.
    const size_t atA = 300 * 1024 + 512, atB = 2 * 1024 * 1024 + 4096;
    Place(&image, atA, a);
    Place(&image, atB, b);
    const CString imagePath = temp.Join(u"userdata.img");
    ASSERT_TRUE(WriteBytes(imagePath, image));

    SetEngineLangTextSource([](const CString&) { return CString(); });
    CTypePluginRegistry registry(BuildPath(""));
    // Without plug-ins the scan knows no formats and would find nothing, so a wrong folder is
    // reported here and not as missing hits.
    ASSERT_GT(registry.GetCount(), 0u) << "the format plug-ins are missing in " << BuildPath("").ToUtf8();
    auto owner = std::make_shared<CKeepHits>();
    ASSERT_TRUE(RunDeepScanOnImage(imagePath, registry, {CString(u"FILE_TYPE_SQLITE")}, tagAdvScanSettings{}, owner));
    const auto hits = owner->TakeDeepScanHits();
    SetEngineLangTextSource(nullptr);
    ASSERT_EQ(hits.size(), 2u);
    // Holds plain pointers to hits that the vector above still owns, so that vector must stay
    // alive until the carving is done.
    std::vector<const tagDeepScanHit*> list;
    for (const auto& h : hits)
        list.push_back(h.get());
    CRawFile source;
    ASSERT_EQ(source.Open(imagePath), 0u);
    const CString folder = temp.Join(u"ADBshell");
    ASSERT_EQ(CreateFolders(folder), 0u);
    std::vector<int32_t> counters;
    const std::vector<CString> files =
        CarvePhoneDatabases(source, list, folder, nullptr, [&](int32_t, int32_t counter) { counters.push_back(counter); });
    ASSERT_EQ(files.size(), 2u);
    EXPECT_TRUE(files[0].EndsWith(CString(u"RecvFile000.db")));
    // Equality includes the length, so the scan must have found the exact end of the database
    // within the noise.
    EXPECT_EQ(ReadBytes(files[0]), a);
    EXPECT_EQ(ReadBytes(files[1]), b);
    // The callback reports a running count that starts at one, once for each file.
    EXPECT_EQ(counters, (std::vector<int32_t>{1, 2}));

    CTestScanHost host(kDatabaseSms);
    CSqliteRecordScanner scanner(&host);
    int32_t nameId = -1;
    ASSERT_EQ(ScanPhoneDatabaseFile(&host.m_Reader, &scanner, kDatabaseSms, files[0], &host.m_PhoneId, &nameId, false), 0);
    // The deleted message counts as well: three rows were made, one of them deleted.
    EXPECT_EQ(scanner.GetRows().Count(), 3u);
    // The deleted row comes first although it was made second, so rows do not keep the order in
    // which they were inserted.
    EXPECT_TRUE(scanner.GetRowAt(0)->m_Deleted);
    // The second file has no message table: the deep database scan skips it.
    EXPECT_EQ(host.m_Reader.GetRootPage(kDatabaseSms, files[1]), 0);
}

TEST(PhoneCarving, EndsAtAHitWithoutStatus) {
    CTempFolder temp;
    const CString imagePath = temp.Join(u"img");
    ASSERT_TRUE(WriteBytes(imagePath, std::vector<uint8_t>(64 * 1024, 7)));
    CRawFile source;
    ASSERT_EQ(source.Open(imagePath), 0u);
    tagDeepScanHit hits[3];
    for (tagDeepScanHit& h : hits) {
        h.m_Size = 4096;
        h.m_Status = 1;
    }
    // A status of 0 ends the whole run instead of skipping one hit. The third hit is valid, yet
    // only the first is written.
    hits[1].m_Status = 0;
    const std::vector<CString> files = CarvePhoneDatabases(source, {&hits[0], &hits[1], &hits[2]}, temp.Path(), nullptr, {});
    ASSERT_EQ(files.size(), 1u);
    EXPECT_TRUE(files[0].EndsWith(CString(u"RecvFile000.db")));
    EXPECT_FALSE(FileExists(temp.Join(u"RecvFile001.db")));
}

// A cancelled run leaves its files behind; the next run writes its own over them (a longer old
// file is cut to the new bytes), so no hit is lost to a name the program itself took before.
TEST(PhoneCarving, ReplacesTheFilesOfAnEarlierRun) {
    CTempFolder temp;
    std::vector<uint8_t> image(64 * 1024);
    // i * 7 alone would repeat every 256 bytes. Adding i / 256 makes each block differ, so data
    // read from a wrong offset shows up.
    for (size_t i = 0; i < image.size(); ++i)
        image[i] = static_cast<uint8_t>(i * 7 + i / 256);
    const CString imagePath = temp.Join(u"img");
    ASSERT_TRUE(WriteBytes(imagePath, image));
    CRawFile source;
    ASSERT_EQ(source.Open(imagePath), 0u);
    const CString folder = temp.Join(u"out");
    ASSERT_EQ(CreateFolders(folder), 0u);
    // One old file is longer than its new content (10000 against 4096 bytes) and the other shorter
    // (10 against 5000), so both cutting and growing are covered.
    ASSERT_TRUE(WriteBytes(folder + PathSeparator() + u"RecvFile000.db", std::vector<uint8_t>(10000, 0xEE)));
    ASSERT_TRUE(WriteBytes(folder + PathSeparator() + u"RecvFile001.db", std::vector<uint8_t>(10, 0xEE)));
    tagDeepScanHit hits[2];
    hits[0].m_Offset = 4096;
    hits[0].m_Size = 4096;
    // A hit's position is its window base plus its offset: 32768 + 100 = 32868, and 5000 bytes end
    // at 37868. The first hit leaves the base at its default and starts at 4096.
    hits[1].m_WindowBase = 32768;
    hits[1].m_Offset = 100;
    hits[1].m_Size = 5000;
    for (tagDeepScanHit& h : hits)
        h.m_Status = 1;
    const std::vector<CString> files = CarvePhoneDatabases(source, {&hits[0], &hits[1]}, folder, nullptr, {});
    ASSERT_EQ(files.size(), 2u);
    EXPECT_EQ(ReadBytes(files[0]), std::vector<uint8_t>(image.begin() + 4096, image.begin() + 8192));
    EXPECT_EQ(ReadBytes(files[1]), std::vector<uint8_t>(image.begin() + 32868, image.begin() + 37868));
    std::vector<tagFolderEntry> left;
    ASSERT_EQ(ListFolder(folder, u"*", &left), 0u);
    // Still two files, so the old ones were reused and no other names were added beside them.
    EXPECT_EQ(left.size(), 2u);
}
