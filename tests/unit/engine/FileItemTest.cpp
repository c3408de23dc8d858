// The found-file item keeps its invariants, and its stored record has one exact byte layout on every build.
#include "engine/FileItem.h"

#include "app/LangTextCache.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Checks the values a found-file item derives from its inputs, and the bytes its record is stored
// as. An item is saved to a record, encoded into a fixed-size buffer, decoded and rebuilt; the
// tests look at the bytes in between through ViewField and the two loaders. The three texts start
// at 0, 520 and 1040, and the numbers follow from 1560. Some tests set the shared "unknown
// percent" text and empty it again at their end, so that later tests don't see it.
uint64_t LoadU64At(const std::vector<uint8_t>& b, size_t off) {
    return CByteSpan::LoadU64(b.data() + off);
}
uint32_t LoadU32At(const std::vector<uint8_t>& b, size_t off) {
    return CByteSpan::LoadU32(b.data() + off);
}

// The units of a text field up to its terminator, and whether everything after it is zero.
struct tagFieldView {
    std::u16string text;
    bool terminated = false;
    bool zeroTail = true;
};

// Stops at the first zero unit, then checks that the bytes from there to the end of the field are
// zero. Without a terminator the second loop has nothing to visit and zeroTail stays true, so
// callers have to check terminated as well.
tagFieldView ViewField(const std::vector<uint8_t>& b, size_t off) {
    tagFieldView v;
    size_t i = 0;
    for (; i < kFileItemTextUnits; ++i) {
        // The low byte comes first: the bytes 0x70 0x65 give the unit 0x6570.
        const char16_t unit = static_cast<char16_t>(b[off + 2 * i] | (b[off + 2 * i + 1] << 8));
        if (unit == 0) {
            v.terminated = true;
            break;
        }
        v.text.push_back(unit);
    }
    for (size_t k = off + 2 * i; k < off + 2 * kFileItemTextUnits; ++k)
        v.zeroTail = v.zeroTail && b[k] == 0;
    return v;
}

std::vector<uint8_t> Encode(const tagFileItemRecord& r) {
    std::vector<uint8_t> out(kFileItemRecordSize, 0xCC); // stale bytes that must not survive
    EXPECT_TRUE(EncodeFileItemRecord(r, out.data(), out.size()));
    return out;
}

} // namespace

TEST(FileItem, ConstructorTrustsTheSizeOnlyForPlausibleReferences) {
    struct {
        uint64_t reference;
        uint64_t expectedSize;
    } const cases[] = {{0, 5000}, {0x1400000000ull, 5000}, {0x1400000001ull, 0}, {~0ull, 0}};
    // The limit is inclusive: reference 0x1400000000 keeps the size 5000, and one more turns it
    // into 0. The size text follows the size that was kept, so 5000 / 1024 shows as 4.88KB and a
    // dropped size as "0" with the byte text.
    for (const auto& c : cases) {
        const CFileItem item(u"a.txt", u"D:\\", u"2014-05-06  07:08", 5000, c.reference);
        EXPECT_EQ(c.expectedSize, item.GetSize()) << c.reference;
        EXPECT_EQ(c.expectedSize ? CString(u"4.88KB") : CString(u"0") + g_LangTextCache.Byte,
                  item.GetSizeText());
        // The reference itself is kept unchanged even when it is too large for the size to be
        // believed.
        EXPECT_EQ(c.reference, item.GetReference());
        EXPECT_EQ(0, item.GetPercent());
        EXPECT_TRUE(item.GetPercentText().IsEmpty());
        EXPECT_EQ(0u, item.m_FirstCluster);
        EXPECT_EQ(1u, item.m_Contiguous);
        EXPECT_EQ(0u, item.m_Checked);
    }
}

TEST(FileItem, PercentTextFollowsThePercent) {
    g_LangTextCache.UnknowPer = u"未知";
    CFileItem item(u"a.txt", u"D:\\", u"", 1, 7);
    struct {
        int32_t percent;
        // Only -1 stands for "unknown" and takes the language text; another negative value such as
        // -7 is printed as a number.
        const char16_t* text;
    } const cases[] = {{-1, u"未知"}, {0, u"0%"}, {57, u"57%"}, {100, u"100%"}, {-7, u"-7%"}};
    for (const auto& c : cases) {
        item.SetPercent(c.percent);
        EXPECT_EQ(c.percent, item.GetPercent());
        EXPECT_EQ(CString(c.text), item.GetPercentText());
    }
    g_LangTextCache.UnknowPer.Empty();
}

