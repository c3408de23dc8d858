// The filter keys: every kind with both sentinels and both roles, the name key, root-folder keys,
// folder keys as prefixes, categories, and ApplyKeysToList over a list of rows.
#include "ui/results/ApplyKeys.h"
#include "ui/results/FileCategoryTable.h"
#include "ui/results/FilterKeys.h"

#include "UiTestTexts.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// Tests how filter keys decide which result rows are shown and which are ticked. The first tests
// put one file or hit against one key list; the later ones run ApplyKeysToList over CRowsForTest,
// a small row list that owns its records and remembers what it was told. A key list carries a role
// and a kind, and the role matters when the list is empty. State left by one ApplyKeysToList call
// is the start of the next, so the order of the calls within a test is part of the test. The last
// test covers the table that sorts extensions into categories.
std::unique_ptr<CFileItem> MakeFile(const char16_t* name, const char16_t* folder, const char16_t* time,
                                    uint64_t size = 100) {
    return std::make_unique<CFileItem>(name, folder, time, size, 0);
}

// A hit keeps its name and extension in fixed arrays of narrow characters, so the size of each
// array goes along with the text to be copied.
std::unique_ptr<tagDeepScanHit> MakeHit(const char* name, const char* ext, int64_t size = 10) {
    auto hit = std::make_unique<tagDeepScanHit>();
    SetHitText(hit->m_Name, sizeof hit->m_Name, name);
    SetHitText(hit->m_Extension, sizeof hit->m_Extension, ext);
    hit->m_Size = size;
    return hit;
}

// Takes the keys by value and moves them in, so that a test can write the list in braces at the
// call.
tagFilterKeys Keys(EKeyRole role, EFilterKind kind, std::vector<CString> keys) {
    tagFilterKeys k;
    k.m_Role = role;
    k.m_Kind = kind;
    k.m_Keys = std::move(keys);
    return k;
}

// The label that stands for the files lying directly in a drive's root. A key ends in this text,
// so the same label has to be passed to the functions that test the key.
const CString kRoot = u"根目录";

} // namespace

// A name without a dot gives the word "unknow", spelled like this, which works as a key of its own
// and falls into the last category. A name that ends in a dot has an extension, though an empty
// one, and gives an empty text instead.
TEST(FilterKeys, ExtensionIsLowerCaseWithoutDotOrUnknow) {
    EXPECT_EQ(GetFileExtension(u"Photo.JPG"), u"jpg");
    EXPECT_EQ(GetFileExtension(u"a.tar.gz"), u"gz");
    EXPECT_EQ(GetFileExtension(u"README"), u"unknow");
    EXPECT_EQ(GetFileExtension(u"trailing."), u"");
}

TEST(FilterKeys, EveryKindWithBothSentinelsAndBothRoles) {
    const auto file = MakeFile(u"report.doc", u"C:\\work\\", u"2015-06-20  10:30");
    const auto hit = MakeHit("File0000001.jpg", "jpg");
    for (EFilterKind kind : {EFilterKind::kType, EFilterKind::kFolder, EFilterKind::kDate, EFilterKind::kName}) {
        for (EKeyRole role : {EKeyRole::kVisibility, EKeyRole::kCheckMarks}) {
            // The number names the failing pair: the tens are the kind and the last digit is the
            // role.
            SCOPED_TRACE(static_cast<int>(kind) * 10 + static_cast<int>(role));
            // The check-all key lets the file through although the "x" beside it matches nothing.
            EXPECT_TRUE(FilePassesKeys(Keys(role, kind, {kCheckAllKey, u"x"}), file.get(), kRoot));
            // The uncheck-all key refuses the file although "doc" beside it is its extension, so a
            // sentinel outweighs the ordinary keys in its list.
            EXPECT_FALSE(FilePassesKeys(Keys(role, kind, {kUncheckAllKey, u"doc"}), file.get(), kRoot));
            EXPECT_TRUE(HitPassesKeys(Keys(role, kind, {kCheckAllKey}), hit.get()));
            EXPECT_FALSE(HitPassesKeys(Keys(role, kind, {kUncheckAllKey, u"jpg"}), hit.get()));
            // An empty list shows everything and checks nothing; no item passes nothing.
            const bool empty = role == EKeyRole::kVisibility;
            EXPECT_EQ(FilePassesKeys(Keys(role, kind, {}), file.get(), kRoot), empty);
            EXPECT_EQ(HitPassesKeys(Keys(role, kind, {}), hit.get()), empty);
            // The check-all key does not rescue a null item, so a row without a record can be
            // passed in and is simply refused.
            EXPECT_FALSE(FilePassesKeys(Keys(role, kind, {kCheckAllKey}), nullptr, kRoot));
            EXPECT_FALSE(HitPassesKeys(Keys(role, kind, {kCheckAllKey}), nullptr));
        }
    }
}

