// CTimeTreeCtrl: the date tree of the results page.
#pragma once

#include "ui/results/TimeTreeModel.h"
#include "ui/win32/CheckTreeCtrl.h"

/// The check-box tree of the found files' dates (control id 102), with the clock picture.
class CTimeTreeCtrl : public CCheckTreeCtrl {
public:
    CTimeTreeCtrl() : CCheckTreeCtrl(std::make_unique<CTimeTreeModel>()) {}
    CTimeTreeModel& TimeModel() { return static_cast<CTimeTreeModel&>(Model()); }
    bool AddTime(const CString& timeText, bool checked) { return TimeModel().AddTime(timeText, checked); }

protected:
    void InitImageLists() override;
};
