// The deep scan's type list (page 7): the rows' markup, their check state and counters, and the
// name proposed for a saved scan result.
#pragma once

#include "platform/String.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

/// Frames of "control/checkbox3.png" that a type row's first column shows.
constexpr int kTypeRowUnchecked = 0;
constexpr int kTypeRowThirdLook = 3; ///< drawn apart, counted as unchecked
constexpr int kTypeRowChecked = 4;

/// One type row: the format name (the row's tag) and the language text it shows.
struct tagTypeRow {
    CString m_Format;
    CString m_Text;
};

/// The rows of the type page: one for every format name, showing its language text (lookup gives
/// it, empty for none; a key the language file spells in another case is tried too) or, without
/// one, the name after "FILE_TYPE_"; sorted by the text in descending ordinal order.
std::vector<tagTypeRow> MakeTypeRows(const std::vector<CString>& formats,
                                     const std::function<CString(const CString&)>& lookup);

/// Column 0 of a row: the check-box frame as markup.
CString TypeRowCheckMarkup(int frame);
/// Column 1 of a row: the type's text in the list's font.
CString TypeRowTextMarkup(const CString& text);
/// The frame a row's column 0 shows: the character after the first "g 8 "; -1 for none.
int TypeRowFrame(const CString& markup);

/// The page's counters: rows and checked rows.
struct tagTypeListState {
    size_t m_Rows = 0;
    size_t m_Checked = 0;
    /// Whether "ListCheckAllType" shows selected.
    bool AllChecked() const { return m_Rows != 0 && m_Checked == m_Rows; }
};

/// A click on a row: its new frame, and the counters follow (a checked row unchecks, any other
/// checks). The count never leaves 0..rows.
int ToggleTypeFrame(int frame, tagTypeListState* state);

/// "ListCheckAllType": the frame every row takes when the option was selected (allSelected) as the
/// click arrived, and the new checked count.
int CheckAllFrame(bool allSelected, int frame, tagTypeListState* state);

/// "%04d-%02d-%02d-%02d-%02d" of the local time: the name proposed for a saved scan result.
CString ProposedResultFileName(int year, int month, int day, int hour, int minute);

/// Whether a chosen path lies on the scanned volume: its first character against the root's,
/// without regard to case; false for an empty root or path.
bool IsOnScannedDrive(const CString& path, const CString& scannedRoot);

/// The file an Explorer-style open dialog chose, from its selection buffer (capacity characters)
/// and the offset of the first name: the folder is the text before that offset up to the first
/// terminator, with a backslash added when it has none; of several names the last one is taken.
/// Empty when the buffer holds no name within its capacity.
CString LastSelectedFile(const char16_t* buffer, size_t capacity, size_t fileOffset);