// One matching key in the list is enough, as "jpg" and "doc" together show. Types must match in
// full, folders from their start, and dates by the year or by the whole day.
TEST(FilterKeys, KeysOfEachKind) {
    CCachedTextsForTest texts;
    const auto file = MakeFile(u"Report.DOC", u"C:\\work\\2015\\", u"2015-06-20  10:30");
    struct Case {
        EFilterKind kind;
        std::vector<CString> keys;
        bool passes;
    } cases[] = {
        {EFilterKind::kType, {u"doc"}, true},
        {EFilterKind::kType, {u"jpg", u"doc"}, true},
        {EFilterKind::kType, {u"DOC"}, false},  // the extension is lower-cased, the key compared exactly
        {EFilterKind::kType, {u"do"}, false},
        {EFilterKind::kFolder, {u"C:\\work\\"}, true},
        {EFilterKind::kFolder, {u"c:\\work\\2015\\"}, true}, // the drive's case does not matter
        {EFilterKind::kFolder, {u"C:\\Work\\"}, false},      // folders below it are compared as they stand
        {EFilterKind::kFolder, {u"\\2015\\"}, false},        // a key is a prefix, not any part
        {EFilterKind::kFolder, {u"C:\\work\\2015\\x\\"}, false},
        {EFilterKind::kDate, {u"2015"}, true},
        {EFilterKind::kDate, {u"2015-06-20"}, true},
        {EFilterKind::kDate, {u"2015-06-21", u"2014"}, false},
        {EFilterKind::kName, {u"port"}, true},
        {EFilterKind::kName, {u"report"}, false}, // case-sensitive
        {EFilterKind::kName, {kNameFilterCheckKey}, false},
    };
    for (const Case& c : cases) {
        // The trace takes the first key, so each case needs at least one; empty lists have their
        // own checks in the test before.
        SCOPED_TRACE(c.keys.front().ToUtf8());
        EXPECT_EQ(FilePassesKeys(Keys(EKeyRole::kCheckMarks, c.kind, c.keys), file.get(), kRoot), c.passes);
    }
}

TEST(FilterKeys, HitsPassOnlyTypeAndNameKeys) {
    const auto hit = MakeHit("File0000007.png", "png");
    EXPECT_TRUE(HitPassesKeys(Keys(EKeyRole::kVisibility, EFilterKind::kType, {u"png"}), hit.get()));
    EXPECT_FALSE(HitPassesKeys(Keys(EKeyRole::kVisibility, EFilterKind::kType, {u"jpg"}), hit.get()));
    EXPECT_TRUE(HitPassesKeys(Keys(EKeyRole::kVisibility, EFilterKind::kName, {u"0007"}), hit.get()));
    // The hit's name begins with "File", yet a folder or date key with that text fails: such keys
    // are not tried on the name.
    EXPECT_FALSE(HitPassesKeys(Keys(EKeyRole::kVisibility, EFilterKind::kFolder, {u"File"}), hit.get()));
    EXPECT_FALSE(HitPassesKeys(Keys(EKeyRole::kVisibility, EFilterKind::kDate, {u"File"}), hit.get()));
}