TEST(FileItem, ReplacedFolderKeepsTheFormerOneAsThePath) {
    CFileItem item(u"a.jpg", u"E:\\LostDir3\\", u"", 1, 0);
    // The new folder is what GetFolder returns, while GetPath, and with it the saved record, keeps
    // the folder the item was created with.
    item.ReplaceFolder(u"E:\\Photos\\2014\\");
    EXPECT_EQ(CString(u"E:\\Photos\\2014\\"), item.GetFolder());
    EXPECT_EQ(CString(u"E:\\LostDir3\\"), item.GetPath());
    EXPECT_EQ(u'E', item.GetDriveLetter());
    tagFileItemRecord record;
    ASSERT_EQ(1, item.Save(&record));
    EXPECT_EQ(CString(u"E:\\LostDir3\\"), record.m_Path);
    EXPECT_EQ(0, item.Save(nullptr));

    // With an empty folder at creation there is no former one to keep, so the new folder also
    // serves as the path and supplies the drive letter.
    CFileItem bare(u"b.jpg", u"", u"", 1, 0);
    bare.ReplaceFolder(u"F:\\New\\");
    EXPECT_EQ(CString(u"F:\\New\\"), bare.GetPath());
    EXPECT_TRUE(bare.GetFormerFolder().IsEmpty());
    EXPECT_EQ(u'F', bare.GetDriveLetter());
}

TEST(FileItemRecord, EncodesTextsAsUtf16LeAndNumbersAtTheirOffsets) {
    // Latin-1, CJK and a surrogate pair, so the bytes show the units as they stand.
    CFileItem item(u"R\u00e9sum\u00e9 \u6570\U0001F600.txt", u"E:\\LostDir3\\", u"2014-05-06  07:08",
                   0x0102030405060708ull, 0x1122334455ull);
    // Done before Save, so that the record shows which of the two folders is stored: the path
    // field must hold LostDir3, not Photos.
    item.ReplaceFolder(u"E:\\Photos\\");
    item.SetPercent(-1);
    item.m_FirstCluster = 0xA1B2C3D4u;
    item.m_Contiguous = 0;
    item.m_Checked = 1;
    tagFileItemRecord record;
    ASSERT_EQ(1, item.Save(&record));
    const std::vector<uint8_t> b = Encode(record);

    // U+1F600 lies outside the 16-bit range and is stored as the pair D83D DE00, so its bytes are
    // 3D D8 00 DE. The accented letter takes E9 00.
    const uint8_t nameHead[] = {'R', 0,   0xE9, 0,    's',  0,    'u',  0,    'm',  0,   0xE9,
                                0,   ' ', 0,    0x70, 0x65, 0x3D, 0xD8, 0x00, 0xDE, '.', 0};
    EXPECT_EQ(std::vector<uint8_t>(nameHead, nameHead + sizeof(nameHead)),
              std::vector<uint8_t>(b.begin(), b.begin() + sizeof(nameHead)));
    const struct {
        size_t offset;
        const char16_t* text;
    } fields[] = {{0, u"R\u00e9sum\u00e9 \u6570\U0001F600.txt"},
                  {520, u"E:\\LostDir3\\"},
                  {1040, u"2014-05-06  07:08"}};
    for (const auto& f : fields) {
        const tagFieldView v = ViewField(b, f.offset);
        EXPECT_TRUE(v.terminated) << f.offset;
        EXPECT_TRUE(v.zeroTail) << f.offset;
        EXPECT_EQ(std::u16string(f.text), v.text) << f.offset;
    }
    EXPECT_EQ(0x0102030405060708ull, LoadU64At(b, 1560));
    // Reads the first byte directly, which proves the low-byte-first order without relying on the
    // loader.
    EXPECT_EQ(0x08, b[1560]);
    EXPECT_EQ(0x1122334455ull, LoadU64At(b, 1568));
    EXPECT_EQ(0xA1B2C3D4u, LoadU32At(b, 1576));
    EXPECT_EQ(0u, LoadU32At(b, 1580));
    // The percent -1 is stored as a signed 32-bit value, hence all bits set.
    EXPECT_EQ(0xFFFFFFFFu, LoadU32At(b, 1584));
    // The whole record, as a separate layout of the same fields in Python gives it
    // (struct.pack('<QQIIi') after three zero-padded UTF-16LE fields); the Windows build runs this
    // test under Wine, so both builds write these bytes.
    EXPECT_EQ("5f9eb83e1e7a13694c431424365e7f234f3179ad70a32aaf4c116233c69f9be0", Sha256Hex(b));
}

