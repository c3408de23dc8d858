// The phone pages' hand-over to the window's thread: work sent from the engine's threads runs on the
// window's thread in order, and a closing window releases a sender it will never serve.
#include "ui/win32/PhonePageView.h"

#include "app/WindowMessages.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

// A message-only window whose wake-ups the test pumps itself.
struct tagViewWindow {
    tagViewWindow() {
        window = ::CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, ::GetModuleHandleW(nullptr),
                                   nullptr);
        CPhonePageView::tagFrame frame;
        frame.m_Window = window;
        view = std::make_unique<CPhonePageView>(frame);
    }
    ~tagViewWindow() {
        view.reset();
        ::DestroyWindow(window);
    }
    /// Runs the queued work of every wake-up until done() or the time is up.
    bool PumpUntil(const std::function<bool()>& done, DWORD timeoutMs = 10000) {
        const ULONGLONG end = ::GetTickCount64() + timeoutMs;
        while (!done()) {
            if (::GetTickCount64() > end)
                return false;
            MSG msg;
            if (::PeekMessageW(&msg, window, WM_PHONE_UI_WORK, WM_PHONE_UI_WORK, PM_REMOVE))
                view->RunQueuedWork();
            else
                ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_POSTMESSAGE);
        }
        return true;
    }
    HWND window = nullptr;
    std::unique_ptr<CPhonePageView> view;
};

} // namespace

TEST(PhonePageView, WorkFromAWorkerRunsOnTheWindowsThreadInOrder) {
    tagViewWindow w;
    const DWORD ui = ::GetCurrentThreadId();
    std::vector<int> order;
    std::atomic<bool> sent{false};
    bool ranOnUi = true;
    std::thread worker([&] {
        w.view->PostToUi([&] { order.push_back(1); ranOnUi = ranOnUi && ::GetCurrentThreadId() == ui; });
        // The sender's stack is in use until its work has run.
        int local = 2;
        w.view->SendToUi([&] { order.push_back(local); ranOnUi = ranOnUi && ::GetCurrentThreadId() == ui; });
        sent = true;
    });
    ASSERT_TRUE(w.PumpUntil([&] { return sent.load(); }));
    worker.join();
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
    EXPECT_TRUE(ranOnUi);
    // On the window's own thread the work runs at once.
    w.view->SendToUi([&] { order.push_back(3); });
    EXPECT_EQ(order.back(), 3);
}

TEST(PhonePageView, ClosingReleasesASenderAndDropsItsWork) {
    tagViewWindow w;
    std::atomic<bool> ran{false}, returned{false};
    std::thread worker([&] {
        w.view->SendToUi([&] { ran = true; });
        returned = true;
    });
    // The sender's work is queued (its wake-up has arrived), but the window never serves it: it
    // detaches, as it does while closing.
    MSG msg;
    const ULONGLONG end = ::GetTickCount64() + 10000;
    while (!::PeekMessageW(&msg, w.window, WM_PHONE_UI_WORK, WM_PHONE_UI_WORK, PM_NOREMOVE) && ::GetTickCount64() < end)
        ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_POSTMESSAGE);
    w.view->Detach();
    worker.join();
    EXPECT_TRUE(returned.load());
    // Whatever was queued is gone, and later work is refused.
    w.view->RunQueuedWork();
    w.view->PostToUi([&] { ran = true; });
    w.view->RunQueuedWork();
    EXPECT_FALSE(ran.load());
}
