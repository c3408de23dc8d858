// The decisions of the advanced scan settings dialog: its checks, its messages and the record it edits.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/deepscan/AdvScanSettings.h"
#include "platform/String.h"

/// Every size the dialog shows or reads is in MB.
constexpr uint64_t kAdvSettingUnit = 1048576;
/// Width of the range list's remove column, pixels from the row's right edge.
constexpr int kAdvRemoveColumnWidth = 60;
// The cluster-size options are kAdvClusterSizes, in the layout's order; each option is named by its
// decimal value.

/// The outcome of one check; every value but Passed is an information box and the dialog stays open.
enum class EAdvSettingCheck {
    Passed,
    NoBeginPos,   ///< "ErrorInputInBeginPos": the begin edit is empty or holds no number
    NoScanSize,   ///< "ErrorInputInScanSize": the size edit is empty, holds no number, or 0
    OverSize,     ///< "ErrorInputOverSize": the range ends past the source
    OnlyOne,      ///< "AddOnlyOne": the list already holds a range
    MinNotBelow,  ///< "ErrorMinBiger": the size filter's minimum is not below its maximum
};

/// The "Message" key of the box a failed check shows; null for Passed. "AddOnlyOne" is also a member
/// of the encoded key table (app/MessageKeys.h), which the message-box wrappers take.
const char* AdvSettingMessageKey(EAdvSettingCheck check);

/// The dialog's buttons that close it.
enum class EAdvSettingButton { Ok, Scan, Close };

/// What the dialog shows when it opens ("windowinit"), from the record as it stands.
struct tagAdvSettingView {
    bool m_HasRange = false;    ///< a row in "listScanPos" and the two range edits filled
    CString m_BeginText;        ///< "beginScanPos": the start in MB
    CString m_SizeText;         ///< "ScanSize": the length in MB
    CString m_RowStart;         ///< the row's first column, "N MB"
    CString m_RowSize;          ///< the row's second column, "N MB"
    size_t m_ClusterOption = 0; ///< index into kAdvClusterSizes of the option to select
    bool m_SizeLimit = false;   ///< "FileSizeLimit" checked, "minFileSize" and "maxFileSize" enabled
    CString m_MinText;          ///< "minFileSize" in MB (filled only with the limit on)
    CString m_MaxText;          ///< "maxFileSize" in MB
};

/// The controls' state on opening. A range is shown only when the record is enabled and holds one;
/// a cluster size that no option names selects the first option.
tagAdvSettingView MakeAdvSettingView(const tagAdvScanSettings& settings);

/// "N MB" for a byte count (whole MB, rounded down), as the range list's columns show it.
CString FormatAdvRangeCell(uint64_t bytes);

/// "btnAdd": reads the begin and size edits (MB), checks them against the source size and whether the list
/// already holds a row, and on Passed stores the range into settings (start and length in bytes) and
/// writes the new row's two columns; on any refusal nothing is written.
[[nodiscard]] EAdvSettingCheck CheckAddRange(const CString& beginText, const CString& sizeText,
                                             uint64_t sourceSize, bool rangeListed,
                                             tagAdvScanSettings* settings, CString* rowStart,
                                             CString* rowSize);

/// Whether a click on a range row at clickX (in the row's coordinates) hits the remove column.
bool IsAdvRemoveClick(int clickX, int rowLeft, int rowRight);

/// The remove column was clicked: the record holds no range any more.
void RemoveAdvRange(tagAdvScanSettings* settings);

/// "FileSizeLimit" was clicked while checked was its state before the click: whether the two size edits
/// are to be enabled now.
bool AdvSizeEditsEnabledAfterClick(bool checkedBeforeClick);

/// The size filter before "btnOk" and "btnScan": with the limit checked both texts are read (MB, an empty
/// text reads as 0) and stored when min is strictly below max; unchecked, only the filter is turned off
/// and the stored sizes stay. On a refusal the record is untouched.
[[nodiscard]] EAdvSettingCheck ValidateSizeLimit(bool limitChecked, const CString& minText,
                                                 const CString& maxText, tagAdvScanSettings* settings);

/// The first selected option's size, or the record's size when none is selected.
uint32_t ReadClusterSize(const bool (&selected)[kAdvClusterOptionCount], uint32_t current);

/// The state of the dialog's controls that a closing button reads.
struct tagAdvSettingInput {
    bool m_LimitChecked = false;
    CString m_MinText;
    CString m_MaxText;
    bool m_ClusterSelected[kAdvClusterOptionCount] = {};
};

/// One closing button: "btnOk" stores (validation, cluster size, enabled); "btnScan" does the same and sets
/// *scanNow, which is what the owner reads as "accepted" and starts the deep scan on; "btnClose" turns the
/// record off. Returns Passed when the dialog is to close; otherwise the box to show (record untouched).
[[nodiscard]] EAdvSettingCheck ApplyAdvSettingButton(EAdvSettingButton button, const tagAdvSettingInput& input,
                                                     tagAdvScanSettings* settings, bool* scanNow);
