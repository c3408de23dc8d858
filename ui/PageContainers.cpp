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

// Builds the window's pages by reading each page's layout from the skin while the page is being
// constructed. A layout may name further pages by tag; its builder callback looks the tag up in a
// small table and constructs that page, which loads its own layout in turn. CreateMainPageControl
// is the entry for the outermost tags. Build failures of all pages gather in the one list returned
// here, which lives until the program ends and grows until ClearLayoutErrors empties it.
std::vector<CString>& LayoutErrors() {
    static std::vector<CString> errors;
    return errors;
}

// Marks a page whose layout names no other page. It is used only as a template argument and no
// object of it is made.
struct tagNoCallback {};

template <class TCallback>
std::unique_ptr<CBuilderCallbackTableUI> MakeCallback(CPaintManagerUI* manager, CControlUI* parent) {
    // The choice must be made at compile time: tagNoCallback has no constructor taking a manager
    // and a parent, so with a plain "if" the make_unique branch would not compile for it.
    if constexpr (std::is_same_v<TCallback, tagNoCallback>)
        return nullptr;
    else
        return std::make_unique<TCallback>(manager, parent);
}

} // namespace

// The whole build runs in this base constructor, before the derived page's own part exists.
// Virtual calls made on the page meanwhile reach the versions of CLayoutPageUI or its bases, not
// an override in the page class.
CLayoutPageUI::CLayoutPageUI(CPaintManagerUI* manager, CControlUI* parent, const char16_t* layoutName,
                                   IDialogBuilderCallback* callback) {
    const CString file = MakeSkinFileName(layoutName);
    std::vector<uint8_t> bytes;
    // A layout the skin does not have leaves the page empty, as the pages no layout uses are.
    if (!CPaintManagerUI::LoadResourceFile(file, &bytes))
        return;
    CDialogBuilder builder;
    // The byte count is passed along because the loaded bytes carry no terminating zero. The file
    // name goes with the text so that an error can say where it arose. A page made without a
    // parent, as the main window's pages are, serves as the builder's parent itself.
    CControlUI* root = builder.CreateFromText(CString::FromUtf8(std::string_view(
                                                  reinterpret_cast<const char*>(bytes.data()), bytes.size())),
                                              file, callback, manager, parent ? parent : this);
    if (root) {
        Add(root);
        return;
    }
    // Emptying the page after a failed build keeps the rule that a page holds either its complete
    // layout or nothing.
    RemoveAll();
    LayoutErrors().push_back(builder.GetLastError());
    TraceDebug(u"page layout: %s\n", builder.GetLastError());
}

CLayoutPageUI::~CLayoutPageUI() = default;

// Returns the shared list itself, not a copy, so a reference kept by the caller also shows later
// errors and becomes empty after ClearLayoutErrors.
const std::vector<CString>& CLayoutPageUI::GetLayoutErrors() {
    return LayoutErrors();
}

void CLayoutPageUI::ClearLayoutErrors() {
    LayoutErrors().clear();
}

namespace {

template <class TCallback>
std::unique_ptr<CBuilderCallbackTableUI> CallbackFor(CPaintManagerUI* manager, CControlUI* parent) {
    return MakeCallback<TCallback>(manager, parent);
}

} // namespace

// The callback is a temporary that lives until the base constructor call ends. It therefore
// outlasts the layout's build and is destroyed right after it, so nothing may keep the pointer for
// later. For tagNoCallback the pointer passed is null.
#define DRAVOLIN_PAGE_CONTAINER_BODY(ClassName, Layout, Callback)                                             \
    ClassName::ClassName(CPaintManagerUI* manager, CControlUI* parent)                                       \
        : CLayoutPageUI(manager, parent, Layout, CallbackFor<Callback>(manager, parent).get()) {}          \
    ClassName::~ClassName() = default;

// The second argument names the skin layout, which can differ from the tag that creates the page:
// "PartitionFormated" in the main table makes CAllDiskList, which loads "AllDiskListCtrl".
// Renaming one does not rename the other.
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

// Gives every page class a plain function of the same signature, so that its address can stand in
// the constant tables below.
template <class T> CControlUI* Make(CPaintManagerUI* manager, CControlUI* parent) {
    return MakeHostedControl<T>(manager, parent);
}

// CFuncTabCtrl has no callback of its own, so nesting ends here. The deepest chain is three pages:
// "RecoverFileCtrl" makes "DiskListCtrl", which makes "FuncTabCtrl". A new entry must not let a
// page reach itself through its tags, or construction would never end.
constexpr tagBuilderEntryUI kFuncTabTags[] = {{u"FuncTabCtrl", &Make<CFuncTabCtrl>}};

constexpr tagBuilderEntryUI kRecoverFileTags[] = {
    {u"DiskListCtrl", &Make<CDiskList>},
    {u"ScanCtrl", &Make<CScanCtrl>},
    {u"ScanResultCtrl", &Make<CScanResultCtrl>},
    {u"SuperScanResultCtrl", &Make<CSuperScanResultCtrl>},
};

constexpr tagBuilderEntryUI kRecoverRemoveableTags[] = {
    {u"RemoveableDiskList", &Make<CRemoveableDiskList>},
    {u"ScanCtrl", &Make<CScanCtrl>},
    {u"ScanResultCtrl", &Make<CScanResultCtrl>},
    {u"SuperScanResultCtrl", &Make<CSuperScanResultCtrl>},
};

constexpr tagBuilderEntryUI kPartitionRecvTags[] = {
    {u"LostDiskList", &Make<CLostDiskList>},
    {u"FuncTabCtrl", &Make<CFuncTabCtrl>},
};

// "FuncTabCtrl" and "LostDiskList" are absent because they are made only inside other pages,
// through those pages' callbacks.
constexpr tagBuilderEntryUI kMainTags[] = {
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

CFuncTabBuilderCallbackEx::CFuncTabBuilderCallbackEx(CPaintManagerUI* manager, CControlUI* parent)
    : CBuilderCallbackTableUI(kFuncTabTags, manager, parent) {}

CRecoverFileBuilderCallbackEx::CRecoverFileBuilderCallbackEx(CPaintManagerUI* manager, CControlUI* parent)
    : CBuilderCallbackTableUI(kRecoverFileTags, manager, parent) {}

CRecoverRemoveableBuilderCallbackEx::CRecoverRemoveableBuilderCallbackEx(CPaintManagerUI* manager,
                                                                         CControlUI* parent)
    : CBuilderCallbackTableUI(kRecoverRemoveableTags, manager, parent) {}

CPartitionRecvBuilderCallbackEx::CPartitionRecvBuilderCallbackEx(CPaintManagerUI* manager, CControlUI* parent)
    : CBuilderCallbackTableUI(kPartitionRecvTags, manager, parent) {}

CControlUI* CreateMainPageControl(const char16_t* className, CPaintManagerUI* manager) {
    if (!className)
        return nullptr;
    // An unlisted tag ends in null, which leaves it to the caller. The null parent makes the new
    // page the parent for its own layout's build.
    const tagBuilderEntryUI* entry = FindBuilderEntry(kMainTags, std::size(kMainTags), className);
    return entry ? entry->make(manager, nullptr) : nullptr;
}
