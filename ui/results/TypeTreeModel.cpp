// CTypeTreeModel: the type tree's model.
#include "ui/results/TypeTreeModel.h"

#include "app/LangTextCache.h"
#include "ui/results/FileCategoryTable.h"

bool CTypeTreeModel::AddExtension(const CString& extension, bool checked) {
    CTreeCacheNode& root = GetRootNode();
    const CString& allType = g_LangTextCache.AllType;
    CTreeCacheNode* top = root.GetFirstChild();
    bool newTop = false;
    if (!top) {
        top = InsertNode(&root, allType, allType, 0, checked);
        if (!top)
            return false;
        newTop = true;
    } else {
        AddToCount(top);
    }
    const int32_t category = g_FileCategories.GetCategory(extension);
    const CString name = g_FileCategories.GetCategoryName(category);
    CTreeCacheNode* categoryNode = top->FindChild(name);
    if (!categoryNode) {
        categoryNode = InsertNode(top, name, name, category, checked);
        if (categoryNode)
            categoryNode->m_Key = name;
    } else {
        AddToCount(categoryNode);
    }
    if (categoryNode) {
        CTreeCacheNode* extNode = categoryNode->FindChild(extension);
        if (!extNode) {
            extNode = InsertNode(categoryNode, extension, extension, category, checked);
            if (extNode)
                extNode->m_Key = extension;
        } else {
            AddToCount(extNode);
        }
    }
    if (newTop)
        ExpandNewTopNode(top);
    return true;
}

bool CTypeTreeModel::GetSelectedKeys(tagFilterKeys* keys) const {
    keys->m_Role = EKeyRole::kVisibility;
    keys->m_Kind = EFilterKind::kType;
    keys->m_Keys.clear();
    const CTreeCacheNode* caret = GetCaret();
    if (!caret || caret == GetFirstTopLevel())
        return false;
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
