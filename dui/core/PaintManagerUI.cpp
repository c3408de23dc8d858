// The paint manager's portable part: the control tree and its names, the routing of mouse and key
// input, focus, timers, option groups, layout and painting.
#include "dui/core/PaintManagerUI.h"

#include "dui/core/ContainerUI.h"
#include "dui/core/HeadlessHostUI.h"
#include "platform/Clock.h"
#include "platform/Mutex.h"

#include <algorithm>

namespace DuiLib {

namespace {

// Owns the control tree of one window and stands between the host and the controls. Input from the
// host is resolved to a control by hit testing or by the focus, then sent through SendEvent, which
// brackets the handler so that controls queued for deletion survive until it returns. Changes in
// the controls come back as NeedUpdate or Invalidate and go on to the host, which is expected to
// call UpdateLayout and Paint. Focus, hot and pressed controls, timers and option groups are plain
// pointers that ReapObjects clears when a control dies.
CPaintManagerUI::HostFactory& Factory() {
    static CPaintManagerUI::HostFactory factory = nullptr;
    return factory;
}

// A static inside a function is created on first use, so the lock also works for a factory
// registered while other static objects are still being set up.
CMutex& FactoryLock() {
    static CMutex lock;
    return lock;
}

} // namespace

CPaintManagerUI::CPaintManagerUI() = default;

// Controls are deleted here, while the members they reach through ReapObjects still exist. The
// root pointer is cleared first so that a lookup made during the deletion does not walk a
// half-destroyed tree.
CPaintManagerUI::~CPaintManagerUI() {
    m_Dispatch.FlushDelayedCleanup();
    CControlUI* root = m_Root;
    m_Root = nullptr;
    delete root;
    m_Timers.clear();
}

void CPaintManagerUI::SetHostFactory(HostFactory factory) {
    CMutexLock hold(FactoryLock());
    Factory() = factory;
}

void CPaintManagerUI::Init(void* window) {
    m_Window = window;
    HostFactory factory = nullptr;
    {
        // The lock covers only the copy of the pointer, so the factory itself runs without it.
        CMutexLock hold(FactoryLock());
        factory = Factory();
    }
    if (window && factory)
        m_Host = factory(this, window);
    // Without a window the headless host replaces whatever was set; with one it steps in only when
    // there is no other host.
    if (!m_Host || !window)
        m_Host = std::make_unique<CHeadlessHostUI>(this);
}

void CPaintManagerUI::SetHost(std::unique_ptr<IPaintHostUI> host) {
    m_Host = std::move(host);
}

bool CPaintManagerUI::AttachDialog(CControlUI* root) {
    if (!root)
        return false;
    // Attaching the same root again sets it up anew without deleting it. A different root is
    // deleted, as the manager owns it.
    if (m_Root && m_Root != root) {
        CControlUI* old = m_Root;
        m_Root = nullptr;
        m_Focus = m_Hot = m_Pushed = nullptr;
        delete old;
    }
    m_Root = root;
    InitControls(root, nullptr);
    // Makes the next UpdateLayout announce the window's start to the new tree, even if an earlier
    // root had its announcement already.
    m_FirstLayout = true;
    m_UpdateNeeded = true;
    m_NamesDirty = true;
    Invalidate(m_Client);
    return true;
}

void CPaintManagerUI::InitControls(CControlUI* control, CControlUI* parent) {
    if (!control)
        return;
    // A null parent keeps the one the control already has, so a subtree can be set up again
    // without being cut from its container.
    control->SetManager(this, parent ? parent : control->GetParent(), true);
    m_NamesDirty = true;
}

// Called from the control's destructor, so it may compare the pointer and read base members but
// must not send the control events. Any new member that stores control pointers has to be cleared
// here too.
void CPaintManagerUI::ReapObjects(CControlUI* control) {
    if (m_Focus == control)
        m_Focus = nullptr;
    if (m_Hot == control)
        m_Hot = nullptr;
    // The mouse was captured for this control's press; without the release the window would go on
    // holding it with no control to receive the button up.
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
    m_Dispatch.ForgetSender(control);
    for (auto& [group, members] : m_OptionGroups)
        members.erase(std::remove(members.begin(), members.end(), control), members.end());
    if (!control->GetName().IsEmpty())
        m_NamesDirty = true;
    if (m_Host)
        m_Host->ControlRemoved(control);
}

void CPaintManagerUI::AddDelayedCleanup(CControlUI* control) {
    m_Dispatch.AddDelayedCleanup(control);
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
        // Does not stop at the first match, so the last one in layout order wins, as in the name
        // table. The parent itself is left out.
        if (c != parent && c->GetName() == name)
            found = c;
    });
    return found;
}

