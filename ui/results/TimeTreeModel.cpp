// CTimeTreeModel: the date tree's model.
#include "ui/results/TimeTreeModel.h"

#include "app/LangFile.h"
#include "app/LangTextCache.h"

CString CTimeTreeModel::MakeDayText(const CString& month, const CString& day) {
    const CString& format = g_LangTextCache.DateFormat;
    CString out;
    if (!format.IsEmpty() && TryFormatText(&out, format.GetString(), month, day))
        return out;
    return month + u"-" + day;
}

bool CTimeTreeModel::AddTime(const CString& timeText, bool checked) {
    if (timeText.GetLength() < 5)
        return false;
    const CString year = timeText.Left(4);
    const CString rest = timeText.Mid(5);
    const int dash = rest.Find(u'-');
    if (dash < 0)
        return false;
    const CString month = rest.Left(dash);
    const CString day = rest.Mid(dash + 1, 2);

    CTreeCacheNode& root = GetRootNode();
    const CString& allDate = g_LangTextCache.AllDate;
    CTreeCacheNode* top = root.GetFirstChild();
    bool newTop = false;
    if (!top) {
        top = InsertNode(&root, allDate, allDate, 0, checked);
        if (!top)
            return false;
        newTop = true;
    } else {
        AddToCount(top);
    }
    CTreeCacheNode* yearNode = top->FindChild(year);
    if (!yearNode) {
        yearNode = InsertNode(top, year, year, 0, checked);
        if (yearNode)
            yearNode->m_Key = year;
    } else {
        AddToCount(yearNode);
    }
    if (yearNode) {
        const CString dayName = month + u"-" + day;
        CTreeCacheNode* dayNode = yearNode->FindChild(dayName);
        if (!dayNode) {
            dayNode = InsertNode(yearNode, dayName, MakeDayText(month, day), 0, checked);
            if (dayNode)
                dayNode->m_Key = year + u"-" + dayName;
        } else {
            AddToCount(dayNode);
        }
    }
    if (newTop)
        ExpandNewTopNode(top);
    return true;
}

bool CTimeTreeModel::GetSelectedKeys(tagFilterKeys* keys) const {
    keys->m_Role = EKeyRole::kVisibility;
    keys->m_Kind = EFilterKind::kDate;
    keys->m_Keys.clear();
    const CTreeCacheNode* caret = GetCaret();
    if (!caret || caret == GetFirstTopLevel() || caret->m_Key.IsEmpty())
        return false;
    keys->m_Keys.push_back(caret->m_Key);
    return true;
}

void CTimeTreeModel::AddTimes(const std::vector<CString>& list) {
    for (const CString& item : list)
        (void)AddTime(item, true);
}
