// The advanced scan settings dialog's checks: ranges against the source, the size filter, the buttons.
#include "ui/AdvSettingChecks.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

// Feeds typed text, click positions and button presses to the dialog's logic as plain values, so
// no window is created. Two tables drive the range and size-filter checks, and single tests cover
// sequences of calls. The shared state is a tagAdvScanSettings record: CheckAddRange and
// ValidateSizeLimit write to it, ApplyAdvSettingButton commits or disables it, and
// MakeAdvSettingView turns it back into dialog text. The edits hold whole megabytes while the
// record holds bytes, and kMB converts between them.
constexpr uint64_t kMB = 1048576;

// begin and size are the typed texts in MB; sourceSize, start and length are bytes. listed says
// whether the dialog already shows a range row. name becomes part of the test's name, so it must
// be unique in the table and use letters, digits or underscores.
struct tagRangeCase {
    const char* name;
    const char16_t* begin;
    const char16_t* size;
    uint64_t sourceSize;
    bool listed;
    EAdvSettingCheck expected;
    uint64_t start;   ///< stored on Passed
    uint64_t length;  ///< stored on Passed
};

// The rows also fix which refusal wins: a zero length with a range already listed gives
// NoScanSize, not OnlyOne. In SumPast64Bits each number fits as 2^64 - 2^20 bytes, but a wrapping
// sum would be 2^64 - 2^21, which is below the source size and would pass. The end therefore has
// to be checked without overflow.
const tagRangeCase kRangeCases[] = {
    {"PastTheSource", u"100", u"50", 120 * kMB, false, EAdvSettingCheck::OverSize, 0, 0},
    {"EndsAtTheSourceEnd", u"100", u"20", 120 * kMB, false, EAdvSettingCheck::Passed, 100 * kMB, 20 * kMB},
    {"OneBytePastAnOddSource", u"100", u"20", 120 * kMB - 1, false, EAdvSettingCheck::OverSize, 0, 0},
    {"StartPastTheSource", u"200", u"1", 120 * kMB, false, EAdvSettingCheck::OverSize, 0, 0},
    {"FromTheFirstByte", u"0", u"7", 120 * kMB, false, EAdvSettingCheck::Passed, 0, 7 * kMB},
    {"SpacesAroundNumbers", u" 3 ", u"4 ", 120 * kMB, false, EAdvSettingCheck::Passed, 3 * kMB, 4 * kMB},
    {"SecondRange", u"1", u"2", 120 * kMB, true, EAdvSettingCheck::OnlyOne, 0, 0},
    {"ZeroLength", u"10", u"0", 120 * kMB, false, EAdvSettingCheck::NoScanSize, 0, 0},
    {"ZeroLengthWithRangeListed", u"10", u"00", 120 * kMB, true, EAdvSettingCheck::NoScanSize, 0, 0},
    {"EmptyBegin", u"", u"5", 120 * kMB, false, EAdvSettingCheck::NoBeginPos, 0, 0},
    {"EmptySize", u"5", u"", 120 * kMB, false, EAdvSettingCheck::NoScanSize, 0, 0},
    {"PastedLetters", u"1e3", u"5", 120 * kMB, false, EAdvSettingCheck::NoBeginPos, 0, 0},
    {"NegativeSize", u"1", u"-5", 120 * kMB, false, EAdvSettingCheck::NoScanSize, 0, 0},
    // 2^44 MB is 2^64 bytes: no 64-bit count holds it, so it cannot wrap into a small range.
    {"BytesPast64Bits", u"17592186044416", u"1", ~0ull, false, EAdvSettingCheck::NoBeginPos, 0, 0},
    {"SumPast64Bits", u"17592186044415", u"17592186044415", ~0ull, false, EAdvSettingCheck::OverSize, 0, 0},
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the struct's namespace.
// Without it a failure would print the case as raw bytes.
void PrintTo(const tagRangeCase& c, std::ostream* os) { *os << c.name; }

class AdvAddRange : public testing::TestWithParam<tagRangeCase> {};

TEST_P(AdvAddRange, ChecksAndStoresOnlyWhenPassed) {
    const tagRangeCase& c = GetParam();
    tagAdvScanSettings settings;
    settings.m_ScanStart = 0x1234;  // what an earlier accepted range left, kept on a refusal
    settings.m_ScanLength = 0x5678;
    // Sentinels: a refusal that wrote to or cleared the row texts would show up in the comparisons
    // below.
    CString rowStart = u"untouched";
    CString rowSize = u"untouched";
    EXPECT_EQ(CheckAddRange(c.begin, c.size, c.sourceSize, c.listed, &settings, &rowStart, &rowSize),
              c.expected);
    if (c.expected == EAdvSettingCheck::Passed) {
        EXPECT_EQ(settings.m_ScanStart, c.start);
        EXPECT_EQ(settings.m_ScanLength, c.length);
        // The expected text comes from the formatter itself, so this checks which value goes into
        // which cell. The literal wording, such as "100 MB", is pinned by the row removal test.
        EXPECT_EQ(rowStart, FormatAdvRangeCell(c.start));
        EXPECT_EQ(rowSize, FormatAdvRangeCell(c.length));
    } else {
        EXPECT_EQ(settings.m_ScanStart, 0x1234u);
        EXPECT_EQ(settings.m_ScanLength, 0x5678u);
        EXPECT_EQ(rowStart, u"untouched");
        EXPECT_EQ(rowSize, u"untouched");
    }
}

INSTANTIATE_TEST_SUITE_P(Table, AdvAddRange, testing::ValuesIn(kRangeCases),
                         [](const testing::TestParamInfo<tagRangeCase>& info) { return info.param.name; });

TEST(AdvSettingChecks, RemovingTheRowLetsARangeBeAddedAgain) {
    tagAdvScanSettings settings;
    CString rowStart, rowSize;
    ASSERT_EQ(CheckAddRange(u"100", u"20", 120 * kMB, false, &settings, &rowStart, &rowSize),
              EAdvSettingCheck::Passed);
    EXPECT_EQ(rowStart, u"100 MB");
    EXPECT_EQ(rowSize, u"20 MB");
    // The range itself would fit (1 + 2 MB of 120), so the refusal comes from the listed flag
    // alone. The flag decides, not the stored length: the table's Passed cases start with a
    // nonzero length and listed false.
    EXPECT_EQ(CheckAddRange(u"1", u"2", 120 * kMB, true, &settings, &rowStart, &rowSize), EAdvSettingCheck::OnlyOne);
    RemoveAdvRange(&settings);
    EXPECT_EQ(settings.m_ScanStart, 0u);
    EXPECT_EQ(settings.m_ScanLength, 0u);
    ASSERT_EQ(CheckAddRange(u"1", u"2", 120 * kMB, false, &settings, &rowStart, &rowSize),
              EAdvSettingCheck::Passed);
    EXPECT_EQ(settings.m_ScanStart, 1 * kMB);
    EXPECT_EQ(settings.m_ScanLength, 2 * kMB);
}

// The arguments are the click's x, then the row's left and right edges. The right edge is
// exclusive: for a row from 0 to 500 the column is 440 to 499. For a row from 450 to 500, right -
// 60 would be 440, so the left edge has to bound it and 449 misses.
TEST(AdvSettingChecks, RemoveColumnIsTheRowsLastSixtyPixels) {
    EXPECT_TRUE(IsAdvRemoveClick(440, 0, 500));
    EXPECT_TRUE(IsAdvRemoveClick(499, 0, 500));
    EXPECT_FALSE(IsAdvRemoveClick(439, 0, 500));
    EXPECT_FALSE(IsAdvRemoveClick(500, 0, 500));
    EXPECT_TRUE(IsAdvRemoveClick(470, 450, 500));  // a row narrower than the column is all of it
    EXPECT_FALSE(IsAdvRemoveClick(449, 450, 500));
}

// The texts are in MB, the expected sizes in bytes. A refused case expects the record's defaults
// back, and an unchecked filter passes even with 10 and 10, because its texts are not checked
// then.
struct tagLimitCase {
    const char* name;
    bool checked;
    const char16_t* minText;
    const char16_t* maxText;
    EAdvSettingCheck expected;
    int32_t filter;  ///< m_SizeFilter afterwards
    uint64_t minSize;
    uint64_t maxSize;
};

// The record starts from its defaults: filter on, 512 bytes to 10 GiB.
const tagLimitCase kLimitCases[] = {
    {"MinEqualsMax", true, u"10", u"10", EAdvSettingCheck::MinNotBelow, 1, 512, 0x280000000ull},
    {"MinAboveMax", true, u"11", u"10", EAdvSettingCheck::MinNotBelow, 1, 512, 0x280000000ull},
    {"ZeroToOne", true, u"0", u"1", EAdvSettingCheck::Passed, 1, 0, kMB},
    {"EmptyMinIsZero", true, u"", u"3", EAdvSettingCheck::Passed, 1, 0, 3 * kMB},
    {"EmptyMax", true, u"0", u"", EAdvSettingCheck::MinNotBelow, 1, 512, 0x280000000ull},
    {"LettersInMin", true, u"x", u"3", EAdvSettingCheck::MinNotBelow, 1, 512, 0x280000000ull},
    {"UncheckedKeepsSizes", false, u"10", u"10", EAdvSettingCheck::Passed, 0, 512, 0x280000000ull},
};

void PrintTo(const tagLimitCase& c, std::ostream* os) { *os << c.name; }

class AdvSizeLimit : public testing::TestWithParam<tagLimitCase> {};

TEST_P(AdvSizeLimit, StoresOnlyAValidFilter) {
    const tagLimitCase& c = GetParam();
    tagAdvScanSettings settings;
    EXPECT_EQ(ValidateSizeLimit(c.checked, c.minText, c.maxText, &settings), c.expected);
    EXPECT_EQ(settings.m_SizeFilter, c.filter);
    EXPECT_EQ(settings.m_MinSize, c.minSize);
    EXPECT_EQ(settings.m_MaxSize, c.maxSize);
}

INSTANTIATE_TEST_SUITE_P(Table, AdvSizeLimit, testing::ValuesIn(kLimitCases),
                         [](const testing::TestParamInfo<tagLimitCase>& info) { return info.param.name; });

// Selects one cluster option and leaves the rest at the defaults, with the size limit unchecked.
// option indexes the array directly, so it must be below kAdvClusterOptionCount.
tagAdvSettingInput InputWithOption(size_t option) {
    tagAdvSettingInput input;
    input.m_ClusterSelected[option] = true;
    return input;
}

TEST(AdvSettingChecks, OkStoresWithoutScanningAndScanSetsTheFlag) {
    tagAdvScanSettings settings;
    bool scanNow = false;
    EXPECT_EQ(ApplyAdvSettingButton(EAdvSettingButton::Ok, InputWithOption(3), &settings, &scanNow),
              EAdvSettingCheck::Passed);
    EXPECT_EQ(settings.m_Enabled, 1);
    // Option n stands for 512 << n bytes: 3 gives 4096, and 7 below gives 65536.
    EXPECT_EQ(settings.m_ClusterSize, 4096u);
    // The record starts with the filter on, so the 0 shows that Ok stored the unchecked box.
    EXPECT_EQ(settings.m_SizeFilter, 0);
    EXPECT_FALSE(scanNow);

    EXPECT_EQ(ApplyAdvSettingButton(EAdvSettingButton::Scan, InputWithOption(7), &settings, &scanNow),
              EAdvSettingCheck::Passed);
    EXPECT_EQ(settings.m_ClusterSize, 65536u);
    EXPECT_TRUE(scanNow);
}

TEST(AdvSettingChecks, ARefusedFilterKeepsTheDialogAndTheRecord) {
    for (EAdvSettingButton button : {EAdvSettingButton::Ok, EAdvSettingButton::Scan}) {
        // A fresh record for each button, so that one pass cannot hide what the other stored.
        tagAdvScanSettings settings;
        bool scanNow = false;
        tagAdvSettingInput input = InputWithOption(2);
        input.m_LimitChecked = true;
        input.m_MinText = u"10";
        input.m_MaxText = u"10";
        EXPECT_EQ(ApplyAdvSettingButton(button, input, &settings, &scanNow), EAdvSettingCheck::MinNotBelow);
        EXPECT_EQ(settings.m_Enabled, 0);
        // Still the default although option 2 was selected: a refused filter must not leave the
        // other inputs half stored.
        EXPECT_EQ(settings.m_ClusterSize, 512u);
        EXPECT_FALSE(scanNow);
    }
}

TEST(AdvSettingChecks, CloseTurnsOffValuesAcceptedEarlier) {
    tagAdvScanSettings settings;
    bool scanNow = false;
    CString rowStart, rowSize;
    ASSERT_EQ(CheckAddRange(u"5", u"6", 120 * kMB, false, &settings, &rowStart, &rowSize), EAdvSettingCheck::Passed);
    ASSERT_EQ(ApplyAdvSettingButton(EAdvSettingButton::Ok, InputWithOption(1), &settings, &scanNow),
              EAdvSettingCheck::Passed);
    // Establishes that the range shows before Close, so the later false is the effect of Close.
    EXPECT_TRUE(MakeAdvSettingView(settings).m_HasRange);
    EXPECT_EQ(ApplyAdvSettingButton(EAdvSettingButton::Close, tagAdvSettingInput(), &settings, &scanNow),
              EAdvSettingCheck::Passed);
    EXPECT_EQ(settings.m_Enabled, 0);
    EXPECT_FALSE(scanNow);
    EXPECT_FALSE(MakeAdvSettingView(settings).m_HasRange);
}

TEST(AdvSettingChecks, NoOptionSelectedKeepsTheClusterSize) {
    const bool none[kAdvClusterOptionCount] = {};
    EXPECT_EQ(ReadClusterSize(none, 2048), 2048u);
    // Options 1 and 4 are both set; the result is 512 << 1 = 1024, not 8192.
    const bool two[kAdvClusterOptionCount] = {false, true, false, false, true, false, false, false};
    EXPECT_EQ(ReadClusterSize(two, 512), 1024u);  // the first selected in the layout's order
}

TEST(AdvSettingChecks, ViewShowsWhatOkStored) {
    tagAdvScanSettings settings;
    tagAdvSettingView view = MakeAdvSettingView(settings);  // the defaults
    EXPECT_FALSE(view.m_HasRange);
    EXPECT_EQ(view.m_ClusterOption, 0u);
    EXPECT_TRUE(view.m_SizeLimit);
    EXPECT_EQ(view.m_MinText, u"0");  // 512 bytes, whole MB
    EXPECT_EQ(view.m_MaxText, u"10240");

    // The range appears in the view only while the record is enabled, so this is needed along with
    // the start and length.
    settings.m_Enabled = 1;
    settings.m_ScanStart = 100 * kMB;
    settings.m_ScanLength = 5000000 * kMB;  // past what a 32-bit "%d" holds in bytes
    settings.m_ClusterSize = 16384;
    settings.m_SizeFilter = 0;
    view = MakeAdvSettingView(settings);
    EXPECT_TRUE(view.m_HasRange);
    EXPECT_EQ(view.m_BeginText, u"100");
    EXPECT_EQ(view.m_SizeText, u"5000000");
    EXPECT_EQ(view.m_RowStart, u"100 MB");
    EXPECT_EQ(view.m_RowSize, u"5000000 MB");
    EXPECT_EQ(view.m_ClusterOption, 5u);
    EXPECT_FALSE(view.m_SizeLimit);
    // With the filter off the edit is blank, although the record still holds its minimum size.
    EXPECT_TRUE(view.m_MinText.IsEmpty());

    settings.m_ClusterSize = 777;  // no option names it
    EXPECT_EQ(MakeAdvSettingView(settings).m_ClusterOption, 0u);
}

// The argument is the box's state before the click, so an unchecked box (false) gives enabled
// edits.
TEST(AdvSettingChecks, SizeEditsFollowTheStateTheClickMakes) {
    EXPECT_TRUE(AdvSizeEditsEnabledAfterClick(false));
    EXPECT_FALSE(AdvSizeEditsEnabledAfterClick(true));
}

// Passed maps to a null pointer, so callers must test the result before using it as a string. The
// checks are listed by hand, so a new refusal value needs its own line here.
TEST(AdvSettingChecks, EveryRefusalHasItsMessageKey) {
    EXPECT_EQ(AdvSettingMessageKey(EAdvSettingCheck::Passed), nullptr);
    EXPECT_STREQ(AdvSettingMessageKey(EAdvSettingCheck::NoBeginPos), "ErrorInputInBeginPos");
    EXPECT_STREQ(AdvSettingMessageKey(EAdvSettingCheck::NoScanSize), "ErrorInputInScanSize");
    EXPECT_STREQ(AdvSettingMessageKey(EAdvSettingCheck::OverSize), "ErrorInputOverSize");
    EXPECT_STREQ(AdvSettingMessageKey(EAdvSettingCheck::OnlyOne), "AddOnlyOne");
    EXPECT_STREQ(AdvSettingMessageKey(EAdvSettingCheck::MinNotBelow), "ErrorMinBiger");
}

}  // namespace
