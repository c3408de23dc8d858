// CPathTreeModel: the folder tree's model.
#include "ui/results/PathTreeModel.h"

#include "app/LangTextCache.h"

CString CPathTreeModel::RootDirText() { return g_LangTextCache.RootDir; }

bool CPathTreeModel::AddPath(const CString& folder, bool checked) {
    if (folder.IsEmpty())
        return false;
    // Components as the path functions split them: at backslashes, the first one kept even when
    // empty (a path that begins with "\"), later empty ones (doubled backslashes, the end) skipped.
    std::vector<CString> parts;
    const std::u16string_view text = folder.View();
    size_t start = 0;
    while (start <= text.size()) {
        const size_t slash = text.find(u'\\', start);
        const size_t end = slash == std::u16string_view::npos ? text.size() : slash;
        if (end > start || parts.empty())
            parts.emplace_back(text.substr(start, end - start));
        if (slash == std::u16string_view::npos)
            break;
        start = slash + 1;
    }
    if (parts.size() == 1 && folder.Find(u'\\') < 0 && parts[0].IsEmpty())
        return false;
    parts[0].MakeUpper();

    CTreeCacheNode* node = &GetRootNode();
    CTreeCacheNode* newDrive = nullptr;
    CString key;
    for (size_t i = 0; i < parts.size(); ++i) {
        key += parts[i];
        key += u'\\';
        CTreeCacheNode* child = node->FindChild(parts[i]);
        if (!child) {
            const bool drive = i == 0;
            const CString label = drive && parts[i].IsEmpty() ? m_EmptyDriveLabel : parts[i];
            child = InsertKeyedNode(node, parts[i], label, drive ? kPathImageDrive : kPathImageFolder, checked, key);
            if (!child)
                break;
            if (drive)
                newDrive = child;
        }
        node = child;
    }

    // A drive's root itself: the files lying directly in it get a node of their own, first.
    const CString rootDir = RootDirText();
    const bool isRoot = parts.size() == 1 && folder.GetLength() == parts[0].GetLength() + 1;
    if (isRoot && !rootDir.IsEmpty()) {
        CTreeCacheNode* drive = GetRootNode().FindChild(parts[0]);
        if (drive && !drive->FindPinnedChild(rootDir)) {
            CTreeCacheNode* files = InsertNode(drive, rootDir, rootDir, kPathImageFolder, checked, true);
            if (files)
                files->m_Key = drive->m_Key + rootDir;
        }
    }
    if (newDrive)
        ExpandNewTopNode(newDrive);
    return true;
}

bool CPathTreeModel::AppendItemKeys(const CTreeCacheNode* leaf, std::vector<CString>* keys,
                                    std::set<CString>* seen) const {
    if (leaf->m_Key.IsEmpty())
        return false;
    AppendUnique(leaf->m_Key, keys, seen);
    // The ticked folders above the leaf, up to (not including) the drive, so that the files lying
    // directly in them pass too.
    for (const CTreeCacheNode* up = leaf->GetParent(); up && up->GetParent() && up->GetParent()->GetParent();
         up = up->GetParent()) {
        if (!up->m_Checked)
            break;
        AppendUnique(up->m_Key, keys, seen);
    }
    return true;
}

void CPathTreeModel::AddPaths(const std::vector<CString>& list) {
    for (const CString& item : list)
        (void)AddPath(item, true);
}
