// ITreeView: what a filter tree's model asks of the view that shows it.
#pragma once

#include <cstdint>

class CTreeCacheNode;

/// The view of a check-box tree model (the system tree view on Windows, a recorder in tests). The
/// model decides every state and place; the view only shows them.
class ITreeView {
public:
    virtual ~ITreeView() = default;
    /// Shows a new node under parent (null: at the top level) right after the sibling after (null:
    /// first). Returns the view's handle of the node, 0 when it could not be shown.
    virtual uintptr_t InsertNode(CTreeCacheNode& node, CTreeCacheNode* parent, CTreeCacheNode* after) = 0;
    virtual void SetNodeLabel(CTreeCacheNode& node) = 0;
    virtual void SetNodeCheck(CTreeCacheNode& node) = 0;
    virtual void ExpandNode(CTreeCacheNode& node) = 0;
    /// Makes the node the caret.
    virtual void SelectNode(CTreeCacheNode& node) = 0;
    virtual void DeleteAllViewNodes() = 0;
};
