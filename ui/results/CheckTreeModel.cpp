// CCheckTreeModel: check propagation, the checked keys and the node bookkeeping of a filter tree.
#include "ui/results/CheckTreeModel.h"

// Keeps a filter tree's check marks, counts and selection in its own nodes and mirrors them to a
// view when one is attached. A click on a box changes the node, then its descendants, then its
// ancestors, and is remembered as the last change. The key getters later turn that state into a
// key list for filtering or checking rows. While the tree is filled, nodes are inserted with a
// count of one and counted up on repeats, and their labels wait for FlushLabels.
void CCheckTreeModel::SetCheckState(CTreeCacheNode* node, bool checked) {
    if (!node)
        return;
    node->m_Checked = checked;
    if (m_View && node->m_Item)
        m_View->SetNodeCheck(*node);
}

void CCheckTreeModel::SetDescendants(CTreeCacheNode* node, bool checked) {
    for (auto& entry : node->Children()) {
        SetDescendants(entry.second.get(), checked);
        SetCheckState(entry.second.get(), checked);
    }
}

// The node's own mark is not set here, so the caller sets it first, as ToggleBox does.
void CCheckTreeModel::PropagateCheck(CTreeCacheNode* node, bool checked) {
    if (!node)
        return;
    SetDescendants(node, checked);
    CTreeCacheNode* item = node;
    bool state = checked;
    for (CTreeCacheNode* parent = item->GetParent(); parent && parent != &m_Root; parent = item->GetParent()) {
        bool all = true;
        // The item just handled is left out because its state is already known.
        for (auto& entry : parent->Children())
            if (entry.second.get() != item && entry.second->m_Checked != state)
                all = false;
        // A parent is checked only when all its children are. With B and C under A, checking B
        // while C is unchecked leaves A unchecked, and that state is then carried further up.
        const bool parentState = all ? state : false;
        SetCheckState(parent, parentState);
        item = parent;
        state = parentState;
    }
}

bool CCheckTreeModel::ToggleBox(CTreeCacheNode* node) {
    if (!node)
        return false;
    m_LastChanged = node;
    const bool newState = !node->m_Checked;
    SetCheckState(node, newState);
    PropagateCheck(node, newState);
    return newState;
}

// Selecting a label changes no check mark. A click on no node still leaves the first top-level
// node as the default selection.
bool CCheckTreeModel::ClickLabel(CTreeCacheNode* node) {
    if (!m_Selected)
        m_Selected = GetFirstTopLevel();
    if (!node)
        return false;
    m_Selected = node;
    m_Caret = node;
    if (m_View && node->m_Item)
        m_View->SelectNode(*node);
    return node->m_Checked;
}

bool CCheckTreeModel::IsLastChangedRoot() const {
    const CTreeCacheNode* first = GetFirstTopLevel();
    // With two top-level nodes the first one no longer stands for every file, so a change to it is
    // handled through the checked leaves.
    return first && m_LastChanged == first && m_Root.Children().size() == 1;
}

void CCheckTreeModel::GetCheckedKeys(tagFilterKeys* keys) const {
    keys->m_Role = EKeyRole::kCheckMarks;
    keys->m_Kind = m_Kind;
    keys->m_Keys.clear();
    if (IsLastChangedRoot()) {
        keys->m_Keys.emplace_back(m_LastChanged->m_Checked ? kCheckAllKey : kUncheckAllKey);
        return;
    }
    // Every top-level node is walked: a tree of two drives checks the files of both.
    std::set<CString> seen;
    for (auto& entry : m_Root.Children())
        CollectCheckedLeaves(entry.second.get(), &keys->m_Keys, &seen);
    // ApplyKeysToList does nothing for an empty list, so this entry is what allows the last
    // remaining marks to be cleared.
    if (keys->m_Keys.empty())
        keys->m_Keys.emplace_back(kUncheckAllKey);
}

void CCheckTreeModel::CollectCheckedLeaves(const CTreeCacheNode* node, std::vector<CString>* keys,
                                           std::set<CString>* seen) const {
    // Only leaves give keys; a checked branch is represented by the leaves below it.
    if (node->HasChildren()) {
        for (auto& entry : node->Children())
            CollectCheckedLeaves(entry.second.get(), keys, seen);
    } else if (node->m_Checked) {
        AppendItemKeys(node, keys, seen);
    }
}

bool CCheckTreeModel::AppendItemKeys(const CTreeCacheNode* leaf, std::vector<CString>* keys,
                                     std::set<CString>* seen) const {
    if (leaf->m_Key.IsEmpty())
        return false;
    AppendUnique(leaf->m_Key, keys, seen);
    return true;
}

void CCheckTreeModel::AppendUnique(const CString& key, std::vector<CString>* keys, std::set<CString>* seen) {
    // The set only detects repeats, while the vector keeps the order in which the keys were first
    // met.
    if (seen->insert(key).second)
        keys->push_back(key);
}

