// CTimeTreeModel: the date tree's model.
#include "ui/results/TimeTreeModel.h"

#include "app/LangFile.h"
#include "app/LangTextCache.h"

// Sorts time texts into three counted levels: AddTime cuts a text into year, month and day, gets
// the top node from CountTopNode, then finds or inserts the year and the day beneath it. AddTimes
// feeds it a list, ignoring refused texts. MakeDayText makes the day's label and falls back to
// month-day when the language has no date format or formatting fails.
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
    // For "2015-06-20  10:30" the year is 2015 and rest starts at "06", so the next dash splits
    // month from day.
    const CString rest = timeText.Mid(5);
    const int dash = rest.Find(u'-');
    if (dash < 0)
        return false;
    const CString month = rest.Left(dash);
    const CString day = rest.Mid(dash + 1, 2);

    bool newTop = false;
    CTreeCacheNode* top = CountTopNode(g_LangTextCache.AllDate, checked, &newTop);
    if (!top)
        return false;
    CTreeCacheNode* yearNode = FindCounted(top, year);
    if (!yearNode)
        yearNode = InsertKeyedNode(top, year, year, 0, checked, year);
    if (yearNode) {
        const CString dayName = month + u"-" + day;
        if (!FindCounted(yearNode, dayName))
            InsertKeyedNode(yearNode, dayName, MakeDayText(month, day), 0, checked, year + u"-" + dayName);
    }
    // Expanding comes last because a tree view does not expand an item that has no children yet.
    if (newTop)
        ExpandNewTopNode(top);
    return true;
}

void CTimeTreeModel::AddTimes(const std::vector<CString>& list) {
    for (const CString& item : list)
        (void)AddTime(item, true);
}
