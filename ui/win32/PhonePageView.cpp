// The phone pages' controls for the phone page controller, and the hand-over to the window's thread.
#include "ui/win32/PhonePageView.h"

#include "app/AppGlobals.h"
#include "app/LangFile.h"
#include "app/WindowMessages.h"
#include "app/win32/LangMessage.h"
#include "dui/controls/button/CheckBoxUI.h"
#include "dui/controls/list/ListHeaderItemUI.h"
#include "dui/controls/list/ListTextElementUI.h"
#include "dui/controls/list/ListUI.h"
#include "dui/controls/progress/ProgressUI.h"
#include "phone/PhoneOwner.h"
#include "ui/PhonePages.h"

#include <cwctype>

using namespace DuiLib;

namespace {

// The messages that inform rather than warn.
bool IsInformation(const CString& key) {
    return key == u"SelectDisk" || key == u"ExportSuc";
}

// Accepts an optional minus sign and decimal digits, nothing else: "-42" skips the sign, builds 4,
// then 42, and is negated at the end. A plus sign, a blank or a lone "-" is refused, and the
// output stays untouched on failure.
bool ParseInteger(const CString& text, int32_t* value) {
    // Eleven characters are enough for "-2147483648", the longest 32-bit value without leading
    // zeros. The limit also keeps the 64-bit sum below from overflowing, so the range check at the
    // end can be trusted to see the true number.
    if (text.IsEmpty() || text.GetLength() > 11)
        return false;
    int64_t v = 0;
    int i = text.GetAt(0) == u'-' ? 1 : 0;
    if (i == text.GetLength())
        return false;
    for (; i < text.GetLength(); ++i) {
        const char16_t c = text.GetAt(i);
        if (c < u'0' || c > u'9')
            return false;
        v = v * 10 + (c - u'0');
    }
    if (text.GetAt(0) == u'-')
        v = -v;
    if (v < INT32_MIN || v > INT32_MAX)
        return false;
    *value = static_cast<int32_t>(v);
    return true;
}

} // namespace

// Must be constructed on the window's own thread: the id stored here decides in SendToUi whether
// work runs directly or goes through the queue.
CPhonePageView::CPhonePageView(tagFrame frame) : m_Frame(std::move(frame)), m_UiThread(::GetCurrentThreadId()) {}

CPhonePageView::~CPhonePageView() {
    Detach();
}

CControlUI* CPhonePageView::Find(const char16_t* name) {
    return m_Frame.m_Manager ? m_Frame.m_Manager->FindControl(name) : nullptr;
}

CListUI* CPhonePageView::FindList(const char16_t* name) {
    return dynamic_cast<CListUI*>(Find(name));
}

// The frame's callbacks are optional; an unset one turns the request into a no-op, here as in the
// busy animation and scan calls below.
void CPhonePageView::SelectPage(int32_t page) {
    if (m_Frame.m_SelectPage)
        m_Frame.m_SelectPage(page);
}

void CPhonePageView::SetText(const char16_t* control, const CString& text) {
    if (CControlUI* c = Find(control))
        c->SetText(text);
}

void CPhonePageView::SetVisible(const char16_t* control, bool visible) {
    if (CControlUI* c = Find(control))
        c->SetVisible(visible);
}

void CPhonePageView::SetProgress(const char16_t* control, int32_t value) {
    // Values are clamped to 0 to 1000, so 1200 shows as 1000 and -5 as 0.
    if (auto* p = dynamic_cast<CProgressUI*>(Find(control)))
        p->SetValue(value < 0 ? 0 : value > 1000 ? 1000 : value);
}

void CPhonePageView::SetBackground(const char16_t* control, const char16_t* image) {
    if (CControlUI* c = Find(control))
        c->SetBkImage(image);
}

bool CPhonePageView::IsChecked(const char16_t* control) {
    auto* box = dynamic_cast<COptionUI*>(Find(control));
    return box && box->IsSelected();
}

void CPhonePageView::SetChecked(const char16_t* control, bool checked) {
    if (auto* box = dynamic_cast<COptionUI*>(Find(control)))
        box->Selected(checked, false);
}

void CPhonePageView::ClearList(const char16_t* list) {
    if (CListUI* l = FindList(list))
        l->RemoveAll();
    if (CString(list) == kPhoneListDisk)
        m_Disks.clear();
}

void CPhonePageView::AddListRow(const char16_t* list, const std::vector<CString>& cells, const PhoneRowRecord* row) {
    CListUI* l = FindList(list);
    if (!l)
        return;
    auto* element = new CListTextElementUI();
    for (size_t i = 0; i < cells.size(); ++i)
        element->SetText(static_cast<int>(i), cells[i]);
    // The tag holds the bare pointer, not a copy. The record must outlive the row, because
    // GetListRowTag hands the same pointer back; a null record comes back as null.
    element->SetTag(reinterpret_cast<uintptr_t>(row));
    // A refused element has no owner yet and has to be deleted here.
    if (!l->Add(element))
        delete element;
}