TEST(FileItemRecord, LongTextsAreCutToTheField) {
    // The lengths 258, 259 and 260 lie on both sides of the limit; 0 and 300 cover an empty text
    // and one well past the field.
    const size_t lengths[] = {0, 1, 258, 259, 260, 300};
    for (size_t n : lengths) {
        tagFileItemRecord r;
        r.m_Name = CString(std::u16string(n, u'n'));
        r.m_Path = CString(std::u16string(n, u'p'));
        r.m_TimeText = CString(std::u16string(n, u't'));
        const std::vector<uint8_t> b = Encode(r);
        // A field spans 520 bytes, or 260 units, and the last unit is reserved for the terminator.
        // A text of 259 units fits whole, while 260 and 300 are both cut to 259.
        const size_t kept = std::min<size_t>(n, 259);
        for (size_t off : {size_t{0}, size_t{520}, size_t{1040}}) {
            const tagFieldView v = ViewField(b, off);
            EXPECT_TRUE(v.terminated && v.zeroTail) << n << " at " << off;
            EXPECT_EQ(kept, v.text.size()) << n << " at " << off;
        }
        tagFileItemRecord back;
        ASSERT_TRUE(DecodeFileItemRecord(CByteSpan(b.data(), b.size()), &back));
        EXPECT_EQ(CString(std::u16string(kept, u'n')), back.m_Name);
        EXPECT_EQ(CString(std::u16string(kept, u't')), back.m_TimeText);
    }
}

TEST(FileItemRecord, DecodedRecordRebuildsTheItemUnchecked) {
    g_LangTextCache.UnknowPer = u"?";
    CFileItem item(u"photo.jpg", u"D:\\Docs\\", u"2020-01-02  03:04", 123456, 42);
    item.SetPercent(-1);
    item.m_FirstCluster = 9;
    item.m_Contiguous = 0;
    // The check mark is set here so that its absence after the round trip means something: the
    // rebuilt item must come back with 0.
    item.m_Checked = 1;
    tagFileItemRecord saved;
    ASSERT_EQ(1, item.Save(&saved));
    const std::vector<uint8_t> b = Encode(saved);
    tagFileItemRecord loaded;
    ASSERT_TRUE(DecodeFileItemRecord(CByteSpan(b.data(), b.size()), &loaded));
    const auto back = CFileItem::FromRecord(loaded);
    EXPECT_EQ(item.GetName(), back->GetName());
    EXPECT_EQ(item.GetPath(), back->GetPath());
    EXPECT_EQ(item.GetTimeText(), back->GetTimeText());
    EXPECT_EQ(item.GetSize(), back->GetSize());
    EXPECT_EQ(item.GetSizeText(), back->GetSizeText());
    EXPECT_EQ(item.GetReference(), back->GetReference());
    // The percent text is built again from the stored -1 and the current language text; the record
    // holds only the number.
    EXPECT_EQ(CString(u"?"), back->GetPercentText());
    EXPECT_EQ(9u, back->m_FirstCluster);
    EXPECT_EQ(0u, back->m_Contiguous);
    EXPECT_EQ(0u, back->m_Checked);
    g_LangTextCache.UnknowPer.Empty();
}

TEST(FileItemRecord, DecoderRefusesShortSpansAndUnterminatedTexts) {
    tagFileItemRecord r;
    r.m_Name = u"x";
    std::vector<uint8_t> b = Encode(r);
    tagFileItemRecord out;
    out.m_Name = u"untouched";
    // A single missing byte is enough for a refusal.
    EXPECT_FALSE(DecodeFileItemRecord(CByteSpan(b.data(), b.size() - 1), &out));
    EXPECT_FALSE(DecodeFileItemRecord(CByteSpan(), &out));
    for (size_t field : {size_t{0}, size_t{520}, size_t{1040}}) {
        // A fresh copy for each field leaves the other two texts valid, so the refusal can only
        // come from the field under test.
        std::vector<uint8_t> bad = b;
        for (size_t i = 0; i < kFileItemTextUnits; ++i)
            bad[field + 2 * i] = 'A';
        EXPECT_FALSE(DecodeFileItemRecord(CByteSpan(bad.data(), bad.size()), &out)) << field;
    }
    // None of the refused decodes above may have written to the output, not even those that failed
    // at the second or third text.
    EXPECT_EQ(CString(u"untouched"), out.m_Name);
    // The encoder refuses a buffer one byte too small and a null buffer, and reports both by
    // returning false.
    EXPECT_FALSE(EncodeFileItemRecord(r, b.data(), kFileItemRecordSize - 1));
    EXPECT_FALSE(EncodeFileItemRecord(r, nullptr, kFileItemRecordSize));
}