TEST(FilterKeys, RootFilesKeyMatchesOnlyTheDrivesRoot) {
    const CString key = CString(u"C:\\") + kRoot;
    // A root-files key is the drive followed directly by the label, with no backslash at the end.
    // Keys of real folders do end in one, which is how a folder that happens to carry the label's
    // name is told apart.
    EXPECT_TRUE(IsRootFilesKey(key, kRoot));
    EXPECT_FALSE(IsRootFilesKey(CString(u"C:\\a\\") + kRoot, kRoot));
    EXPECT_FALSE(IsRootFilesKey(CString(u"C:\\") + kRoot + u"\\", kRoot)); // a real folder of that name
    EXPECT_TRUE(FolderMatchesKey(u"C:\\", key, kRoot));
    EXPECT_TRUE(FolderMatchesKey(u"c:\\", key, kRoot));
    // A folder key matches by prefix, but the root-files key must not, or ticking the files in the
    // root would take in all the folders of the drive.
    EXPECT_FALSE(FolderMatchesKey(u"C:\\a\\", key, kRoot));
    EXPECT_FALSE(FolderMatchesKey(u"D:\\", key, kRoot));
    // Lost partitions: paths begin with "\", and so do their keys.
    const CString lostRoot = CString(u"\\") + kRoot;
    EXPECT_TRUE(FolderMatchesKey(u"\\", lostRoot, kRoot));
    EXPECT_FALSE(FolderMatchesKey(u"\\a\\", lostRoot, kRoot));
}

TEST(FilterKeys, FolderKeyOfALostPartitionDoesNotMatchASameNamedFolderElsewhere) {
    // The key "\a\" once matched "\b\a\" too, so ticking one folder ticked its namesakes.
    EXPECT_TRUE(FolderMatchesKey(u"\\a\\", u"\\a\\", kRoot));
    // The prefix rule holds on a lost partition too, so "\a\" takes in the folders below it.
    EXPECT_TRUE(FolderMatchesKey(u"\\a\\c\\", u"\\a\\", kRoot));
    EXPECT_FALSE(FolderMatchesKey(u"\\b\\a\\", u"\\a\\", kRoot));
}

TEST(FilterKeys, EachKeyListIsTestedWithItsOwnKind) {
    // A type key list and a folder key list side by side: neither is read as the other's kind.
    const auto file = MakeFile(u"a.jpg", u"C:\\jpg\\", u"2015-06-20  10:30");
    // The role and the kind travel inside each key list, so two lists with different kinds can be
    // tested against one file without any shared setting.
    const tagFilterKeys checked = Keys(EKeyRole::kCheckMarks, EFilterKind::kType, {u"jpg"});
    const tagFilterKeys visible = Keys(EKeyRole::kVisibility, EFilterKind::kFolder, {u"C:\\png\\"});
    EXPECT_TRUE(FilePassesKeys(checked, file.get(), kRoot));
    EXPECT_FALSE(FilePassesKeys(visible, file.get(), kRoot));
}

namespace {

/// Rows over owned records, as the result list would hold them.
class CRowsForTest : public IResultRows {
public:
    // Both lists are indexed by the row number itself, so one object should hold either files or
    // hits. After a file and then a hit, the hit would be hits[0] while its flags sit in row 1.
    std::vector<std::unique_ptr<CFileItem>> files;
    std::vector<std::unique_ptr<tagDeepScanHit>> hits;
    // One entry for each row added, so their length is the row count. The box holds what
    // SetRowChecked was told and is separate from the mark in the file's record; comparing the two
    // shows which rows were touched and which merely kept an old mark.
    std::vector<bool> visible, box;

