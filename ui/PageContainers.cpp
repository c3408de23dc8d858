// The main window's page containers and their builder callbacks.
#include "ui/PageContainers.h"

#include "app/FileNames.h"
#include "app/Trace.h"
#include "dui/markup/DialogBuilder.h"

#include <functional>
#include <memory>
#include <string_view>

using namespace DuiLib;

namespace {

std::vector<CString>& LayoutErrors() {
    static std::vector<CString> errors;
    return errors;
}

struct tagNoCallback {};

template <class TCallback>
std::unique_ptr<CPageBuilderCallback> MakeCallback(CPaintManagerUI* manager, CControlUI* parent) {
    if constexpr (std::is_same_v<TCallback, tagNoCallback>)
        return nullptr;
    else
        return std::make_unique<TCallback>(manager, parent);
}

} // namespace

CPageContainerUI::CPageContainerUI(CPaintManagerUI* manager, CControlUI* parent, const char16_t* layoutName,
                                   IDialogBuilderCallback* callback) {
    const CString file = MakeSkinFileName(layoutName);
    std::vector<uint8_t> bytes;
    // A layout the skin does not have leaves the page empty, as the pages no layout uses are.
    if (!CPaintManagerUI::LoadResourceFile(file, &bytes))
        return;
    CDialogBuilder builder;
    CControlUI* root = builder.CreateFromText(CString::FromUtf8(std::string_view(
                                                  reinterpret_cast<const char*>(bytes.data()), bytes.size())),
                                              file, callback, manager, parent ? parent : this);
    if (root) {
        Add(root);
        return;
    }
    RemoveAll();
    LayoutErrors().push_back(builder.GetLastError());
    TraceDebug(u"page layout: %s\n", builder.GetLastError());
}

CPageContainerUI::~CPageContainerUI() = default;

const std::vector<CString>& CPageContainerUI::GetLayoutErrors() {
    return LayoutErrors();
}

void CPageContainerUI::ClearLayoutErrors() {
    LayoutErrors().clear();
}

namespace {

template <class TCallback>
std::unique_ptr<CPageBuilderCallback> CallbackFor(CPaintManagerUI* manager, CControlUI* parent) {
    return MakeCallback<TCallback>(manager, parent);
}

} // namespace

#define DRAVOLIN_PAGE_CONTAINER_BODY(ClassName, Layout, Callback)                                             \
    ClassName::ClassName(CPaintManagerUI* manager, CControlUI* parent)                                       \
        : CPageContainerUI(manager, parent, Layout, CallbackFor<Callback>(manager, parent).get()) {}          \
    ClassName::~ClassName() = default;

DRAVOLIN_PAGE_CONTAINER_BODY(CHomeUI, u"HomeCtrl", tagNoCallback)
DRAVOLIN_PAGE_CONTAINER_BODY(CDiskList, u"DiskListCtrl", CFuncTabBuilderCallbackEx)
DRAVOLIN_PAGE_CONTAINER_BODY(CAllDiskList, u"AllDiskListCtrl", CFuncTabBuilderCallbackEx)
DRAVOLIN_PAGE_CONTAINER_BODY(CRemoveableDiskList, u"RemoveableDiskListCtrl", CFuncTabBuilderCallbackEx)
DRAVOLIN_PAGE_CONTAINER_BODY(CPartitionRecvCtrl, u"PartitionRecvCtrl", CPartitionRecvBuilderCallbackEx)
DRAVOLIN_PAGE_CONTAINER_BODY(CHDPartList, u"HDPartListCtrl", CFuncTabBuilderCallbackEx)
DRAVOLIN_PAGE_CONTAINER_BODY(CFileTypeCtrl, u"FileTypeCtrl", CFuncTabBuilderCallbackEx)
DRAVOLIN_PAGE_CONTAINER_BODY(CScanCtrl, u"ScanCtrl", tagNoCallback)
DRAVOLIN_PAGE_CONTAINER_BODY(CScanResultCtrl, u"ScanResultCtrl", tagNoCallback)
DRAVOLIN_PAGE_CONTAINER_BODY(CFindLostPartCtrl, u"FindLostPartCtrl", tagNoCallback)
DRAVOLIN_PAGE_CONTAINER_BODY(CSuperScanResultCtrl, u"SuperScanResultCtrl", tagNoCallback)
DRAVOLIN_PAGE_CONTAINER_BODY(CFuncTabCtrl, u"FuncTabCtrl", tagNoCallback)
DRAVOLIN_PAGE_CONTAINER_BODY(CLostDiskList, u"LostDiskListCtrl", tagNoCallback)
DRAVOLIN_PAGE_CONTAINER_BODY(CRecoverFileCtrl, u"RecoverFileCtrl", CRecoverFileBuilderCallbackEx)
DRAVOLIN_PAGE_CONTAINER_BODY(CRecoverRemoveableCtrl, u"RecoverRemoveableCtrl", CRecoverRemoveableBuilderCallbackEx)
DRAVOLIN_PAGE_CONTAINER_BODY(CMobileConnectCtrl, u"MobileConnectCtrl", tagNoCallback)
DRAVOLIN_PAGE_CONTAINER_BODY(CMobileSelectRecvCtrl, u"MobileSelectRecvCtrl", tagNoCallback)
DRAVOLIN_PAGE_CONTAINER_BODY(CMobileImageCtrl, u"MobileImageCtrl", tagNoCallback)
DRAVOLIN_PAGE_CONTAINER_BODY(CMobileImageCheckCtrl, u"MobileImageCheckCtrl", tagNoCallback)
DRAVOLIN_PAGE_CONTAINER_BODY(CMobileDiskListCtrl, u"MobileDiskListCtrl", tagNoCallback)
DRAVOLIN_PAGE_CONTAINER_BODY(CMobileSelectSQLiteCtrl, u"MobileSelectSQLiteCtrl", tagNoCallback)
DRAVOLIN_PAGE_CONTAINER_BODY(CMobileScanSQLiteCtrl, u"MobileScanSQLiteCtrl", tagNoCallback)
DRAVOLIN_PAGE_CONTAINER_BODY(CMobileScanSQLiteResultCtrl, u"MobileScanSQLiteResultCtrl", tagNoCallback)

