// CTypeTreeModel: the type tree's model.
#include "ui/results/TypeTreeModel.h"

#include "app/LangTextCache.h"
#include "ui/results/FileCategoryTable.h"

// Places each extension under its category below one top node, inserting the levels that are
// missing, and turns the selected node into filter keys. AddExtension expands a new top node only
// after its children are in; AddExtensions repeats it for a list, each ticked. GetSelectedKeys
// works from the caret the base model remembers.
bool CTypeTreeModel::AddExtension(const CString& extension, bool checked) {
    bool newTop = false;
    CTreeCacheNode* top = CountTopNode(g_LangTextCache.AllType, checked, &newTop);
    if (!top)
        return false;
    const int32_t category = g_FileCategories.GetCategory(extension);
    const CString name = g_FileCategories.GetCategoryName(category);
    CTreeCacheNode* categoryNode = FindCounted(top, name);
    if (!categoryNode)
        categoryNode = InsertKeyedNode(top, name, name, category, checked, name);
    if (categoryNode && !FindCounted(categoryNode, extension))
        InsertKeyedNode(categoryNode, extension, extension, category, checked, extension);
    if (newTop)
        ExpandNewTopNode(top);
    return true;
}

// The keys are cleared first, so a false result leaves none behind. No caret, or the first
// top-level node, gives false.
bool CTypeTreeModel::GetSelectedKeys(tagFilterKeys* keys) const {
    keys->m_Role = EKeyRole::kVisibility;
    keys->m_Kind = EFilterKind::kType;
    keys->m_Keys.clear();
    const CTreeCacheNode* caret = GetCaret();
    if (!caret || caret == GetFirstTopLevel())
        return false;
    // A category with jpg and png beneath it gives those two keys, not its own; a node without
    // children gives its own key.
    if (caret->HasChildren()) {
        for (auto& entry : caret->Children())
            if (!entry.second->m_Key.IsEmpty())
                keys->m_Keys.push_back(entry.second->m_Key);
    } else if (!caret->m_Key.IsEmpty()) {
        keys->m_Keys.push_back(caret->m_Key);
    }
    return !keys->m_Keys.empty();
}

void CTypeTreeModel::AddExtensions(const std::vector<CString>& list) {
    for (const CString& item : list)
        (void)AddExtension(item, true);
}