    void Add(std::unique_ptr<CFileItem> f) {
        files.push_back(std::move(f));
        visible.push_back(true);
        box.push_back(false);
    }
    void Add(std::unique_ptr<tagDeepScanHit> h) {
        hits.push_back(std::move(h));
        visible.push_back(true);
        box.push_back(false);
    }
    size_t GetRowCount() const override { return visible.size(); }
    // Returns null for a row past the files, so in a list of hits each row answers null here and
    // its record through GetRowHit.
    CFileItem* GetRowFile(size_t row) const override { return row < files.size() ? files[row].get() : nullptr; }
    tagDeepScanHit* GetRowHit(size_t row) const override { return row < hits.size() ? hits[row].get() : nullptr; }
    // The row is not checked against the size, so callers must stay below GetRowCount().
    bool IsRowVisible(size_t row) const override { return visible[row]; }
    void SetRowVisible(size_t row, bool v) override { visible[row] = v; }
    void SetRowChecked(size_t row, bool c) override { box[row] = c; }
    // Reads the marks from the file records and not from the boxes; hits are not included.
    std::vector<int> Checked() const {
        std::vector<int> out;
        for (const auto& f : files)
            out.push_back(static_cast<int>(f->m_Checked));
        return out;
    }
};

} // namespace

TEST(ApplyKeys, CategoryKeyChangesOnlyRowsOfThatCategory) {
    CCachedTextsForTest texts;
    CRowsForTest rows;
    rows.Add(MakeFile(u"a.jpg", u"C:\\", u"2015-06-20  10:30"));
    rows.Add(MakeFile(u"b.png", u"C:\\", u"2015-06-20  10:30"));
    rows.Add(MakeFile(u"c.doc", u"C:\\", u"2015-06-20  10:30"));
    // Only the record is marked and the row's box stays off, so a box that is still off afterwards
    // proves that the row was skipped.
    rows.files[2]->m_Checked = 1; // ticked on its own before
    tagApplyOptions options;
    options.m_Target = EApplyTarget::kCheckMarks;
    // The changed entry is the picture category, which limits the call to rows of that category
    // whatever the keys say.
    options.m_LastChanged = {true, g_LangTextCache.Picture, false};
    ApplyKeysToList(Keys(EKeyRole::kCheckMarks, EFilterKind::kType, {u"jpg", u"png"}), options, rows);
    EXPECT_EQ(rows.Checked(), (std::vector<int>{1, 1, 1}));
    EXPECT_EQ(rows.box, (std::vector<bool>{true, true, false})); // the document row was skipped

    // Unticking the category: nothing is checked in it, the document keeps its mark.
    ApplyKeysToList(Keys(EKeyRole::kCheckMarks, EFilterKind::kType, {kUncheckAllKey}), options, rows);
    // The uncheck-all key would clear each row if it were applied to the whole list. The changed
    // category holds it to the pictures, so the document keeps its 1.
    EXPECT_EQ(rows.Checked(), (std::vector<int>{0, 0, 1}));
}

TEST(ApplyKeys, RootSentinelChecksEveryRowAndEmptyKeysDoNothing) {
    CRowsForTest rows;
    rows.Add(MakeFile(u"a.jpg", u"C:\\x\\", u"2015-06-20  10:30"));
    rows.Add(MakeFile(u"b", u"C:\\y\\", u"2014-01-02  00:00"));
    tagApplyOptions options;
    options.m_Target = EApplyTarget::kCheckMarks;
    // With the root entry as the last change no row is skipped, so the two sentinels reach the
    // whole list for each of the three kinds.
    options.m_LastChanged.m_IsRoot = true;
    for (EFilterKind kind : {EFilterKind::kType, EFilterKind::kFolder, EFilterKind::kDate}) {
        ApplyKeysToList(Keys(EKeyRole::kCheckMarks, kind, {kCheckAllKey}), options, rows);
        EXPECT_EQ(rows.Checked(), (std::vector<int>{1, 1}));
        ApplyKeysToList(Keys(EKeyRole::kCheckMarks, kind, {kUncheckAllKey}), options, rows);
        EXPECT_EQ(rows.Checked(), (std::vector<int>{0, 0}));
    }
    // For check marks an empty key list returns 0 at once, unlike the uncheck-all key, which does
    // clear marks.
    EXPECT_EQ(ApplyKeysToList(Keys(EKeyRole::kCheckMarks, EFilterKind::kType, {}), options, rows), 0u);
}

