// CTypeTreeCtrl: the type tree of the results page.
#pragma once

#include "ui/results/TypeTreeModel.h"
#include "ui/win32/CheckTreeCtrl.h"

/// The check-box tree of the found files' categories and extensions (control id 103), with one
/// picture for all types and one per category.
class CTypeTreeCtrl : public CCheckTreeCtrl {
public:
    CTypeTreeCtrl() : CCheckTreeCtrl(std::make_unique<CTypeTreeModel>()) {}
    CTypeTreeModel& TypeModel() { return static_cast<CTypeTreeModel&>(Model()); }
    bool AddExtension(const CString& extension, bool checked) { return TypeModel().AddExtension(extension, checked); }

protected:
    void InitImageLists() override;
};
