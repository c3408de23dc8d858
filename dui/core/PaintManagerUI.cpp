// The paint manager's portable part: the control tree and its names, notifications, the routing of
// mouse and key input, timers, fonts, defaults and the skin resources.
#include "dui/core/PaintManagerUI.h"

#include "dui/core/ContainerUI.h"
#include "dui/core/HeadlessHostUI.h"
#include "dui/core/ZipArchive.h"
#include "platform/Clock.h"
#include "platform/FileOps.h"
#include "platform/Mutex.h"
#include "platform/System.h"

#include <algorithm>

namespace DuiLib {

namespace {

// The skin files are read once per archive and kept: every window of the run reads the same archive.
struct tagResourceState {
    CMutex lock;
    void* instance = nullptr;
    CPaintManagerUI::HostFactory factory = nullptr;
    CString path;
    CString zip;
    std::map<CString, std::shared_ptr<CZipArchive>> archives;
};

tagResourceState& Resources() {
    static tagResourceState state;
    return state;
}

// Skin files are read whole; nothing in a skin is near this size.
constexpr uint64_t kMaxResourceFile = 64u << 20;

CString NativePath(const CString& path) {
    CString p = path;
    if (PathSeparator() != u'\\')
        p.Replace(u'\\', PathSeparator());
    return p;
}

} // namespace

CPaintManagerUI::CPaintManagerUI() = default;

CPaintManagerUI::~CPaintManagerUI() {
    for (CControlUI* c : m_DelayedCleanup)
        delete c;
    m_DelayedCleanup.clear();
    CControlUI* root = m_Root;
    m_Root = nullptr;
    delete root;
    m_Timers.clear();
}

void CPaintManagerUI::SetInstance(void* instance) {
    CMutexLock hold(Resources().lock);
    Resources().instance = instance;
}

void* CPaintManagerUI::GetInstance() {
    CMutexLock hold(Resources().lock);
    return Resources().instance;
}

void CPaintManagerUI::SetResourcePath(const CString& folder) {
    CMutexLock hold(Resources().lock);
    CString path = folder;
    if (!path.IsEmpty() && !path.EndsWith(u"\\") && !path.EndsWith(u"/"))
        path += PathSeparator();
    Resources().path = path;
}

CString CPaintManagerUI::GetResourcePath() {
    CMutexLock hold(Resources().lock);
    return Resources().path;
}

void CPaintManagerUI::SetResourceZip(const CString& zipName) {
    CMutexLock hold(Resources().lock);
    Resources().zip = zipName;
}

CString CPaintManagerUI::GetResourceZip() {
    CMutexLock hold(Resources().lock);
    return Resources().zip;
}

void CPaintManagerUI::ResetResourceCache() {
    CMutexLock hold(Resources().lock);
    Resources().archives.clear();
}

bool CPaintManagerUI::LoadResourceFile(const CString& name, std::vector<uint8_t>* out) {
    std::shared_ptr<CZipArchive> archive;
    CString folder;
    {
        CMutexLock hold(Resources().lock);
        tagResourceState& r = Resources();
        folder = r.path;
        if (!r.zip.IsEmpty()) {
            const CString zipPath = NativePath(r.path + r.zip);
            CString key = zipPath;
            key.MakeLower();
            auto it = r.archives.find(key);
            if (it == r.archives.end()) {
                std::vector<uint8_t> bytes;
                auto opened = std::make_shared<CZipArchive>();
                if (ReadWholeFile(zipPath, &bytes, kMaxResourceFile) != 0 || !opened->Open(std::move(bytes)))
                    return false;
                it = r.archives.emplace(key, opened).first;
            }
            archive = it->second;
        }
    }
    if (archive)
        return archive->ReadFile(name, out);
    std::vector<uint8_t> bytes;
    if (ReadWholeFile(NativePath(folder + name), &bytes, kMaxResourceFile) != 0)
        return false;
    *out = std::move(bytes);
    return true;
}

void CPaintManagerUI::SetHostFactory(HostFactory factory) {
    CMutexLock hold(Resources().lock);
    Resources().factory = factory;
}

void CPaintManagerUI::Init(void* window) {
    m_Window = window;
    HostFactory factory = nullptr;
    {
        CMutexLock hold(Resources().lock);
        factory = Resources().factory;
    }
    if (window && factory)
        m_Host = factory(this, window);
    if (!m_Host || !window)
        m_Host = std::make_unique<CHeadlessHostUI>(this);
}

void CPaintManagerUI::SetHost(std::unique_ptr<IPaintHostUI> host) {
    m_Host = std::move(host);
}

bool CPaintManagerUI::AttachDialog(CControlUI* root) {
    if (!root)
        return false;
    if (m_Root && m_Root != root) {
        CControlUI* old = m_Root;
        m_Root = nullptr;
        m_Focus = m_Hot = m_Pushed = nullptr;
        delete old;
    }
    m_Root = root;
    InitControls(root, nullptr);
    m_FirstLayout = true;
    m_UpdateNeeded = true;
    m_NamesDirty = true;
    Invalidate(m_Client);
    return true;
}

void CPaintManagerUI::InitControls(CControlUI* control, CControlUI* parent) {
    if (!control)
        return;
    control->SetManager(this, parent ? parent : control->GetParent(), true);
    m_NamesDirty = true;
}

void CPaintManagerUI::ReapObjects(CControlUI* control) {
    if (m_Focus == control)
        m_Focus = nullptr;
    if (m_Hot == control)
        m_Hot = nullptr;
    if (m_Pushed == control) {
        m_Pushed = nullptr;
        if (m_Host)
            m_Host->CaptureMouse(false);
    }
    for (auto it = m_Timers.begin(); it != m_Timers.end();) {
        if (it->control == control) {
            if (m_Host)
                m_Host->StopTimer(it->hostId);
            it = m_Timers.erase(it);
        } else {
            ++it;
        }
    }
    for (tagAsyncNotify& n : m_AsyncNotify)
        if (n.msg.sender == control)
            n.msg.sender = nullptr;
    for (auto& [group, members] : m_OptionGroups)
        members.erase(std::remove(members.begin(), members.end(), control), members.end());
    if (!control->GetName().IsEmpty())
        m_NamesDirty = true;
    if (m_Host)
        m_Host->ControlRemoved(control);
}

void CPaintManagerUI::AddDelayedCleanup(CControlUI* control) {
    if (control)
        m_DelayedCleanup.push_back(control);
}

void CPaintManagerUI::EndDispatch() {
    if (--m_DispatchDepth > 0)
        return;
    while (!m_DelayedCleanup.empty()) {
        std::vector<CControlUI*> pending;
        pending.swap(m_DelayedCleanup);
        for (CControlUI* c : pending)
            delete c;
    }
}

void CPaintManagerUI::RebuildNames() {
    m_Names.clear();
    if (m_Root) {
        // The walk follows the layout's order, so the later of two controls with one name wins.
        m_Root->ForEach([this](CControlUI* c) {
            if (!c->GetName().IsEmpty())
                m_Names[c->GetName()] = c;
        });
    }
    m_NamesDirty = false;
}

CControlUI* CPaintManagerUI::FindControl(const CString& name) {
    if (m_NamesDirty)
        RebuildNames();
    auto it = m_Names.find(name);
    return it == m_Names.end() ? nullptr : it->second;
}

CControlUI* CPaintManagerUI::FindControl(tagUIPoint pt) const {
    return m_Root ? m_Root->FindControlAt(pt) : nullptr;
}

CControlUI* CPaintManagerUI::FindSubControlByName(CControlUI* parent, const CString& name) const {
    if (!parent)
        return nullptr;
    CControlUI* found = nullptr;
    parent->ForEach([&](CControlUI* c) {
        if (c != parent && c->GetName() == name)
            found = c;
    });
    return found;
}

bool CPaintManagerUI::AddNotifier(INotifyUI* notifier) {
    if (!notifier || std::find(m_Notifiers.begin(), m_Notifiers.end(), notifier) != m_Notifiers.end())
        return false;
    m_Notifiers.push_back(notifier);
    return true;
}

bool CPaintManagerUI::RemoveNotifier(INotifyUI* notifier) {
    auto it = std::find(m_Notifiers.begin(), m_Notifiers.end(), notifier);
    if (it == m_Notifiers.end())
        return false;
    m_Notifiers.erase(it);
    return true;
}

void CPaintManagerUI::SendNotify(tagNotifyUI& msg, bool async) {
    msg.timestamp = static_cast<uint32_t>(GetTickCountMs());
    msg.point = m_MousePos;
    if (async) {
        m_AsyncNotify.push_back(tagAsyncNotify{msg});
        if (m_Host)
            m_Host->WakeForNotifications();
        return;
    }
    BeginDispatch();
    // A handler may add or remove notifiers; deliver to those present when the notification started.
    const std::vector<INotifyUI*> notifiers = m_Notifiers;
    for (INotifyUI* n : notifiers)
        if (std::find(m_Notifiers.begin(), m_Notifiers.end(), n) != m_Notifiers.end())
            n->Notify(msg);
    EndDispatch();
}

void CPaintManagerUI::SendNotify(CControlUI* control, const char16_t* type, uintptr_t wParam, intptr_t lParam,
                                 bool async) {
    tagNotifyUI msg;
    msg.type = type;
    msg.sender = control;
    msg.wParam = wParam;
    msg.lParam = lParam;
    SendNotify(msg, async);
}

void CPaintManagerUI::DeliverAsyncNotifications() {
    std::vector<tagAsyncNotify> pending;
    pending.swap(m_AsyncNotify);
    for (tagAsyncNotify& n : pending) {
        // A notification whose sender went away while it waited is dropped.
        if (!n.msg.sender)
            continue;
        BeginDispatch();
        const std::vector<INotifyUI*> notifiers = m_Notifiers;
        for (INotifyUI* notifier : notifiers) {
            if (std::find(m_Notifiers.begin(), m_Notifiers.end(), notifier) == m_Notifiers.end())
                continue;
            notifier->Notify(n.msg);
        }
        EndDispatch();
    }
}

void CPaintManagerUI::AddFont(int id, const tagFontStyleUI& font, bool isDefault) {
    m_Fonts[id] = font;
    if (isDefault)
        m_DefaultFont = font;
}

const tagFontStyleUI& CPaintManagerUI::GetFont(int id) const {
    auto it = m_Fonts.find(id);
    return it == m_Fonts.end() ? m_DefaultFont : it->second;
}

void CPaintManagerUI::AddDefaultAttributeList(const CString& className, const CString& list) {
    m_DefaultAttributes[className] = list;
}

const CString* CPaintManagerUI::GetDefaultAttributeList(const CString& className) const {
    auto it = m_DefaultAttributes.find(className);
    return it == m_DefaultAttributes.end() ? nullptr : &it->second;
}

void CPaintManagerUI::AddOptionGroup(const CString& group, CControlUI* option) {
    std::vector<CControlUI*>& members = m_OptionGroups[group];
    if (std::find(members.begin(), members.end(), option) == members.end())
        members.push_back(option);
}

void CPaintManagerUI::RemoveOptionGroup(const CString& group, CControlUI* option) {
    auto it = m_OptionGroups.find(group);
    if (it == m_OptionGroups.end())
        return;
    it->second.erase(std::remove(it->second.begin(), it->second.end(), option), it->second.end());
    if (it->second.empty())
        m_OptionGroups.erase(it);
}

const std::vector<CControlUI*>* CPaintManagerUI::GetOptionGroup(const CString& group) const {
    auto it = m_OptionGroups.find(group);
    return it == m_OptionGroups.end() ? nullptr : &it->second;
}

void CPaintManagerUI::Invalidate(const tagUIRect& rect) {
    if (m_Host)
        m_Host->Invalidate(rect);
}

void CPaintManagerUI::UpdateLayout(const tagUIRect& client) {
    if (client != m_Client) {
        m_Client = client;
        m_UpdateNeeded = true;
    }
    if (!m_Root)
        return;
    // A layout can change what the next one sees (scroll bars appear); a few passes settle it.
    for (int pass = 0; pass < 3 && m_UpdateNeeded; ++pass) {
        m_UpdateNeeded = false;
        m_Root->SetPos(m_Client);
    }
    if (m_FirstLayout) {
        m_FirstLayout = false;
        SendNotify(m_Root, notify::kWindowInit);
        for (int pass = 0; pass < 3 && m_UpdateNeeded; ++pass) {
            m_UpdateNeeded = false;
            m_Root->SetPos(m_Client);
        }
    }
}

void CPaintManagerUI::Paint(IRenderUI& render, const tagUIRect& paintRect) {
    if (m_Root)
        m_Root->DoPaint(render, paintRect);
}

void CPaintManagerUI::SetFocus(CControlUI* control) {
    if (control == m_Focus)
        return;
    CControlUI* old = m_Focus;
    m_Focus = nullptr;
    if (old) {
        tagEventUI e;
        e.type = EUIEvent::kKillFocus;
        SendEvent(old, e);
        SendNotify(old, notify::kKillFocus);
    }
    if (control && control->IsVisible() && control->IsEnabled()) {
        m_Focus = control;
        tagEventUI e;
        e.type = EUIEvent::kSetFocus;
        SendEvent(control, e);
        SendNotify(control, notify::kSetFocus);
    }
}

void CPaintManagerUI::SetNextTabControl(bool forward) {
    if (!m_Root)
        return;
    std::vector<CControlUI*> order;
    m_Root->ForEach([&](CControlUI* c) {
        if (c->IsVisible() && c->IsEnabled() && c->IsKeyboardEnabled() && c->IsMouseEnabled() &&
            dynamic_cast<CContainerUI*>(c) == nullptr)
            order.push_back(c);
    });
    if (order.empty())
        return;
    auto it = std::find(order.begin(), order.end(), m_Focus);
    size_t index = 0;
    if (it != order.end()) {
        const size_t at = static_cast<size_t>(it - order.begin());
        index = forward ? (at + 1) % order.size() : (at + order.size() - 1) % order.size();
    } else if (!forward) {
        index = order.size() - 1;
    }
    SetFocus(order[index]);
}

bool CPaintManagerUI::SetTimer(CControlUI* control, uint32_t timerId, uint32_t elapseMs) {
    if (!control)
        return false;
    for (tagTimer& t : m_Timers) {
        if (t.control == control && t.id == timerId)
            return m_Host ? m_Host->StartTimer(t.hostId, elapseMs) : true;
    }
    const tagTimer t{control, timerId, m_NextHostTimer++};
    if (m_Host && !m_Host->StartTimer(t.hostId, elapseMs))
        return false;
    m_Timers.push_back(t);
    return true;
}

bool CPaintManagerUI::KillTimer(CControlUI* control, uint32_t timerId) {
    for (auto it = m_Timers.begin(); it != m_Timers.end(); ++it) {
        if (it->control == control && it->id == timerId) {
            if (m_Host)
                m_Host->StopTimer(it->hostId);
            m_Timers.erase(it);
            return true;
        }
    }
    return false;
}

void CPaintManagerUI::KillTimers(CControlUI* control) {
    for (auto it = m_Timers.begin(); it != m_Timers.end();) {
        if (it->control == control) {
            if (m_Host)
                m_Host->StopTimer(it->hostId);
            it = m_Timers.erase(it);
        } else {
            ++it;
        }
    }
}

bool CPaintManagerUI::OnHostTimer(uint32_t hostId) {
    for (const tagTimer& t : m_Timers) {
        if (t.hostId == hostId) {
            tagEventUI e;
            e.type = EUIEvent::kTimer;
            e.wParam = t.id;
            SendEvent(t.control, e);
            return true;
        }
    }
    return false;
}

void CPaintManagerUI::SendEvent(CControlUI* target, tagEventUI event) {
    if (!target)
        return;
    event.sender = target;
    event.timestamp = static_cast<uint32_t>(GetTickCountMs());
    if (event.type != EUIEvent::kTimer && event.type != EUIEvent::kSetFocus &&
        event.type != EUIEvent::kKillFocus)
        event.point = m_MousePos;
    BeginDispatch();
    target->DoEvent(event);
    EndDispatch();
}

void CPaintManagerUI::OnMouseMove(tagUIPoint pt, uint32_t keyState) {
    m_MousePos = pt;
    CControlUI* hit = FindControl(pt);
    if (hit != m_Hot) {
        tagEventUI e;
        e.keyState = keyState;
        CControlUI* old = m_Hot;
        m_Hot = hit;
        if (old) {
            e.type = EUIEvent::kMouseLeave;
            SendEvent(old, e);
        }
        if (hit && m_Hot == hit) {
            e.type = EUIEvent::kMouseEnter;
            SendEvent(hit, e);
        }
    }
    tagEventUI move;
    move.type = EUIEvent::kMouseMove;
    move.keyState = keyState;
    if (m_Pushed)
        SendEvent(m_Pushed, move);
    else if (m_Hot)
        SendEvent(m_Hot, move);
}

void CPaintManagerUI::OnMouseLeave() {
    if (m_Hot && !m_Pushed) {
        CControlUI* old = m_Hot;
        m_Hot = nullptr;
        tagEventUI e;
        e.type = EUIEvent::kMouseLeave;
        SendEvent(old, e);
    }
}

void CPaintManagerUI::OnButtonDown(tagUIPoint pt, uint32_t keyState) {
    m_MousePos = pt;
    CControlUI* hit = FindControl(pt);
    if (!hit)
        return;
    if (hit->IsKeyboardEnabled() && hit->IsEnabled())
        SetFocus(hit);
    else if (m_Focus && m_Focus != hit)
        SetFocus(nullptr);
    m_Pushed = hit;
    if (m_Host)
        m_Host->CaptureMouse(true);
    tagEventUI e;
    e.type = EUIEvent::kButtonDown;
    e.keyState = keyState;
    SendEvent(hit, e);
}

void CPaintManagerUI::OnButtonUp(tagUIPoint pt, uint32_t keyState) {
    m_MousePos = pt;
    CControlUI* target = m_Pushed;
    m_Pushed = nullptr;
    if (m_Host)
        m_Host->CaptureMouse(false);
    if (!target)
        return;
    tagEventUI e;
    e.type = EUIEvent::kButtonUp;
    e.keyState = keyState;
    SendEvent(target, e);
}

void CPaintManagerUI::OnDoubleClick(tagUIPoint pt, uint32_t keyState) {
    m_MousePos = pt;
    CControlUI* hit = FindControl(pt);
    if (!hit)
        return;
    m_Pushed = hit;
    if (m_Host)
        m_Host->CaptureMouse(true);
    tagEventUI e;
    e.type = EUIEvent::kDoubleClick;
    e.keyState = keyState;
    SendEvent(hit, e);
}

void CPaintManagerUI::OnContextMenu(tagUIPoint pt) {
    m_MousePos = pt;
    CControlUI* hit = FindControl(pt);
    if (!hit)
        return;
    tagEventUI down;
    down.type = EUIEvent::kRightButtonDown;
    SendEvent(hit, down);
    // The handler of the press may have removed the control.
    hit = FindControl(pt);
    if (!hit)
        return;
    tagEventUI e;
    e.type = EUIEvent::kContextMenu;
    SendEvent(hit, e);
}

bool CPaintManagerUI::OnMouseWheel(tagUIPoint pt, int delta, uint32_t keyState) {
    CControlUI* hit = FindControl(pt);
    if (!hit)
        return false;
    tagEventUI e;
    e.type = EUIEvent::kScrollWheel;
    e.wheelDelta = delta;
    e.keyState = keyState;
    m_MousePos = pt;
    SendEvent(hit, e);
    // Wheel turns move the content under the pointer: the hot control may have changed.
    OnMouseMove(pt, keyState);
    return true;
}

bool CPaintManagerUI::OnKeyDown(uint32_t key, uint32_t keyState) {
    if (key == kKeyTab) {
        SetNextTabControl((keyState & kModShift) == 0);
        return true;
    }
    if (!m_Focus)
        return false;
    tagEventUI e;
    e.type = EUIEvent::kKeyDown;
    e.key = key;
    e.keyState = keyState;
    SendEvent(m_Focus, e);
    return true;
}

bool CPaintManagerUI::OnChar(uint32_t ch) {
    if (!m_Focus)
        return false;
    tagEventUI e;
    e.type = EUIEvent::kChar;
    e.key = ch;
    SendEvent(m_Focus, e);
    return true;
}

void CPaintManagerUI::OnCaptureLost() {
    if (!m_Pushed)
        return;
    CControlUI* target = m_Pushed;
    m_Pushed = nullptr;
    tagEventUI e;
    e.type = EUIEvent::kButtonUp;
    // Released outside every control, so that no click follows.
    m_MousePos = tagUIPoint{-1, -1};
    SendEvent(target, e);
}

} // namespace DuiLib
