// CTypeTreeModel: the type tree's model, all types, then categories, then extensions, with counts.
#pragma once

#include "ui/results/CheckTreeModel.h"

#include <vector>

/// An extension's key is the extension; a category's key (the last changed node's) is its display
/// name, which the filter reads as every extension of the category.
class CTypeTreeModel : public CCheckTreeModel {
public:
    CTypeTreeModel() : CCheckTreeModel(EFilterKind::kType, true) {}

    /// Counts a file under its category and extension (the extension as given).
    bool AddExtension(const CString& extension, bool checked);
    /// Adds every one of a list of extensions, each ticked, as one batch (the window redraws once).
    void AddExtensions(const std::vector<CString>& list);
    /// A category's selection gives every extension under it, ticked or not.
    bool GetSelectedKeys(tagFilterKeys* keys) const override;
};