size_t CPhonePageView::GetListRowCount(const char16_t* list) {
    CListUI* l = FindList(list);
    return l ? static_cast<size_t>(l->GetCount()) : 0;
}

const PhoneRowRecord* CPhonePageView::GetListRowTag(const char16_t* list, size_t index) {
    CListUI* l = FindList(list);
    CControlUI* element = l && index < static_cast<size_t>(l->GetCount()) ? l->GetItemAt(static_cast<int>(index)) : nullptr;
    return element ? reinterpret_cast<const PhoneRowRecord*>(element->GetTag()) : nullptr;
}

std::vector<CString> CPhonePageView::GetListRowCells(const char16_t* list, size_t index) {
    std::vector<CString> cells;
    CListUI* l = FindList(list);
    if (!l || index >= static_cast<size_t>(l->GetCount()))
        return cells;
    auto* element = dynamic_cast<CListTextElementUI*>(l->GetItemAt(static_cast<int>(index)));
    // The number of cells follows the list's header, not the row, so a list without a header
    // yields no cells.
    const int columns = l->GetHeader() ? l->GetHeader()->GetCount() : 0;
    for (int c = 0; element && c < columns; ++c)
        cells.push_back(element->GetText(c));
    return cells;
}

void CPhonePageView::SetListRowVisible(const char16_t* list, size_t index, bool visible) {
    CListUI* l = FindList(list);
    if (l && index < static_cast<size_t>(l->GetCount()))
        if (CControlUI* element = l->GetItemAt(static_cast<int>(index)))
            element->SetVisible(visible);
}

std::vector<tagPhoneListHeader> CPhonePageView::GetListHeaders(const char16_t* list) {
    std::vector<tagPhoneListHeader> headers;
    CListUI* l = FindList(list);
    CListHeaderUI* header = l ? l->GetHeader() : nullptr;
    for (int i = 0; header && i < header->GetCount(); ++i)
        if (CControlUI* item = header->GetItemAt(i))
            headers.push_back({item->GetFixedWidth(), item->GetText()});
    return headers;
}

void CPhonePageView::AddMobileDiskRow(const PhonePartitionEntry& entry) {
    CListUI* l = FindList(kPhoneListDisk);
    if (!l || !m_Frame.m_Manager)
        return;
    CControlUI* row = nullptr;
    if (!m_DiskRowLoaded) {
        row = m_DiskRowBuilder.Create(u"mobile_disk_list_item.xml", nullptr, m_Frame.m_Manager);
        m_DiskRowLoaded = row != nullptr;
    } else {
        row = m_DiskRowBuilder.Create(nullptr, m_Frame.m_Manager);
    }
    if (!row)
        return;
    if (CControlUI* info = m_Frame.m_Manager->FindSubControlByName(row, u"lableMobileDiskInfo"))
        info->SetText(MobileDiskRowText(GetLangText(MobileDiskTextKey(entry.m_Kind)), entry));
    m_Disks.push_back(entry);
    row->SetTag(m_Disks.size());
    if (!l->Add(row)) {
        m_Disks.pop_back();
        delete row;
    }
}

bool CPhonePageView::GetSelectedDisk(PhonePartitionEntry* entry) {
    CListUI* l = FindList(kPhoneListDisk);
    const int selection = l ? l->GetCurSel() : -1;
    CControlUI* row = selection >= 0 ? l->GetItemAt(selection) : nullptr;
    if (!row || row->GetTag() == 0 || row->GetTag() > m_Disks.size())
        return false;
    *entry = m_Disks[row->GetTag() - 1];
    return true;
}

int CPhonePageView::ShowMessage(const CString& key, uint32_t buttons, const CString& detail) {
    // A yes/no question gets the question icon whatever its key; otherwise the keys listed in
    // IsInformation get the information icon and all others the error icon.
    const UINT flags = buttons == kPhoneBoxYesNo ? MB_YESNO | MB_ICONQUESTION
                       : IsInformation(key)      ? MB_ICONINFORMATION
                                                 : MB_ICONERROR;
    int32_t number = 0;
    if (!detail.IsEmpty()) {
        // The detail fills the message's placeholder as a number if it parses as one, else as
        // text: "12" goes in as the integer 12, "12 MB" as a string.
        if (ParseInteger(detail, &number))
            return ShowLangMessageFmt(key, number, m_Frame.m_Window, flags, false);
        return ShowLangMessageFmt(key, detail, m_Frame.m_Window, flags, false);
    }
    return ShowLangMessage(key, m_Frame.m_Window, flags, false);
}