bool CCheckTreeModel::GetSelectedKeys(tagFilterKeys* keys) const {
    keys->m_Role = EKeyRole::kVisibility;
    keys->m_Kind = m_Kind;
    keys->m_Keys.clear();
    // The first top-level node gives no key: the caller gets false and an empty list.
    if (!m_Caret || m_Caret == GetFirstTopLevel() || m_Caret->m_Key.IsEmpty())
        return false;
    keys->m_Keys.push_back(m_Caret->m_Key);
    return true;
}

bool CCheckTreeModel::GetLastChangedKey(CString* key) const {
    if (!m_LastChanged || m_LastChanged == GetFirstTopLevel() || m_LastChanged->m_Key.IsEmpty())
        return false;
    *key = m_LastChanged->m_Key;
    return true;
}

void CCheckTreeModel::DeleteAllNodes() {
    // These are plain pointers into the tree, so they are cleared before any node is destroyed.
    m_LastChanged = nullptr;
    m_Selected = nullptr;
    m_Caret = nullptr;
    m_DirtyLabels.clear();
    // The view goes first: while it deletes its nodes it may still report them (a selection that
    // moves), and the nodes it reports must exist until it is done.
    if (m_View)
        m_View->DeleteAllViewNodes();
    while (m_Root.HasChildren())
        m_Root.RemoveChild(m_Root.GetFirstChild());
}

CTreeCacheNode* CCheckTreeModel::InsertNode(CTreeCacheNode* parent, const CString& name, const CString& text,
                                            int32_t image, bool checked, bool pinned) {
    CTreeCacheNode* node = parent->AddChild(name, pinned);
    if (!node)
        return nullptr;
    node->m_Text = text;
    node->m_Image = image;
    node->m_Checked = checked;
    node->m_Count = 1;
    node->m_ShowCount = m_Counted;
    if (m_View) {
        // The model's root is not shown, so a top-level node is handed to the view with no parent.
        // The node is linked first because its previous sibling tells the view where to place it.
        CTreeCacheNode* viewParent = parent == &m_Root ? nullptr : parent;
        node->m_Item = m_View->InsertNode(*node, viewParent, node->GetPrevSibling());
        if (!node->m_Item) {
            // Taking the node out again keeps the model free of nodes that the attached view does
            // not show.
            parent->RemoveChild(node);
            return nullptr;
        }
    }
    return node;
}

void CCheckTreeModel::AddToCount(CTreeCacheNode* node) {
    ++node->m_Count;
    // The flag puts a node in the list only once, so 1000 counts between two flushes cost one
    // label update.
    if (node->m_ShowCount && !node->m_LabelDirty) {
        node->m_LabelDirty = true;
        m_DirtyLabels.push_back(node);
    }
}

CTreeCacheNode* CCheckTreeModel::InsertKeyedNode(CTreeCacheNode* parent, const CString& name, const CString& text,
                                                 int32_t image, bool checked, const CString& key) {
    CTreeCacheNode* node = InsertNode(parent, name, text, image, checked);
    // The key is set after the view insertion, so the view's InsertNode sees the node without it.
    if (node)
        node->m_Key = key;
    return node;
}

CTreeCacheNode* CCheckTreeModel::FindCounted(CTreeCacheNode* parent, const CString& name) {
    CTreeCacheNode* node = parent->FindChild(name);
    // Finding a node counts as one more use; on null the caller has to insert it, and InsertNode
    // starts the count at 1.
    if (node)
        AddToCount(node);
    return node;
}

CTreeCacheNode* CCheckTreeModel::CountTopNode(const CString& text, bool checked, bool* created) {
    *created = false;
    // An existing first node is reused whatever text is passed; text and checked matter only when
    // it is created.
    if (CTreeCacheNode* top = m_Root.GetFirstChild()) {
        AddToCount(top);
        return top;
    }
    CTreeCacheNode* top = InsertNode(&m_Root, text, text, 0, checked);
    *created = top != nullptr;
    return top;
}

void CCheckTreeModel::FlushLabels() {
    for (CTreeCacheNode* node : m_DirtyLabels) {
        node->m_LabelDirty = false;
        if (m_View && node->m_Item)
            m_View->SetNodeLabel(*node);
    }
    m_DirtyLabels.clear();
}

void CCheckTreeModel::ExpandNewTopNode(CTreeCacheNode* node) {
    // The top node counts as the last change before any click, so a tree with a single top-level
    // node first yields a check-all or uncheck-all key.
    m_LastChanged = GetFirstTopLevel();
    m_Caret = node;
    if (m_View && node->m_Item) {
        m_View->ExpandNode(*node);
        m_View->SelectNode(*node);
    }
}

namespace {

void ForgetItems(CTreeCacheNode* node) {
    // A zero item marks a node as absent from the view, so later updates change the model alone
    // and skip the view calls.
    node->m_Item = 0;
    for (auto& entry : node->Children())
        ForgetItems(entry.second.get());
}

} // namespace

void CCheckTreeModel::ForgetViewItems() { ForgetItems(&m_Root); }
