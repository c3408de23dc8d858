// CTreeCacheNode: one node of a filter tree's model, with its children ordered by name.
#pragma once

#include "platform/String.h"

#include <cstdint>
#include <map>
#include <memory>
#include <utility>

/// A node of a check-box filter tree. The model mirrors the tree view, so that a key leads to its
/// node by ordered-map lookups (one per level) instead of a search through labels, and so that a new
/// node's place among its siblings is known without asking the view to sort.
class CTreeCacheNode {
public:
    /// Children in display order: pinned nodes first (the folder tree's root-files node), then by
    /// name in ordinal, case-sensitive order.
    using ChildKey = std::pair<int, CString>;
    using ChildMap = std::map<ChildKey, std::unique_ptr<CTreeCacheNode>>;

    CTreeCacheNode() = default;
    CTreeCacheNode(const CTreeCacheNode&) = delete;
    CTreeCacheNode& operator=(const CTreeCacheNode&) = delete;

    /// The child of that name (not pinned), or null; exact, case-sensitive.
    CTreeCacheNode* FindChild(const CString& name) const { return Find(ChildKey(kNormal, name)); }
    CTreeCacheNode* FindPinnedChild(const CString& name) const { return Find(ChildKey(kPinned, name)); }
    /// A new child of that name; null when one of that name exists already.
    CTreeCacheNode* AddChild(const CString& name, bool pinned = false);
    /// Removes a child (and its subtree) that the view could not show.
    void RemoveChild(const CTreeCacheNode* child);
    /// The sibling shown just before this node, or null when it comes first.
    CTreeCacheNode* GetPrevSibling() const;
    CTreeCacheNode* GetParent() const { return m_pParent; }
    /// The topmost ancestor (the model's invisible root).
    CTreeCacheNode* GetRoot();
    const CString& GetName() const { return m_Name; }
    bool IsPinned() const { return m_Pinned; }
    bool HasChildren() const { return !m_Children.empty(); }
    const ChildMap& Children() const { return m_Children; }
    CTreeCacheNode* GetFirstChild() const { return m_Children.empty() ? nullptr : m_Children.begin()->second.get(); }
    /// The label: the text, and for counted trees the count in parentheses.
    CString GetLabel() const;

    CString m_Text;          ///< the label's text before the count
    CString m_Key;           ///< the filter key of the node (empty for a node without one)
    int32_t m_Count = 0;     ///< files added under this node
    bool m_ShowCount = false;
    bool m_Checked = false;
    int32_t m_Image = 0;     ///< picture index of the view's normal image list
    uintptr_t m_Item = 0;    ///< the view's node, 0 while it has none
    bool m_LabelDirty = false;

private:
    static constexpr int kPinned = 0;
    static constexpr int kNormal = 1;
    CTreeCacheNode* Find(const ChildKey& key) const {
        const auto found = m_Children.find(key);
        return found == m_Children.end() ? nullptr : found->second.get();
    }

    CString m_Name;
    bool m_Pinned = false;
    CTreeCacheNode* m_pParent = nullptr;
    ChildMap m_Children;
};