void CPaintManagerUI::SendNotify(tagNotifyUI& msg, bool async) {
    msg.timestamp = static_cast<uint32_t>(GetTickCountMs());
    msg.point = m_MousePos;
    // A queued message is stamped now, so its time and mouse position are those of the sending and
    // not of the delivery.
    if (async) {
        m_Dispatch.Queue(msg);
        if (m_Host)
            m_Host->WakeForNotifications();
        return;
    }
    m_Dispatch.Deliver(msg);
}

void CPaintManagerUI::PostNotifyByName(const CString& senderName, const char16_t* type, uintptr_t wParam,
                                       intptr_t lParam) {
    auto standIn = std::make_unique<CControlUI>();
    standIn->SetName(senderName);
    tagNotifyUI msg;
    msg.type = type;
    msg.wParam = wParam;
    msg.lParam = lParam;
    msg.timestamp = static_cast<uint32_t>(GetTickCountMs());
    msg.point = m_MousePos;
    m_Dispatch.Queue(msg, std::move(standIn));
    if (m_Host)
        m_Host->WakeForNotifications();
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
    m_Dispatch.DeliverQueued();
}

void CPaintManagerUI::AddOptionGroup(const CString& group, CControlUI* option) {
    // Creates the group on first use. The members are not owned.
    std::vector<CControlUI*>& members = m_OptionGroups[group];
    if (std::find(members.begin(), members.end(), option) == members.end())
        members.push_back(option);
}

void CPaintManagerUI::RemoveOptionGroup(const CString& group, CControlUI* option) {
    auto it = m_OptionGroups.find(group);
    if (it == m_OptionGroups.end())
        return;
    it->second.erase(std::remove(it->second.begin(), it->second.end(), option), it->second.end());
    // An emptied group is erased here, whereas ReapObjects leaves an empty list behind, so users
    // of GetOptionGroup must expect both null and an empty list.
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

void CPaintManagerUI::NeedUpdate() {
    m_UpdateNeeded = true;
    // A layout running now places the controls anyway; otherwise one request per pending layout, so
    // that hiding a thousand rows asks the window once.
    if (m_InLayout || m_LayoutRequested || !m_Host)
        return;
    m_LayoutRequested = true;
    m_Host->RequestLayout();
}

void CPaintManagerUI::PlaceControls() {
    // A layout can change what the next one sees (scroll bars appear); a few passes settle it.
    m_InLayout = true;
    for (int pass = 0; pass < 3 && m_UpdateNeeded; ++pass) {
        // Cleared before placing, so that a NeedUpdate made during the pass sets it again and
        // causes another one. If the third pass still asks for more, the flag stays set for the
        // next UpdateLayout.
        m_UpdateNeeded = false;
        m_Root->SetPos(m_Client);
    }
    m_InLayout = false;
}

void CPaintManagerUI::UpdateLayout(const tagUIRect& client) {
    m_LayoutRequested = false;
    if (client != m_Client) {
        m_Client = client;
        m_UpdateNeeded = true;
    }
    if (!m_Root)
        return;
    PlaceControls();
    if (m_FirstLayout) {
        m_FirstLayout = false;
        SendNotify(m_Root, notify::kWindowInit);
        PlaceControls();
        // As in a Windows dialog, the default button starts with the focus.
        if (!m_Focus)
            if (CControlUI* button = FindDefaultButton())
                SetFocus(button);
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
    // During the kill-focus event and notification no control has the focus, and the new one gets
    // it only afterwards.
    m_Focus = nullptr;
    if (old) {
        tagEventUI e;
        e.type = EUIEvent::kKillFocus;
        SendEvent(old, e);
        SendNotify(old, notify::kKillFocus);
    }
    // A hidden or disabled control is refused, but the old one has lost the focus by then, so
    // nothing is focused.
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
        if (c->IsVisible() && c->IsEnabled() && c->IsTabStop() && c->IsMouseEnabled() &&
            !c->GetPos().IsEmpty())
            order.push_back(c);
    });
    m_FocusMarkShown = true;
    if (m_Focus)
        m_Focus->Invalidate();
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

CControlUI* CPaintManagerUI::FindDefaultButton() {
    if (!m_Root)
        return nullptr;
    CControlUI* found = nullptr;
    m_Root->ForEach([&](CControlUI* c) {
        if (!found && c->IsDefaultButton() && c->IsVisible() && c->IsEnabled() && !c->GetPos().IsEmpty())
            found = c;
    });
    return found;
}

bool CPaintManagerUI::SetTimer(CControlUI* control, uint32_t timerId, uint32_t elapseMs) {
    if (!control)
        return false;
    for (tagTimer& t : m_Timers) {
        // Setting a running timer again restarts it under its old host id instead of adding a
        // second entry.
        if (t.control == control && t.id == timerId)
            return m_Host ? m_Host->StartTimer(t.hostId, elapseMs) : true;
    }
    // Two controls may use the same timer id, so each pair of control and id gets a host id of its
    // own, which OnHostTimer maps back.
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
            // Returns straight after the event because the handler may have started or stopped
            // timers, which would invalidate this loop over m_Timers.
            return true;
        }
    }
    return false;
}

