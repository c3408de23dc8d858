// CTimeTreeModel: the date tree's model, all dates, then years, then days, with their counts.
#pragma once

#include "ui/results/CheckTreeModel.h"

#include <vector>

/// Time texts read "%04d-%02d-%02d  %02d:%02d". A year's key is the year (2015), a day's key the
/// year, month and day as the time texts of that day begin (2015-06-20); the day's label is the
/// "DateFormat" text of the month and the day, with the count.
class CTimeTreeModel : public CCheckTreeModel {
public:
    CTimeTreeModel() : CCheckTreeModel(EFilterKind::kDate, true) {}

    /// Counts a file under its day; false (nothing added) when the text has no year-month-day shape.
    bool AddTime(const CString& timeText, bool checked);
    /// Adds every one of a list of time texts, each ticked, as one batch (the window redraws once).
    void AddTimes(const std::vector<CString>& list);
    /// The label of a day: the "DateFormat" text of the month and the day.
    static CString MakeDayText(const CString& month, const CString& day);
};
