// The decisions of the advanced scan settings dialog: its checks, its messages and the record it edits.
#include "ui/AdvSettingChecks.h"

#include <limits>
#include <string>

namespace {

/// A size edit's text as bytes: decimal digits only (spaces around are ignored), in MB. An empty text, any
/// other character or a value whose byte count does not fit in 64 bits is no number.
bool ParseMegabytes(const CString& text, uint64_t* bytes) {
    CString trimmed = text;
    trimmed.Trim();
    if (trimmed.IsEmpty()) return false;
    uint64_t value = 0;
    // Rounded down, so any value up to this limit can be multiplied by kAdvSettingUnit without
    // wrapping.
    constexpr uint64_t kMaxMegabytes = std::numeric_limits<uint64_t>::max() / kAdvSettingUnit;
    for (char16_t ch : trimmed.Str()) {
        // A sign, a decimal point or a space between digits ends up here, since Trim only clears
        // the ends.
        if (ch < u'0' || ch > u'9') return false;
        const uint64_t digit = static_cast<uint64_t>(ch - u'0');
        // Tests value * 10 + digit against the limit before computing it, so the sum cannot wrap.
        // With a limit of 25, value 2 and digit 5 pass (20 / 10 = 2), while digit 6 fails (19 / 10
        // = 1).
        if (value > (kMaxMegabytes - digit) / 10) return false;
        value = value * 10 + digit;
    }
    *bytes = value * kAdvSettingUnit;
    return true;
}

CString DecimalText(uint64_t value) { return CString::FromLatin1(std::to_string(value)); }

}  // namespace

const char* AdvSettingMessageKey(EAdvSettingCheck check) {
    switch (check) {
        case EAdvSettingCheck::Passed: return nullptr;
        case EAdvSettingCheck::NoBeginPos: return "ErrorInputInBeginPos";
        case EAdvSettingCheck::NoScanSize: return "ErrorInputInScanSize";
        case EAdvSettingCheck::OverSize: return "ErrorInputOverSize";
        case EAdvSettingCheck::OnlyOne: return "AddOnlyOne";
        case EAdvSettingCheck::MinNotBelow: return "ErrorMinBiger";
    }
    return nullptr;
}

// The division drops any remainder, so a size that is not a whole number of units shows rounded
// down.
CString FormatAdvRangeCell(uint64_t bytes) { return DecimalText(bytes / kAdvSettingUnit) + u" MB"; }

tagAdvSettingView MakeAdvSettingView(const tagAdvScanSettings& settings) {
    tagAdvSettingView view;
    // Start and length both 0 mean no range, the state RemoveAdvRange leaves. A range from
    // position 0 still shows because its length is not 0.
    if (settings.m_Enabled == 1 && (settings.m_ScanStart != 0 || settings.m_ScanLength != 0)) {
        view.m_HasRange = true;
        view.m_BeginText = DecimalText(settings.m_ScanStart / kAdvSettingUnit);
        view.m_SizeText = DecimalText(settings.m_ScanLength / kAdvSettingUnit);
        view.m_RowStart = FormatAdvRangeCell(settings.m_ScanStart);
        view.m_RowSize = FormatAdvRangeCell(settings.m_ScanLength);
    }
    for (size_t i = 0; i < kAdvClusterOptionCount; ++i) {
        // A stored size that matches no option leaves m_ClusterOption at its initial value.
        if (kAdvClusterSizes[i] == settings.m_ClusterSize) view.m_ClusterOption = i;
    }
    // Unlike the range, the limits are shown whatever m_Enabled holds, so they reappear after
    // Close has cleared it.
    if (settings.m_SizeFilter == 1) {
        view.m_SizeLimit = true;
        view.m_MinText = DecimalText(settings.m_MinSize / kAdvSettingUnit);
        view.m_MaxText = DecimalText(settings.m_MaxSize / kAdvSettingUnit);
    }
    return view;
}

