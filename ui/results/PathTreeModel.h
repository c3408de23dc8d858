// CPathTreeModel: the folder tree's model, one node per drive and per folder of the found files.
#pragma once

#include "ui/results/CheckTreeModel.h"

#include <vector>

/// Picture indexes of the folder tree.
constexpr int32_t kPathImageDrive = 0;
constexpr int32_t kPathImageFolder = 1;

/// Folder paths end with a backslash; the first component (the drive) is upper-cased. A node's key is
/// its path (C:\Users\Docs\); the node of the files lying directly in a drive's root is labelled with
/// the "RootDir" text, comes first under its drive and has the key C:\ followed by that text. Paths
/// of lost partitions begin with "\": their empty first component is shown with the drive label set
/// for them (the partition's name, "\" by default), while the key stays "\".
class CPathTreeModel : public CCheckTreeModel {
public:
    CPathTreeModel() : CCheckTreeModel(EFilterKind::kFolder, false) {}

    /// Puts a file's folder into the tree; new nodes take the file's check state, existing ones keep
    /// theirs. False when the path is empty.
    bool AddPath(const CString& folder, bool checked);
    /// Adds every one of a list of folder paths, each ticked, as one batch (the window redraws once).
    void AddPaths(const std::vector<CString>& list);
    /// The label shown for an empty first component (a path that begins with "\").
    void SetEmptyDriveLabel(const CString& label) { m_EmptyDriveLabel = label; }
    /// The "RootDir" text the model labels root-files nodes with.
    static CString RootDirText();

protected:
    bool AppendItemKeys(const CTreeCacheNode* leaf, std::vector<CString>* keys, std::set<CString>* seen) const override;

private:
    CString m_EmptyDriveLabel = u"\\";
};
