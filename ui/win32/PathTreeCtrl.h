// CPathTreeCtrl: the folder tree of the results page.
#pragma once

#include "ui/results/PathTreeModel.h"
#include "ui/win32/CheckTreeCtrl.h"

/// The check-box tree of the found files' folders (control id 101), with the drive and folder pictures.
class CPathTreeCtrl : public CCheckTreeCtrl {
public:
    CPathTreeCtrl() : CCheckTreeCtrl(std::make_unique<CPathTreeModel>()) {}
    CPathTreeModel& PathModel() { return static_cast<CPathTreeModel&>(Model()); }
    bool AddPath(const CString& folder, bool checked) { return PathModel().AddPath(folder, checked); }

protected:
    void InitImageLists() override;
};
