// CNotifyDispatchUI: delivering a window's notifications, now or from the message loop, and keeping
// controls removed during a delivery alive until it returns.
#pragma once

#include "dui/core/UIDefs.h"

#include <memory>
#include <vector>

namespace DuiLib {

/// The notifiers of one window and the notifications queued for them. Everything runs on the
/// window's thread.
class CNotifyDispatchUI {
public:
    CNotifyDispatchUI() = default;
    ~CNotifyDispatchUI();
    CNotifyDispatchUI(const CNotifyDispatchUI&) = delete;
    CNotifyDispatchUI& operator=(const CNotifyDispatchUI&) = delete;

    bool AddNotifier(INotifyUI* notifier);
    bool RemoveNotifier(INotifyUI* notifier);
    /// Delivers to every notifier present when the delivery starts and still present when its turn
    /// comes (a handler may add or remove notifiers).
    void Deliver(tagNotifyUI& msg);
    /// Keeps msg for DeliverQueued. standIn, when given, is a control the queue owns and deletes after
    /// the delivery: the sender of a notification whose real sender may be gone by then.
    void Queue(const tagNotifyUI& msg, std::unique_ptr<CControlUI> standIn = nullptr);
    /// Delivers the queued notifications in order; one whose sender went away meanwhile is dropped.
    void DeliverQueued();
    size_t QueuedCount() const { return m_Queue.size(); }
    /// A control is going away: queued notifications it sent lose their sender.
    void ForgetSender(CControlUI* control);

    /// Events and notifications being delivered nest; controls removed meanwhile wait for the end.
    void BeginDispatch() { ++m_Depth; }
    void EndDispatch();
    bool IsDispatching() const { return m_Depth > 0; }
    /// Deletes a control once the outermost delivery has returned.
    void AddDelayedCleanup(CControlUI* control);
    /// Deletes the controls waiting for the end of a delivery now (the window is going away).
    void FlushDelayedCleanup();

private:
    struct tagQueued {
        tagNotifyUI msg;
        std::shared_ptr<CControlUI> standIn;
    };

    std::vector<INotifyUI*> m_Notifiers;
    std::vector<tagQueued> m_Queue;
    std::vector<CControlUI*> m_DelayedCleanup;
    int m_Depth = 0;
};

} // namespace DuiLib
