// CTreeCacheNode: one node of a filter tree's model.
#include "ui/results/TreeCacheNode.h"

#include "platform/Format.h"

// Keeps a node's children in an ordered map that owns them, while each child points back to its
// parent without owning it. AddChild, RemoveChild and GetPrevSibling build the same key from the
// pinned flag and the name, so neither may change while a node is in the map.
CTreeCacheNode* CTreeCacheNode::AddChild(const CString& name, bool pinned) {
    auto node = std::make_unique<CTreeCacheNode>();
    node->m_Name = name;
    node->m_Pinned = pinned;
    node->m_pParent = this;
    CTreeCacheNode* raw = node.get();
    // On a duplicate key the existing child stays, the new node is destroyed, and raw must not be
    // handed out.
    const bool inserted = m_Children.emplace(ChildKey(pinned ? kPinned : kNormal, name), std::move(node)).second;
    return inserted ? raw : nullptr;
}

void CTreeCacheNode::RemoveChild(const CTreeCacheNode* child) {
    if (child)
        m_Children.erase(ChildKey(child->m_Pinned ? kPinned : kNormal, child->m_Name));
}

CTreeCacheNode* CTreeCacheNode::GetPrevSibling() const {
    if (!m_pParent)
        return nullptr;
    const ChildMap& siblings = m_pParent->m_Children;
    auto at = siblings.find(ChildKey(m_Pinned ? kPinned : kNormal, m_Name));
    if (at == siblings.end() || at == siblings.begin())
        return nullptr;
    return std::prev(at)->second.get();
}

CTreeCacheNode* CTreeCacheNode::GetRoot() {
    CTreeCacheNode* node = this;
    while (node->m_pParent)
        node = node->m_pParent;
    return node;
}

CString CTreeCacheNode::GetLabel() const {
    return m_ShowCount ? FormatText(u"%s(%d)", m_Text, m_Count) : m_Text;
}