// The order of the checks decides which message wins: a range that is too large reports OverSize
// even when one is already listed. The length is compared with what remains after start, because
// start + length could wrap. With a source of 100 MB and a start of 60, a size of 40 passes and 41
// is refused. The record and row texts are written only on Passed.
EAdvSettingCheck CheckAddRange(const CString& beginText, const CString& sizeText, uint64_t sourceSize,
                               bool rangeListed, tagAdvScanSettings* settings, CString* rowStart,
                               CString* rowSize) {
    uint64_t start = 0;
    uint64_t length = 0;
    if (!ParseMegabytes(beginText, &start)) return EAdvSettingCheck::NoBeginPos;
    // A range of 0 bytes would make the deep scan read nothing and report that nothing was found.
    if (!ParseMegabytes(sizeText, &length) || length == 0) return EAdvSettingCheck::NoScanSize;
    // The range may end exactly at the source's end.
    if (start > sourceSize || length > sourceSize - start) return EAdvSettingCheck::OverSize;
    if (rangeListed) return EAdvSettingCheck::OnlyOne;
    settings->m_ScanStart = start;
    settings->m_ScanLength = length;
    *rowStart = FormatAdvRangeCell(start);
    *rowSize = FormatAdvRangeCell(length);
    return EAdvSettingCheck::Passed;
}

// The hit area is the strip at the row's right end, with rowRight itself outside. The rowLeft test
// matters when the row is narrower than the strip.
bool IsAdvRemoveClick(int clickX, int rowLeft, int rowRight) {
    return clickX >= rowLeft && clickX < rowRight && clickX >= rowRight - kAdvRemoveColumnWidth;
}

void RemoveAdvRange(tagAdvScanSettings* settings) {
    settings->m_ScanStart = 0;
    settings->m_ScanLength = 0;
}

// The click toggles the box, so the edits take the opposite of its earlier state.
bool AdvSizeEditsEnabledAfterClick(bool checkedBeforeClick) { return !checkedBeforeClick; }

// Turning the limit off keeps the stored sizes. On a failed check the record stays untouched.
EAdvSettingCheck ValidateSizeLimit(bool limitChecked, const CString& minText, const CString& maxText,
                                   tagAdvScanSettings* settings) {
    if (!limitChecked) {
        settings->m_SizeFilter = 0;
        return EAdvSettingCheck::Passed;
    }
    uint64_t minSize = 0;
    uint64_t maxSize = 0;
    CString minTrimmed = minText;
    minTrimmed.Trim();
    // An empty minimum counts as 0, which needs this separate test because ParseMegabytes rejects
    // empty text. The maximum must be given and be larger: empty and 1 pass, 5 and 5 do not.
    if (!minTrimmed.IsEmpty() && !ParseMegabytes(minTrimmed, &minSize)) return EAdvSettingCheck::MinNotBelow;
    if (!ParseMegabytes(maxText, &maxSize) || minSize >= maxSize) return EAdvSettingCheck::MinNotBelow;
    settings->m_SizeFilter = 1;
    settings->m_MinSize = minSize;
    settings->m_MaxSize = maxSize;
    return EAdvSettingCheck::Passed;
}

// The first selected option wins. With none selected the current size stays, even one outside the
// table.
uint32_t ReadClusterSize(const bool (&selected)[kAdvClusterOptionCount], uint32_t current) {
    for (size_t i = 0; i < kAdvClusterOptionCount; ++i) {
        if (selected[i]) return kAdvClusterSizes[i];
    }
    return current;
}

EAdvSettingCheck ApplyAdvSettingButton(EAdvSettingButton button, const tagAdvSettingInput& input,
                                       tagAdvScanSettings* settings, bool* scanNow) {
    if (button == EAdvSettingButton::Close) {
        // The next scan then ignores the whole record, values stored earlier included.
        settings->m_Enabled = 0;
        return EAdvSettingCheck::Passed;
    }
    const EAdvSettingCheck check =
        ValidateSizeLimit(input.m_LimitChecked, input.m_MinText, input.m_MaxText, settings);
    // Nothing has been stored at this point, so a refused limit also leaves the cluster size and
    // m_Enabled as they were.
    if (check != EAdvSettingCheck::Passed) return check;
    settings->m_ClusterSize = ReadClusterSize(input.m_ClusterSelected, settings->m_ClusterSize);
    settings->m_Enabled = 1;
    // Only ever set to true, so the caller must initialise it to false.
    if (button == EAdvSettingButton::Scan) *scanNow = true;
    return EAdvSettingCheck::Passed;
}
