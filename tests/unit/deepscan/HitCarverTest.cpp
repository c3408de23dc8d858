// Carving hits: exact bytes, failed reads dropped without stopping the run, free names, folders.
#include "DeepScanSupport.h"

#include "app/AppGlobals.h"

#include "engine/CarveNames.h"
#include "engine/HitCarver.h"
#include "platform/FileOps.h"
#include "platform/RawFile.h"

#include <cstring>

namespace {

std::unique_ptr<tagDeepScanHit> MakeHit(int64_t start, int64_t size, const char* name, const char* ext) {
    auto hit = std::make_unique<tagDeepScanHit>();
    hit->m_WindowBase = start / 4096 * 4096;
    hit->m_Offset = start % 4096;
    hit->m_Size = size;
    hit->m_Status = 1;
    std::strncpy(hit->m_Name, name, sizeof(hit->m_Name) - 1);
    std::strncpy(hit->m_Extension, ext, sizeof(hit->m_Extension) - 1);
    return hit;
}

} // namespace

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
    EXPECT_FALSE(stats.m_SourceGone);

    EXPECT_EQ(ReadBytes(JoinPath(quelvar, u"File0000001.jpg")), (std::vector<uint8_t>{1, 2, 3}));
    EXPECT_TRUE(ReadBytes(JoinPath(quelvar, u"File0000001(1).jpg")) ==
                std::vector<uint8_t>(bytes.begin() + 1000, bytes.begin() + 51000));
    EXPECT_FALSE(FileExists(JoinPath(quelvar, u"File0000002.png")));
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
        list.push_back(hits.back().get());
    }
    CHitCarver carver(&source, nullptr);
    const tagCarveStats stats = carver.CarveAll(list, folder.Path());
    EXPECT_EQ(stats.m_Written, 6000u);
    const CString first = folder.Join(u"Quelvar");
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
    EXPECT_EQ(SanitizeHitFileName("..\\..\\Windows\\evil.dll", "dll"), CString(u"File.dll"));
    EXPECT_EQ(SanitizeHitFileName("CON", "txt"), CString(u"File.txt"));
    EXPECT_EQ(SanitizeHitFileName("a.b.c", "c"), CString(u"File.c"));
}