TEST(ApplyKeys, FolderCheckTouchesOnlyTheTickedFolderAndItsRootFiles) {
    CCachedTextsForTest texts;
    CRowsForTest rows;
    rows.Add(MakeFile(u"1", u"C:\\a\\", u"t"));
    rows.Add(MakeFile(u"2", u"C:\\a\\b\\", u"t"));
    rows.Add(MakeFile(u"3", u"C:\\b\\a\\", u"t"));
    rows.Add(MakeFile(u"4", u"C:\\", u"t"));
    tagApplyOptions options;
    options.m_Target = EApplyTarget::kCheckMarks;
    // Needed for the second half of the test: without the label, the key "C:\" plus label could
    // not be recognised as the root's files.
    options.m_RootDirText = kRoot;
    // The ticked folder is "C:\a\", so rows 1 and 2 lie in or below it. "C:\b\a\" has the same
    // last part but another start, and "C:\" lies above it; both are left alone.
    options.m_LastChanged = {true, u"C:\\a\\", false};
    ApplyKeysToList(Keys(EKeyRole::kCheckMarks, EFilterKind::kFolder, {u"C:\\a\\b\\", u"C:\\a\\"}), options, rows);
    EXPECT_EQ(rows.Checked(), (std::vector<int>{1, 1, 0, 0}));
    EXPECT_EQ(rows.box, (std::vector<bool>{true, true, false, false}));
    options.m_LastChanged = {true, CString(u"C:\\") + kRoot, false};
    ApplyKeysToList(Keys(EKeyRole::kCheckMarks, EFilterKind::kFolder, {CString(u"C:\\") + kRoot}), options, rows);
    // The new key list no longer names "C:\a\", yet rows 1 and 2 stay ticked: only the root's
    // files were changed, so only row 4 was looked at.
    EXPECT_EQ(rows.Checked(), (std::vector<int>{1, 1, 0, 1}));
}

TEST(ApplyKeys, NameFilterShowsMatchesAndChecksOnlyVisibleRows) {
    CRowsForTest rows;
    rows.Add(MakeFile(u"mydoc.txt", u"C:\\", u"t"));
    rows.Add(MakeFile(u"photo.jpg", u"C:\\", u"t"));
    rows.Add(MakeFile(u"Doc.txt", u"C:\\", u"t"));
    tagApplyOptions options;
    // The options are at their defaults, which apply the keys to visibility. The match is
    // case-sensitive: "doc" is found in "mydoc.txt" but not in "Doc.txt".
    ApplyKeysToList(Keys(EKeyRole::kVisibility, EFilterKind::kName, {u"doc"}), options, rows);
    EXPECT_EQ(rows.visible, (std::vector<bool>{true, false, false}));
    options.m_Target = EApplyTarget::kCheckMarks;
    // The ticking key is not a text to look for. It gives this state to the rows that are visible,
    // so it depends on the call above having hidden the other two; in the opposite order all three
    // would still be visible.
    options.m_NameCheckState = true;
    ApplyKeysToList(Keys(EKeyRole::kCheckMarks, EFilterKind::kName, {kNameFilterCheckKey}), options, rows);
    EXPECT_EQ(rows.Checked(), (std::vector<int>{1, 0, 0}));
}

