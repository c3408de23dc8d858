// Notification delivery and the delayed deletion of controls removed while it runs.
#include "dui/core/NotifyDispatchUI.h"

#include "dui/core/ControlUI.h"

#include <algorithm>

namespace DuiLib {

// Delivers notifications at once or from a queue, and holds back the deletion of controls until no
// delivery is running. BeginDispatch and EndDispatch must be paired, since their depth count
// decides when waiting controls are deleted.
CNotifyDispatchUI::~CNotifyDispatchUI() {
    FlushDelayedCleanup();
}

bool CNotifyDispatchUI::AddNotifier(INotifyUI* notifier) {
    if (!notifier || std::find(m_Notifiers.begin(), m_Notifiers.end(), notifier) != m_Notifiers.end())
        return false;
    m_Notifiers.push_back(notifier);
    return true;
}

bool CNotifyDispatchUI::RemoveNotifier(INotifyUI* notifier) {
    auto it = std::find(m_Notifiers.begin(), m_Notifiers.end(), notifier);
    if (it == m_Notifiers.end())
        return false;
    m_Notifiers.erase(it);
    return true;
}

void CNotifyDispatchUI::Deliver(tagNotifyUI& msg) {
    BeginDispatch();
    // The copy keeps the loop valid when a handler changes m_Notifiers; the lookup skips those
    // removed meanwhile.
    const std::vector<INotifyUI*> notifiers = m_Notifiers;
    for (INotifyUI* n : notifiers)
        if (std::find(m_Notifiers.begin(), m_Notifiers.end(), n) != m_Notifiers.end())
            n->Notify(msg);
    EndDispatch();
}

void CNotifyDispatchUI::Queue(const tagNotifyUI& msg, std::unique_ptr<CControlUI> standIn) {
    tagQueued q{msg, std::shared_ptr<CControlUI>(std::move(standIn))};
    if (q.standIn)
        q.msg.sender = q.standIn.get();
    m_Queue.push_back(std::move(q));
}

void CNotifyDispatchUI::DeliverQueued() {
    std::vector<tagQueued> pending;
    // Swapping first means that notifications queued by a handler wait for the next call.
    pending.swap(m_Queue);
    for (tagQueued& q : pending) {
        if (!q.msg.sender)
            continue;
        Deliver(q.msg);
    }
}

void CNotifyDispatchUI::ForgetSender(CControlUI* control) {
    for (tagQueued& q : m_Queue)
        if (q.msg.sender == control && !q.standIn)
            q.msg.sender = nullptr;
}

void CNotifyDispatchUI::EndDispatch() {
    // A notification sent from within an event has depth 2; its end leaves 1, and only the event's
    // own end deletes.
    if (--m_Depth > 0)
        return;
    FlushDelayedCleanup();
}

void CNotifyDispatchUI::FlushDelayedCleanup() {
    while (!m_DelayedCleanup.empty()) {
        std::vector<CControlUI*> pending;
        // A destructor may add further controls, so the list is emptied before deleting and
        // checked again afterwards.
        pending.swap(m_DelayedCleanup);
        for (CControlUI* c : pending)
            delete c;
    }
}

void CNotifyDispatchUI::AddDelayedCleanup(CControlUI* control) {
    if (control)
        m_DelayedCleanup.push_back(control);
}

} // namespace DuiLib
