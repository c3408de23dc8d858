// CCheckTreeModel: the decisions of a check-box filter tree, apart from the window that shows it.
#pragma once

#include "ui/results/FilterKeys.h"
#include "ui/results/TreeCacheNode.h"
#include "ui/results/TreeView.h"

#include <set>
#include <vector>

/// A tree of labelled nodes, each with a check box. Checking a node checks its whole subtree and
/// every ancestor that becomes fully checked; unchecking unchecks the subtree and every ancestor.
/// The model remembers the node whose box the user last changed and the node last selected, and
/// turns the checked nodes into filter keys. Subclasses (folder, date, type) add files and say what
/// the keys of a node are. User-interface thread only.
class CCheckTreeModel {
public:
    /// counted: the labels carry the node's count in parentheses.
    CCheckTreeModel(EFilterKind kind, bool counted) : m_Kind(kind), m_Counted(counted) {}
    virtual ~CCheckTreeModel() = default;
    CCheckTreeModel(const CCheckTreeModel&) = delete;
    CCheckTreeModel& operator=(const CCheckTreeModel&) = delete;

    /// The view that shows the model, or null; nodes added before a view is attached stay unshown.
    void SetView(ITreeView* view) { m_View = view; }
    EFilterKind GetKind() const { return m_Kind; }

    /// Sets one node's box, without propagation.
    void SetCheckState(CTreeCacheNode* node, bool checked);
    bool GetCheckState(const CTreeCacheNode* node) const { return node && node->m_Checked; }
    /// Gives every descendant the state and recomputes the ancestors (a node is checked exactly when
    /// all its children are); the node itself is taken to have the state already and is not set.
    void PropagateCheck(CTreeCacheNode* node, bool checked);
    /// A click on a node's box (or the space key on the caret): the node becomes the last changed
    /// one, takes the opposite state and passes it on. Returns the new state.
    bool ToggleBox(CTreeCacheNode* node);
    /// A click on a node's label or picture: the node becomes the selected one and the caret.
    /// Returns the node's check state (the owner's check-all box takes it).
    bool ClickLabel(CTreeCacheNode* node);
    /// The view's caret moved (keyboard or click).
    void SetCaret(CTreeCacheNode* node) { m_Caret = node; }
    CTreeCacheNode* GetCaret() const { return m_Caret; }

    void SetLastChangedItem(CTreeCacheNode* node) { m_LastChanged = node; }
    CTreeCacheNode* GetLastChangedItem() const { return m_LastChanged; }
    CTreeCacheNode* GetSelectedItem() const { return m_Selected; }
    /// The selected node goes back to the first top-level node.
    void ResetSelectedItem() { m_Selected = GetFirstTopLevel(); }
    /// Whether the last changed node is the first top-level node and it alone stands for every file
    /// (it is the only top-level node).
    bool IsLastChangedRoot() const;
    CTreeCacheNode* GetFirstTopLevel() const { return m_Root.GetFirstChild(); }
    /// The invisible root whose children are the top-level nodes.
    CTreeCacheNode& GetRootNode() { return m_Root; }
    bool IsEmpty() const { return !m_Root.HasChildren(); }

    /// The keys of the checked nodes: a sentinel when the last changed node stands for every file,
    /// else the keys of every checked leaf ("Telquaris_UNCHECKALL" when there are none).
    void GetCheckedKeys(tagFilterKeys* keys) const;
    /// The keys of the caret's selection (by default the caret's own key); false when the selection
    /// is the first top-level node or yields no key (no selection filter then).
    virtual bool GetSelectedKeys(tagFilterKeys* keys) const;
    /// The key of the last changed node; false when there is none or it is the first top-level node.
    virtual bool GetLastChangedKey(CString* key) const;

    /// Empties the model and the view. The last changed, selected and caret nodes are cleared too:
    /// their handles would name deleted nodes.
    void DeleteAllNodes();
    /// The view is gone: no node has a view handle any more.
    void ForgetViewItems();
    /// Rewrites the labels whose counts changed since the last call (once per batch of additions).
    void FlushLabels();

protected:
    /// Appends the keys of one checked leaf; false when it has none.
    virtual bool AppendItemKeys(const CTreeCacheNode* leaf, std::vector<CString>* keys,
                                std::set<CString>* seen) const;
    /// A new node under parent, shown in the view at its sorted place. Null when the view could not
    /// show it (nothing is added then) or the name is taken.
    CTreeCacheNode* InsertNode(CTreeCacheNode* parent, const CString& name, const CString& text, int32_t image,
                               bool checked, bool pinned = false);
    /// InsertNode, and the new node gets its key.
    CTreeCacheNode* InsertKeyedNode(CTreeCacheNode* parent, const CString& name, const CString& text, int32_t image,
                                    bool checked, const CString& key);
    /// Adds one to a node's count; its label is rewritten at the next FlushLabels.
    void AddToCount(CTreeCacheNode* node);
    /// The child of parent with that name, counted once more; null when there is none yet.
    CTreeCacheNode* FindCounted(CTreeCacheNode* parent, const CString& name);
    /// The counted trees' single top-level node (all files), counted once more or made with that
    /// label; created tells whether it is new. Null when the view could not show it.
    CTreeCacheNode* CountTopNode(const CString& text, bool checked, bool* created);
    /// After an addition that created the top-level node: expand and select it, and let the first
    /// top-level node stand for every file.
    void ExpandNewTopNode(CTreeCacheNode* node);
    static void AppendUnique(const CString& key, std::vector<CString>* keys, std::set<CString>* seen);

    ITreeView* m_View = nullptr;

private:
    void CollectCheckedLeaves(const CTreeCacheNode* node, std::vector<CString>* keys, std::set<CString>* seen) const;
    void SetDescendants(CTreeCacheNode* node, bool checked);

    EFilterKind m_Kind;
    bool m_Counted;
    CTreeCacheNode m_Root;
    CTreeCacheNode* m_LastChanged = nullptr;
    CTreeCacheNode* m_Selected = nullptr;
    CTreeCacheNode* m_Caret = nullptr;
    std::vector<CTreeCacheNode*> m_DirtyLabels;
};