#undef DRAVOLIN_PAGE_CONTAINER_BODY

namespace {

using PageFactory = CControlUI* (*)(CPaintManagerUI*, CControlUI*);

struct tagPageTag {
    std::u16string_view m_Tag;
    PageFactory m_Make;
};

template <class T> CControlUI* Make(CPaintManagerUI* manager, CControlUI* parent) {
    return new T(manager, parent);
}

CControlUI* FindAndMake(const tagPageTag* begin, const tagPageTag* end, const char16_t* className,
                        CPaintManagerUI* manager, CControlUI* parent) {
    if (!className)
        return nullptr;
    const std::u16string_view tag(className);
    for (const tagPageTag* entry = begin; entry != end; ++entry)
        if (entry->m_Tag == tag)
            return entry->m_Make(manager, parent);
    return nullptr;
}

constexpr tagPageTag kFuncTabTags[] = {{u"FuncTabCtrl", &Make<CFuncTabCtrl>}};

constexpr tagPageTag kRecoverFileTags[] = {
    {u"DiskListCtrl", &Make<CDiskList>},
    {u"ScanCtrl", &Make<CScanCtrl>},
    {u"ScanResultCtrl", &Make<CScanResultCtrl>},
    {u"SuperScanResultCtrl", &Make<CSuperScanResultCtrl>},
};

constexpr tagPageTag kRecoverRemoveableTags[] = {
    {u"RemoveableDiskList", &Make<CRemoveableDiskList>},
    {u"ScanCtrl", &Make<CScanCtrl>},
    {u"ScanResultCtrl", &Make<CScanResultCtrl>},
    {u"SuperScanResultCtrl", &Make<CSuperScanResultCtrl>},
};

constexpr tagPageTag kPartitionRecvTags[] = {
    {u"LostDiskList", &Make<CLostDiskList>},
    {u"FuncTabCtrl", &Make<CFuncTabCtrl>},
};

constexpr tagPageTag kMainTags[] = {
    {u"HomeCtrl", &Make<CHomeUI>},
    {u"DiskListCtrl", &Make<CDiskList>},
    {u"PartitionFormated", &Make<CAllDiskList>},
    {u"RemoveableDiskList", &Make<CRemoveableDiskList>},
    {u"PartitionRecvCtrl", &Make<CPartitionRecvCtrl>},
    {u"HDPartListCtrl", &Make<CHDPartList>},
    {u"FileTypeCtrl", &Make<CFileTypeCtrl>},
    {u"ScanCtrl", &Make<CScanCtrl>},
    {u"ScanResultCtrl", &Make<CScanResultCtrl>},
    {u"FindLostPartCtrl", &Make<CFindLostPartCtrl>},
    {u"SuperScanResultCtrl", &Make<CSuperScanResultCtrl>},
    {u"RecoverFileCtrl", &Make<CRecoverFileCtrl>},
    {u"RecoverRemoveableCtrl", &Make<CRecoverRemoveableCtrl>},
    {u"MobileConnectCtrl", &Make<CMobileConnectCtrl>},
    {u"MobileSelectRecvCtrl", &Make<CMobileSelectRecvCtrl>},
    {u"MobileImageCtrl", &Make<CMobileImageCtrl>},
    {u"MobileImageCheckCtrl", &Make<CMobileImageCheckCtrl>},
    {u"MobileDiskListCtrl", &Make<CMobileDiskListCtrl>},
    {u"MobileSelectSQLiteCtrl", &Make<CMobileSelectSQLiteCtrl>},
    {u"MobileScanSQLiteCtrl", &Make<CMobileScanSQLiteCtrl>},
    {u"MobileScanSQLiteResultCtrl", &Make<CMobileScanSQLiteResultCtrl>},
};

} // namespace

CControlUI* CFuncTabBuilderCallbackEx::CreateControl(const char16_t* className) {
    return FindAndMake(std::begin(kFuncTabTags), std::end(kFuncTabTags), className, m_Manager, m_Parent);
}

CControlUI* CRecoverFileBuilderCallbackEx::CreateControl(const char16_t* className) {
    return FindAndMake(std::begin(kRecoverFileTags), std::end(kRecoverFileTags), className, m_Manager, m_Parent);
}

CControlUI* CRecoverRemoveableBuilderCallbackEx::CreateControl(const char16_t* className) {
    return FindAndMake(std::begin(kRecoverRemoveableTags), std::end(kRecoverRemoveableTags), className, m_Manager,
                       m_Parent);
}

CControlUI* CPartitionRecvBuilderCallbackEx::CreateControl(const char16_t* className) {
    return FindAndMake(std::begin(kPartitionRecvTags), std::end(kPartitionRecvTags), className, m_Manager,
                       m_Parent);
}

CControlUI* CreateMainPageControl(const char16_t* className, CPaintManagerUI* manager) {
    return FindAndMake(std::begin(kMainTags), std::end(kMainTags), className, manager, nullptr);
}