void CPhonePageView::StopBusyAnimation() {
    if (m_Frame.m_StopBusyAnimation)
        m_Frame.m_StopBusyAnimation();
}

void CPhonePageView::StartPhoneTypeScan(const CString& imagePath, bool sqliteOnly) {
    if (m_Frame.m_StartPhoneTypeScan)
        m_Frame.m_StartPhoneTypeScan(imagePath, sqliteOnly);
}

CString CPhonePageView::HelperListValue(const char16_t* section, const char16_t* key, const char16_t* fallbackKey) {
    // "cd.dat" of the data folder: [MobileHelper] and [RootApp], each with "Name" and "URL".
    const CString path = MakeDataPath(u"cd.dat");
    wchar_t buffer[1024] = {};
    ::GetPrivateProfileStringW(CString(section).W(), CString(key).W(), L"", buffer, 1024, path.W());
    CString value = CString::FromW(buffer);
    value.Trim();
    // A value that is blank after trimming gives way to the language text of the fallback key. The
    // URL getters pass no fallback, so theirs can come back empty.
    if (value.IsEmpty() && fallbackKey)
        value = GetLangText(fallbackKey);
    return value;
}

CString CPhonePageView::GetRootToolName() {
    return HelperListValue(u"RootApp", u"Name", u"RootApp");
}

CString CPhonePageView::GetMobileHelperName() {
    return HelperListValue(u"MobileHelper", u"Name", u"MobileHelper");
}

CString CPhonePageView::GetRootToolUrl() {
    return HelperListValue(u"RootApp", u"URL", nullptr);
}

CString CPhonePageView::GetMobileHelperUrl() {
    return HelperListValue(u"MobileHelper", u"URL", nullptr);
}

bool CPhonePageView::Queue(const std::shared_ptr<tagWork>& work) {
    {
        std::lock_guard<std::mutex> hold(m_Lock);
        // Tested under the lock that Detach holds while it clears the queue, so no item can slip
        // in after the clearing.
        if (m_Detached)
            return false;
        m_Queue.push_back(work);
    }
    // One wake-up per item; a wake-up that finds the queue empty does nothing.
    return ::PostMessageW(m_Frame.m_Window, WM_PHONE_UI_WORK, 0, 0) != FALSE;
}

// Blocks a worker thread until its work has run. It also returns, without saying so, when the view
// is detached and the work never ran, so a caller that expects an answer in a captured variable
// must preset it.
void CPhonePageView::SendToUi(const std::function<void()>& work) {
    // On the window's own thread the work runs at once, ahead of anything queued. Waiting here
    // would block the very thread that has to empty the queue.
    if (::GetCurrentThreadId() == m_UiThread) {
        work();
        return;
    }
    auto item = std::make_shared<tagWork>();
    item->m_Run = work;
    if (!Queue(item))
        return;
    // The sender waits until the window has run its work, or until the window goes; the work may
    // refer to the sender's stack, so a detached queue never runs it later.
    std::unique_lock<std::mutex> hold(m_Lock);
    // The condition is tested before the first wait, so work that finished between the queueing
    // and this line is not missed.
    m_Done.wait(hold, [&] { return item->m_Done || m_Detached; });
}

// Returns without waiting, even on the window's thread. The work may run after the caller has
// returned, so it must own what it captures; once detached, it is dropped.
void CPhonePageView::PostToUi(std::function<void()> work) {
    auto item = std::make_shared<tagWork>();
    item->m_Run = std::move(work);
    (void)Queue(item);
}

void CPhonePageView::RunQueuedWork() {
    // One call drains the queue in order, first in, first out, so the wake-ups of items already
    // handled find nothing left.
    for (;;) {
        std::shared_ptr<tagWork> item;
        {
            std::lock_guard<std::mutex> hold(m_Lock);
            if (m_Queue.empty() || m_Detached)
                return;
            // The shared pointer keeps the item alive after it leaves the queue. The lock ends
            // with this block because the work may itself queue more, which would deadlock on a
            // mutex still held.
            item = m_Queue.front();
            m_Queue.pop_front();
        }
        // The work may open a modal message box, whose loop runs this again for later items.
        item->m_Run();
        {
            std::lock_guard<std::mutex> hold(m_Lock);
            item->m_Done = true;
        }
        // All waiting senders share one condition variable, so all are woken and each checks its
        // own item.
        m_Done.notify_all();
    }
}

// Safe to repeat: the destructor calls it again after any earlier call. The flag is set before the
// notification, so blocked senders wake, see it and return instead of waiting for work that was
// just discarded.
void CPhonePageView::Detach() {
    {
        std::lock_guard<std::mutex> hold(m_Lock);
        m_Detached = true;
        m_Queue.clear();
    }
    m_Done.notify_all();
}
