// ApplyKeysToList: a key list applied to every row of the result list, as visibility or check marks.
#pragma once

#include "ui/results/FilterKeys.h"
#include "ui/results/ResultRows.h"

/// What the keys decide.
enum class EApplyTarget : uint8_t { kVisibility, kCheckMarks };

/// The tree node the user last ticked, which limits a check change to the rows below it.
struct tagLastChanged {
    bool m_HasKey = false;
    CString m_Key;
    bool m_IsRoot = false; ///< the node stands for every file (the tree's only top-level node)
};

struct tagApplyOptions {
    EApplyTarget m_Target = EApplyTarget::kVisibility;
    bool m_DeepScan = false;   ///< rows show hits (mode 6)
    tagLastChanged m_LastChanged;
    bool m_NameCheckState = false; ///< name filter, check marks: the state every visible row takes
    CString m_RootDirText;
};

/// Applies keys (tested with their own kind) to every row: a row that matches is shown or checked,
/// one that does not is hidden or unchecked; rows outside the last ticked node, and invisible rows
/// for a name-filter check, are left as they are. Nothing for an empty key list. Returns the number
/// of rows changed or tested.
size_t ApplyKeysToList(const tagFilterKeys& keys, const tagApplyOptions& options, IResultRows& rows);
