// The main window's page containers: each loads a layout of its own from the skin into itself, so
// that every page lives in a file of its own; and the builder callbacks that create them by tag.
#pragma once

#include "dui/core/ContainerUI.h"
#include "dui/core/PaintManagerUI.h"
#include "dui/markup/BuilderTableUI.h"

#include <vector>

/// A plain container whose only child is the root of its layout. A layout missing from the skin
/// leaves it empty; a layout that is there but does not build leaves it empty too, and its error
/// ("file:line: message") is kept for the skin's tests and traced.
class CLayoutPageUI : public DuiLib::CContainerUI {
public:
    CLayoutPageUI(DuiLib::CPaintManagerUI* manager, DuiLib::CControlUI* parent, const char16_t* layoutName,
                     DuiLib::IDialogBuilderCallback* callback);
    ~CLayoutPageUI() override;

    /// The errors of layouts that were present and did not build, since the last ClearLayoutErrors.
    static const std::vector<CString>& GetLayoutErrors();
    static void ClearLayoutErrors();
};

#define DRAVOLIN_PAGE_CONTAINER(ClassName)                                                                    \
    class ClassName : public CLayoutPageUI {                                                               \
    public:                                                                                                   \
        ClassName(DuiLib::CPaintManagerUI* manager, DuiLib::CControlUI* parent);                              \
        ~ClassName() override;                                                                                \
    }

DRAVOLIN_PAGE_CONTAINER(CHomeUI);
DRAVOLIN_PAGE_CONTAINER(CDiskList);
DRAVOLIN_PAGE_CONTAINER(CAllDiskList);
DRAVOLIN_PAGE_CONTAINER(CRemoveableDiskList);
DRAVOLIN_PAGE_CONTAINER(CPartitionRecvCtrl);
DRAVOLIN_PAGE_CONTAINER(CHDPartList);
DRAVOLIN_PAGE_CONTAINER(CFileTypeCtrl);
DRAVOLIN_PAGE_CONTAINER(CScanCtrl);
DRAVOLIN_PAGE_CONTAINER(CScanResultCtrl);
DRAVOLIN_PAGE_CONTAINER(CFindLostPartCtrl);
DRAVOLIN_PAGE_CONTAINER(CSuperScanResultCtrl);
DRAVOLIN_PAGE_CONTAINER(CFuncTabCtrl);
DRAVOLIN_PAGE_CONTAINER(CLostDiskList);
DRAVOLIN_PAGE_CONTAINER(CRecoverFileCtrl);
DRAVOLIN_PAGE_CONTAINER(CRecoverRemoveableCtrl);
DRAVOLIN_PAGE_CONTAINER(CMobileConnectCtrl);
DRAVOLIN_PAGE_CONTAINER(CMobileSelectRecvCtrl);
DRAVOLIN_PAGE_CONTAINER(CMobileImageCtrl);
DRAVOLIN_PAGE_CONTAINER(CMobileImageCheckCtrl);
DRAVOLIN_PAGE_CONTAINER(CMobileDiskListCtrl);
DRAVOLIN_PAGE_CONTAINER(CMobileSelectSQLiteCtrl);
DRAVOLIN_PAGE_CONTAINER(CMobileScanSQLiteCtrl);
DRAVOLIN_PAGE_CONTAINER(CMobileScanSQLiteResultCtrl);

#undef DRAVOLIN_PAGE_CONTAINER

/// "FuncTabCtrl": the mode strip.
class CFuncTabBuilderCallbackEx : public DuiLib::CBuilderCallbackTableUI {
public:
    CFuncTabBuilderCallbackEx(DuiLib::CPaintManagerUI* manager, DuiLib::CControlUI* parent);
};

/// "DiskListCtrl", "ScanCtrl", "ScanResultCtrl", "SuperScanResultCtrl".
class CRecoverFileBuilderCallbackEx : public DuiLib::CBuilderCallbackTableUI {
public:
    CRecoverFileBuilderCallbackEx(DuiLib::CPaintManagerUI* manager, DuiLib::CControlUI* parent);
};

/// "RemoveableDiskList", "ScanCtrl", "ScanResultCtrl", "SuperScanResultCtrl".
class CRecoverRemoveableBuilderCallbackEx : public DuiLib::CBuilderCallbackTableUI {
public:
    CRecoverRemoveableBuilderCallbackEx(DuiLib::CPaintManagerUI* manager, DuiLib::CControlUI* parent);
};

/// "LostDiskList", "FuncTabCtrl".
class CPartitionRecvBuilderCallbackEx : public DuiLib::CBuilderCallbackTableUI {
public:
    CPartitionRecvBuilderCallbackEx(DuiLib::CPaintManagerUI* manager, DuiLib::CControlUI* parent);
};

/// The main window's own tags (the pages of "skin.xml" and the containers no layout uses), made
/// with its manager and no parent; null for any other tag.
DuiLib::CControlUI* CreateMainPageControl(const char16_t* className, DuiLib::CPaintManagerUI* manager);