// Takes the event by value, so one caller's event can be sent to several controls with its own
// sender each time. Focus and timer events do not come from the mouse and keep the point they were
// given.
void CPaintManagerUI::SendEvent(CControlUI* target, tagEventUI event) {
    if (!target)
        return;
    event.sender = target;
    event.timestamp = static_cast<uint32_t>(GetTickCountMs());
    if (event.type != EUIEvent::kTimer && event.type != EUIEvent::kSetFocus &&
        event.type != EUIEvent::kKillFocus)
        event.point = m_MousePos;
    m_Dispatch.BeginDispatch();
    target->DoEvent(event);
    m_Dispatch.EndDispatch();
}

void CPaintManagerUI::OnMouseMove(tagUIPoint pt, uint32_t keyState) {
    m_MousePos = pt;
    CControlUI* hit = FindControl(pt);
    if (hit != m_Hot) {
        tagEventUI e;
        e.keyState = keyState;
        CControlUI* old = m_Hot;
        // Updated before the leave event, so its handler already sees the new state. That handler
        // may also remove the hit control, which is why m_Hot is compared again before the enter
        // event.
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
    // While a button is held, moves go to the pressed control even when the pointer is over
    // another, so a drag can continue outside its rectangle.
    if (m_Pushed)
        SendEvent(m_Pushed, move);
    else if (m_Hot)
        SendEvent(m_Hot, move);
}

void CPaintManagerUI::OnMouseLeave() {
    // During a press the hot control is kept, since the captured mouse may leave the window and
    // come back.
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
    // The focus moves before the press is sent, so the old control finishes its input first.
    // Pressing a control that cannot take the focus removes it from any other.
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
    // Cleared before the capture is released: if the release is reported back as a lost capture,
    // OnCaptureLost finds nothing pressed and sends no second button up.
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
    // The second press counts as a press of its own, so the button up that follows reaches this
    // control. The focus is left as it is.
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
    // Set before sending, because SendEvent stamps the event with m_MousePos.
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
    // Enter presses the focused button, else the default one, as in a Windows dialog.
    if (key == kKeyReturn && !(m_Focus && m_Focus->IsButton())) {
        if (CControlUI* button = FindDefaultButton()) {
            button->Activate();
            return true;
        }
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

bool CPaintManagerUI::OnKeyUp(uint32_t key, uint32_t keyState) {
    if (!m_Focus)
        return false;
    tagEventUI e;
    e.type = EUIEvent::kKeyRelease;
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
    // Carries the character code, not a key code as in OnKeyDown.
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
