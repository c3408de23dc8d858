// The texts of the results page's progress band and status line, made from language formats through
// the checked formatter, and the once-a-second throttle of both.
#pragma once

#include "engine/FileItem.h"
#include "platform/String.h"

#include <cstdint>

/// The remaining time shown when a report has none.
constexpr const char16_t* kUnknownRemainTime = u"99:99:99";

/// The language formats of the band and the status line.
struct tagResultPageTexts {
    CString m_ScanProgressText; ///< the percent text and the remaining-time text
    CString m_RemainTime;       ///< the remaining time as hh:mm:ss
    CString m_BottomStatus;     ///< found (64 bits), checked (64 bits), the size text of the checked bytes
    CString m_ListFilling;      ///< listed (64 bits) of found (64 bits), while the list still fills
    CString m_ScanEnded;        ///< the scan ran to its end
    CString m_ScanStopped;      ///< the user stopped the scan
    /// The three texts of the language file.
    static tagResultPageTexts Load();
};

/// What the progress band shows for one report.
struct tagProgressDisplay {
    int m_BarValue = 0; ///< 0 to 1000
    CString m_Text;     ///< "ScanProgressText" of the percent text and the remaining-time text
};

/// The bar value (done x 1000 / total in single precision, 0 for a total of 0, kept within 0 to
/// 1000), the percent text ("%2.2f%%" of a tenth of it) and the remaining text (the "RemainTime"
/// text of 99:99:99 when the report has none), joined by the "ScanProgressText" text.
tagProgressDisplay MakeScanProgressDisplay(const tagScanProgress& report, const tagResultPageTexts& texts);
/// The percent text of a bar value.
CString MakePercentText(float barValue);
/// The "BottomStatus" text of the found count, the checked count and the checked bytes' size text.
CString MakeBottomStatusText(uint64_t found, uint64_t checked, uint64_t checkedBytes,
                             const tagResultPageTexts& texts);

/// How the scan behind the results page stands, for its status line.
enum class EResultScanState : uint8_t {
    kRunning,  ///< the engine still works
    kEnded,    ///< the engine ran to its end
    kStopped,  ///< the user stopped it
    kLoaded,   ///< a saved result, no scan
};

/// The status line: the "BottomStatus" text, followed once the engine has ended by the "ListFilling"
/// counts while found items are still moving into the list (listed below found), else by which way
/// the scan ended. A running scan and a loaded result show the counts alone.
CString MakeResultStatusText(uint64_t found, uint64_t listed, uint64_t checked, uint64_t checkedBytes,
                             EResultScanState state, const tagResultPageTexts& texts);

/// Lets an update through at most once per interval: when more than the interval has passed since
/// the last update it let through (the first always passes).
class CUpdateThrottle {
public:
    explicit CUpdateThrottle(uint64_t intervalMs = 1000) : m_IntervalMs(intervalMs) {}
    bool Pass(uint64_t nowMs);
    void Reset() { m_Passed = false; }

private:
    uint64_t m_IntervalMs;
    uint64_t m_LastMs = 0;
    bool m_Passed = false;
};
