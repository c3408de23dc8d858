// The texts of the results page's progress band and status line.
#include "ui/results/ScanProgressText.h"

#include "app/LangFile.h"
#include "app/TextUtils.h"
#include "platform/Format.h"

// The bar runs to 1000, so a tenth of it is the percentage: 437.5 gives "43.75%".
CString MakePercentText(float barValue) { return FormatText(u"%2.2f%%", static_cast<double>(barValue / 10.0f)); }

tagResultPageTexts tagResultPageTexts::Load() {
    tagResultPageTexts texts;
    texts.m_ScanProgressText = GetLangText(u"ScanProgressText");
    texts.m_RemainTime = GetLangText(u"RemainTime");
    texts.m_BottomStatus = GetLangText(u"BottomStatus");
    texts.m_ListFilling = GetLangText(u"ListFilling");
    texts.m_ScanEnded = GetLangText(u"ScanEnded");
    texts.m_ScanStopped = GetLangText(u"ScanStopped");
    return texts;
}

tagProgressDisplay MakeScanProgressDisplay(const tagScanProgress& report, const tagResultPageTexts& texts) {
    tagProgressDisplay display;
    float value = 0.0f;
    // 1 of 3 gives 333.33: the bar gets 333, while the text keeps the fraction and shows 33.33%.
    if (report.m_Total != 0)
        value = static_cast<float>(report.m_Done) * 1000.0f / static_cast<float>(report.m_Total);
    // Written as a negated comparison so that a NaN, which fails every comparison, also becomes 0.
    if (!(value >= 0.0f))
        value = 0.0f;
    if (value > 1000.0f)
        value = 1000.0f;
    display.m_BarValue = static_cast<int>(value);
    CString remain = report.m_RemainText;
    if (remain.IsEmpty())
        remain = FormatLangText(texts.m_RemainTime, CString(kUnknownRemainTime));
    display.m_Text = FormatLangText(texts.m_ScanProgressText, MakePercentText(value), remain);
    return display;
}

CString MakeBottomStatusText(uint64_t found, uint64_t checked, uint64_t checkedBytes,
                             const tagResultPageTexts& texts) {
    return FormatLangText(texts.m_BottomStatus, found, checked, FormatSizeText(checkedBytes));
}

CString MakeResultStatusText(uint64_t found, uint64_t listed, uint64_t checked, uint64_t checkedBytes,
                             EResultScanState state, const tagResultPageTexts& texts) {
    CString text = MakeBottomStatusText(found, checked, checkedBytes, texts);
    CString tail;
    if (state == EResultScanState::kEnded || state == EResultScanState::kStopped) {
        if (listed < found)
            tail = FormatLangText(texts.m_ListFilling, listed, found);
        else
            tail = state == EResultScanState::kEnded ? texts.m_ScanEnded : texts.m_ScanStopped;
    }
    if (!tail.IsEmpty()) {
        text += u"    ";
        text += tail;
    }
    return text;
}

bool CUpdateThrottle::Pass(uint64_t nowMs) {
    // With the default interval a call exactly 1000 ms later is held back and one at 1001 passes.
    // Refused calls leave m_LastMs alone, so frequent calls cannot postpone the next update for
    // ever.
    if (m_Passed && nowMs - m_LastMs <= m_IntervalMs)
        return false;
    m_Passed = true;
    m_LastMs = nowMs;
    return true;
}
