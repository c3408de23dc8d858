// The progress band's value and texts and the status line, through the language formats, and the
// once-a-second throttle.
#include "ui/results/ScanProgressText.h"

#include "UiTestTexts.h"

#include <gtest/gtest.h>

namespace {

// Feeds reports and counts through the formatting functions and compares the finished strings,
// with fixed formats so that no language file takes part. Tests that need a broken format start
// from this set and overwrite single entries.
tagResultPageTexts ShippedTexts() {
    tagResultPageTexts texts;
    texts.m_ScanProgressText = u"扫描进度：%s    %s";
    texts.m_RemainTime = u"剩余时间：%s";
    texts.m_BottomStatus = u"共找到 %I64d 个文件，已选中 %I64d 个文件，共 %s";
    return texts;
}

tagScanProgress Report(int32_t done, int32_t total, const char16_t* remain = u"") {
    tagScanProgress r;
    r.m_Done = done;
    r.m_Total = total;
    r.m_RemainText = remain;
    return r;
}

} // namespace

TEST(ScanProgressText, BarValuePercentAndRemainingTime) {
    const tagResultPageTexts texts = ShippedTexts();
    // Bar and percentage come from the same ratio but differ in precision: 50 of 20000 is 2.5
    // thousandths, shown as 2 on the bar, yet 0.25% in the text. A total of 0 must give 0 and not
    // divide.
    struct Case {
        int32_t done, total;
        const char16_t* remain;
        int bar;
        const char16_t* text;
    } cases[] = {
        {0, 0, u"", 0, u"扫描进度：0.00%    剩余时间：99:99:99"},
        {250, 1000, u"剩余时间：00:05:00", 250, u"扫描进度：25.00%    剩余时间：00:05:00"},
        {1000, 1000, u"x", 1000, u"扫描进度：100.00%    x"},
        {1, 3, u"x", 333, u"扫描进度：33.33%    x"},
        {50, 20000, u"x", 2, u"扫描进度：0.25%    x"},
        {3000, 1000, u"x", 1000, u"扫描进度：100.00%    x"}, // more done than the total: kept at the end
        {-5, 1000, u"x", 0, u"扫描进度：0.00%    x"},
    };
    for (const Case& c : cases) {
        const tagProgressDisplay display = MakeScanProgressDisplay(Report(c.done, c.total, c.remain), texts);
        EXPECT_EQ(display.m_BarValue, c.bar) << c.done << "/" << c.total;
        EXPECT_EQ(display.m_Text, c.text) << display.m_Text.ToUtf8();
    }
}

TEST(ScanProgressText, LanguageFormatsThatDoNotFitAreShownAsTheyStand) {
    tagResultPageTexts texts = ShippedTexts();
    // Three number fields don't fit the two texts that are filled in, so the format comes back
    // untouched instead of being read with wrong arguments.
    texts.m_ScanProgressText = u"%d %d %d";
    texts.m_BottomStatus = u"%s %s %s %s";
    EXPECT_EQ(MakeScanProgressDisplay(Report(1, 2), texts).m_Text, u"%d %d %d");
    EXPECT_EQ(MakeBottomStatusText(1, 2, 3, texts), u"%s %s %s %s");
}

TEST(ScanProgressText, BottomStatusShowsCountsAndSize) {
    CCachedTextsForTest cached;
    const tagResultPageTexts texts = ShippedTexts();
    EXPECT_EQ(MakeBottomStatusText(0, 0, 0, texts), u"共找到 0 个文件，已选中 0 个文件，共 0字节");
    // 5000000000 doesn't fit 32 bits, so the count must stay 64 bits wide up to the text.
    EXPECT_EQ(MakeBottomStatusText(5000000000ull, 3, 3ull << 20, texts),
              u"共找到 5000000000 个文件，已选中 3 个文件，共 3.00MB");
}

TEST(ScanProgressText, ThrottleLetsOneUpdateThroughPerSecond) {
    CUpdateThrottle throttle(1000);
    EXPECT_TRUE(throttle.Pass(5));
    EXPECT_FALSE(throttle.Pass(500));
    // The gap from 5 is exactly 1000 and must be exceeded, so 1006 is the first to pass. Refused
    // calls don't restart the wait: counted from 500, 1006 would still be too early.
    EXPECT_FALSE(throttle.Pass(1005));
    EXPECT_TRUE(throttle.Pass(1006));
    EXPECT_FALSE(throttle.Pass(2000));
    // 2000 is only 994 after the last pass; forgetting that pass lets the same time through.
    throttle.Reset();
    EXPECT_TRUE(throttle.Pass(2000));
}

TEST(ScanProgressText, StatusSaysWhileTheListFillsAndHowTheScanEnded) {
    tagResultPageTexts texts = ShippedTexts();
    texts.m_ListFilling = u"正在列出：%I64d / %I64d";
    texts.m_ScanEnded = u"扫描已完成";
    texts.m_ScanStopped = u"扫描已停止";
    const CString counts = MakeBottomStatusText(50000, 0, 0, texts);
    const struct {
        uint64_t listed;
        EResultScanState state;
        CString tail;
    } cases[] = {
        {100, EResultScanState::kRunning, u""},  // the scan itself is the news
        {20708, EResultScanState::kEnded, u"    正在列出：20708 / 50000"},
        {20708, EResultScanState::kStopped, u"    正在列出：20708 / 50000"},
        {50000, EResultScanState::kEnded, u"    扫描已完成"},
        {50000, EResultScanState::kStopped, u"    扫描已停止"},
        {10, EResultScanState::kLoaded, u""},    // a loaded result was no scan
    };
    for (const auto& c : cases)
        EXPECT_EQ(MakeResultStatusText(50000, c.listed, 0, 0, c.state, texts).ToUtf8(), (counts + c.tail).ToUtf8())
            << c.listed << " " << static_cast<int>(c.state);
}