TEST(ApplyKeys, HitsFollowTypeAndNameKeysOnly) {
    CRowsForTest rows;
    rows.Add(MakeHit("File0000001.jpg", "jpg"));
    rows.Add(MakeHit("File0000002.png", "png"));
    tagApplyOptions options;
    // Tells ApplyKeysToList that the rows hold hits rather than files.
    options.m_DeepScan = true;
    ApplyKeysToList(Keys(EKeyRole::kVisibility, EFilterKind::kType, {u"png"}), options, rows);
    EXPECT_EQ(rows.visible, (std::vector<bool>{false, true}));
    ApplyKeysToList(Keys(EKeyRole::kVisibility, EFilterKind::kFolder, {u"C:\\"}), options, rows);
    EXPECT_EQ(rows.visible, (std::vector<bool>{false, false}));
    // Row 1 comes back although the folder key had just hidden both: each call works out
    // visibility afresh and does not narrow the result of the one before.
    ApplyKeysToList(Keys(EKeyRole::kVisibility, EFilterKind::kName, {u"0001"}), options, rows);
    EXPECT_EQ(rows.visible, (std::vector<bool>{true, false}));
    // A hit's name is Latin-1: a key of such characters finds it, case-sensitively, and a key
    // beyond Latin-1 finds nothing.
    rows.Add(MakeHit("Caf\xE9.doc", "doc"));
    // In the third case the first key has a character that no Latin-1 name can hold. It matches
    // nothing, but it does not stop the next key, "0002", from finding the second row.
    const struct {
        std::vector<CString> keys;
        std::vector<bool> visible;
    } cases[] = {
        {{u"f\u00E9."}, {false, false, true}},
        {{u"F\u00C9"}, {false, false, false}},
        {{u"\u4E2D", u"0002"}, {false, true, false}},
        {{u"\u4E2D"}, {false, false, false}},
    };
    // The message uses the first key, so no case may have an empty list.
    for (const auto& c : cases) {
        ApplyKeysToList(Keys(EKeyRole::kVisibility, EFilterKind::kName, c.keys), options, rows);
        EXPECT_EQ(rows.visible, c.visible) << c.keys[0].ToUtf8();
    }
}

TEST(FileCategories, ListsAndClassification) {
    CCachedTextsForTest texts;
    // The list sizes are fixed numbers, so adding an extension to a category or removing one means
    // changing its count here as well.
    EXPECT_EQ(g_FileCategories.GetList(kCategoryPicture).size(), 91u);
    EXPECT_EQ(g_FileCategories.GetList(kCategoryAudio).size(), 24u);
    EXPECT_EQ(g_FileCategories.GetList(kCategoryDocument).size(), 104u);
    EXPECT_EQ(g_FileCategories.GetList(kCategoryVideo).size(), 37u);
    EXPECT_EQ(g_FileCategories.GetList(kCategoryEmail).size(), 22u);
    // The look-up ignores case. Categories 1 to 5 are picture, audio, document, video and email;
    // an extension in none of the lists goes to 6, and so do "unknow" and an empty text.
    const std::pair<const char16_t*, int32_t> cases[] = {
        {u"JPG", 1}, {u"jpg", 1}, {u"webm", 1}, {u"eps", 1}, {u"ai", 1}, {u"ogv", 2}, {u"cda", 2},
        {u"fdb", 3}, {u"txt", 3}, {u"mxf", 4}, {u"mp4", 4}, {u"eml", 5}, {u"unknow", 6}, {u"", 6},
    };
    for (const auto& c : cases)
        EXPECT_EQ(g_FileCategories.GetCategory(c.first), c.second) << CString(c.first).ToUtf8();
    // A number outside the categories, below or above, is given the name of the "other" category
    // instead of failing.
    EXPECT_EQ(g_FileCategories.GetCategoryName(0), u"其他");
    EXPECT_EQ(g_FileCategories.GetCategoryName(7), u"其他");
    EXPECT_EQ(g_FileCategories.GetCategoryName(4), u"视频");
    EXPECT_EQ(g_FileCategories.GetCategoryNameOf(u"PNG"), u"图片");
    // The name of the "other" category counts as a category name too, while a plain extension does
    // not, so the two sorts of text can be told apart.
    EXPECT_TRUE(g_FileCategories.IsCategoryName(u"其他"));
    EXPECT_TRUE(g_FileCategories.IsCategoryName(u"邮件"));
    EXPECT_FALSE(g_FileCategories.IsCategoryName(u"jpg"));
}
