// The deep-scan hit has one stored layout of 317 bytes, its texts always terminated inside their fields.
#include "engine/deepscan/DeepScanHit.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Fixes the byte layout of a stored hit by encoding structures and comparing the records byte by
// byte, then decoding them again. The record runs from numbers through a name field to more
// numbers and an extension field, and the two texts must end inside their fields. Encoding repairs
// texts that break this rule, while decoding refuses them. Both directions report failure by
// returning false and leave the output as it was.
std::vector<uint8_t> Encode(const tagDeepScanHit& hit) {
    std::vector<uint8_t> out(kDeepScanHitRecordSize, 0xCC); // stale bytes that must not survive
    EXPECT_TRUE(EncodeDeepScanHit(hit, out.data(), out.size()));
    return out;
}

} // namespace

TEST(DeepScanHit, StoresEveryFieldAtItsOffsetLittleEndian) {
    tagDeepScanHit hit;
    hit.m_PluginIndex = -2;
    // Every byte differs, so a swapped or shifted byte shows in the comparison.
    hit.m_WindowBase = 0x0102030405060708;
    hit.m_Offset = 0x1122;
    hit.m_Size = -1;
    SetHitText(hit.m_Name, sizeof(hit.m_Name), "File0000001.jpg");
    hit.m_Status = 0x01020304;
    hit.m_Checked = 1;
    SetHitText(hit.m_Extension, sizeof(hit.m_Extension), "jpg");
    const std::vector<uint8_t> b = Encode(hit);

    std::vector<uint8_t> expected(kDeepScanHitRecordSize, 0);
    // The index takes bytes 0 to 3, the window base 4 to 11, the offset 12 to 19 and the size 20
    // to 27. Negative numbers are two's complement: -2 is FE FF FF FF.
    const uint8_t head[] = {0xFE, 0xFF, 0xFF, 0xFF, 0x08, 0x07, 0x06, 0x05, 0x04, 0x03,
                            0x02, 0x01, 0x22, 0x11, 0,    0,    0,    0,    0,    0,
                            0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    std::copy(std::begin(head), std::end(head), expected.begin());
    const std::string name = "File0000001.jpg";
    std::copy(name.begin(), name.end(), expected.begin() + 28);
    // The name field fills 28 to 287. Status follows at 288, the checked flag at 292 and the
    // extension at 296, whose 21 bytes end the record at 317.
    const uint8_t tail[] = {0x04, 0x03, 0x02, 0x01, 1, 0, 0, 0, 'j', 'p', 'g'};
    std::copy(std::begin(tail), std::end(tail), expected.begin() + 288);
    EXPECT_EQ(expected, b);

    tagDeepScanHit back;
    ASSERT_TRUE(DecodeDeepScanHit(CByteSpan(b.data(), b.size()), &back));
    // Encoding the decoded hit again covers all the fields at once, including the ones not
    // compared singly below.
    EXPECT_EQ(Encode(back), b);
    EXPECT_EQ(-2, back.m_PluginIndex);
    EXPECT_EQ(-1, back.m_Size);
    EXPECT_EQ("File0000001.jpg", GetHitText(back.m_Name, sizeof(back.m_Name)));
    EXPECT_EQ("jpg", GetHitText(back.m_Extension, sizeof(back.m_Extension)));
}

TEST(DeepScanHit, CutsTextsToTheirFieldsAndStoresNothingAfterTheTerminator) {
    tagDeepScanHit hit;
    SetHitText(hit.m_Extension, sizeof(hit.m_Extension), std::string(40, 'x'));
    // The field has 21 bytes, so 20 characters stay and one is left for the terminator.
    EXPECT_EQ(std::string(20, 'x'), GetHitText(hit.m_Extension, sizeof(hit.m_Extension)));
    // A caller that filled the arrays itself, leaving bytes after the NUL or no NUL at all.
    std::fill(std::begin(hit.m_Name), std::end(hit.m_Name), 'n');
    // The x characters from index 4 on remain in memory after this NUL; the record must hold zeros
    // there.
    hit.m_Extension[3] = 0;
    const std::vector<uint8_t> b = Encode(hit);
    EXPECT_EQ(std::string(259, 'n'), std::string(reinterpret_cast<const char*>(&b[28]), 259));
    // The encoder gives up the last of the 260 name bytes for a terminator, keeping 259
    // characters.
    EXPECT_EQ(0, b[28 + 259]);
    EXPECT_EQ("xxx", std::string(reinterpret_cast<const char*>(&b[296])));
    for (size_t i = 296 + 3; i < kDeepScanHitRecordSize; ++i)
        EXPECT_EQ(0, b[i]) << i;
}

TEST(DeepScanHit, RefusesShortRecordsAndTextsWithoutTerminator) {
    tagDeepScanHit hit;
    SetHitText(hit.m_Name, sizeof(hit.m_Name), "File0000001.png");
    SetHitText(hit.m_Extension, sizeof(hit.m_Extension), "png");
    const std::vector<uint8_t> good = Encode(hit);
    struct {
        const char* what;
        size_t length;
        size_t fillFrom, fillTo; // bytes set to 'z', making a field unterminated
    } const cases[] = {
        {"one byte short", kDeepScanHitRecordSize - 1, 0, 0},
        {"empty", 0, 0, 0},
        {"name without terminator", kDeepScanHitRecordSize, 28, 288},
        {"extension without terminator", kDeepScanHitRecordSize, 296, 317},
    };
    for (const auto& c : cases) {
        std::vector<uint8_t> b = good;
        // Equal bounds fill nothing, so the first two cases test the length alone. The other two
        // overwrite a whole field, leaving no NUL in it.
        std::fill(b.begin() + static_cast<std::ptrdiff_t>(c.fillFrom),
                  b.begin() + static_cast<std::ptrdiff_t>(c.fillTo), static_cast<uint8_t>('z'));
        tagDeepScanHit out;
        // The marker shows whether decoding wrote anything before it refused the record.
        out.m_Status = 77;
        EXPECT_FALSE(DecodeDeepScanHit(CByteSpan(b.data(), c.length), &out)) << c.what;
        EXPECT_EQ(77, out.m_Status) << c.what << ": written on failure";
    }
    EXPECT_FALSE(EncodeDeepScanHit(hit, nullptr, kDeepScanHitRecordSize));
    std::vector<uint8_t> small(kDeepScanHitRecordSize - 1, 0xCC);
    EXPECT_FALSE(EncodeDeepScanHit(hit, small.data(), small.size()));
    // The size is checked before the first write, so a buffer one byte short keeps its old bytes.
    EXPECT_EQ(std::vector<uint8_t>(kDeepScanHitRecordSize - 1, 0xCC), small);
}
