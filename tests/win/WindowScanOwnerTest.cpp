// The window owner posts the engine's messages to a real window and frees what it cannot deliver.
#include "engine/win32/WindowScanOwner.h"

#include "app/WindowMessages.h"

#include <gtest/gtest.h>

namespace {

// A message-only window: it has a queue and needs no display.
class CMessageWindow {
public:
    CMessageWindow() {
        m_Window = ::CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                     ::GetModuleHandleW(nullptr), nullptr);
    }
    ~CMessageWindow() { Destroy(); }
    // Clearing the handle makes a second call harmless, so a test can close the window early and
    // the destructor then does nothing.
    void Destroy() {
        if (m_Window)
            ::DestroyWindow(m_Window);
        m_Window = nullptr;
    }
    HWND Get() const { return m_Window; }
    // The same number as lower and upper bound picks out one kind of message whatever else is
    // queued, and the call returns false at once if there is none.
    bool Peek(uint32_t message, MSG* out) const {
        return ::PeekMessageW(out, m_Window, message, message, PM_REMOVE) != 0;
    }

private:
    HWND m_Window = nullptr;
};

} // namespace

TEST(WindowScanOwner, PostsProgressRecordsThatTheWindowThenOwns) {
    CMessageWindow window;
    ASSERT_NE(nullptr, window.Get());
    CWindowScanOwner owner(window.Get());
    auto record = std::make_unique<tagScanProgress>();
    record->m_Done = 7;
    record->m_Text = u"Found 7";
    // Taken before the move empties the pointer. It serves only for comparison and owns nothing.
    const tagScanProgress* address = record.get();
    ASSERT_EQ(EPostResult::kPosted, owner.PostScanProgress(std::move(record), 1));
    ASSERT_EQ(EPostResult::kPosted, owner.SendScanProgress(std::make_unique<tagScanProgress>(), 1));
    ASSERT_EQ(EPostResult::kPosted, owner.PostOwnerMessage(WM_SCAN_FINISHED, 0, 1));

    MSG msg;
    ASSERT_TRUE(window.Peek(WM_SCAN_PROGRESS, &msg));
    auto received = TakeScanProgress(msg.wParam);
    // The same address shows that the record itself travelled in wParam, not a copy of it.
    EXPECT_EQ(address, received.get());
    EXPECT_EQ(7, received->m_Done);
    EXPECT_EQ(CString(u"Found 7"), received->m_Text);
    EXPECT_EQ(1, msg.lParam);
    ASSERT_TRUE(window.Peek(WM_SCAN_PROGRESS, &msg));
    // Takes over the second record, the one from SendScanProgress, and drops it at once, which
    // frees it.
    TakeScanProgress(msg.wParam);
    ASSERT_TRUE(window.Peek(WM_SCAN_FINISHED, &msg));
    EXPECT_EQ(1, msg.lParam);
    EXPECT_EQ(static_cast<UINT>(WM_USER + 5), msg.message);
}

TEST(WindowScanOwner, RefusesRecordsAsNumbersAndPostsNothingOnceTheWindowIsGone) {
    CMessageWindow window;
    ASSERT_NE(nullptr, window.Get());
    CWindowScanOwner owner(window.Get());
    tagScanProgress stackRecord;
    // A receiver of this message takes ownership of the address in wParam, and freeing a record on
    // the stack would corrupt memory. The plain number is therefore refused and nothing reaches
    // the queue.
    EXPECT_EQ(EPostResult::kRefused,
              owner.PostOwnerMessage(WM_SCAN_PROGRESS, reinterpret_cast<uintptr_t>(&stackRecord), 1));
    MSG msg;
    EXPECT_FALSE(window.Peek(WM_SCAN_PROGRESS, &msg));

    owner.Detach();
    EXPECT_EQ(nullptr, owner.GetWindow());
    EXPECT_EQ(EPostResult::kGone, owner.PostScanProgress(std::make_unique<tagScanProgress>(), 1));
    EXPECT_EQ(EPostResult::kGone, owner.PostOwnerMessage(WM_SCAN_FINISHED, 0, 0));
    // The window itself still exists after Detach, so its empty queue shows that the owner posted
    // nothing.
    EXPECT_FALSE(window.Peek(WM_SCAN_FINISHED, &msg));

    CMessageWindow closed;
    CWindowScanOwner late(closed.Get());
    closed.Destroy();
    // Unlike after Detach, this owner has not been told and still holds the handle of a destroyed
    // window; the result has to be kGone all the same.
    EXPECT_EQ(EPostResult::kGone, late.PostScanProgress(std::make_unique<tagScanProgress>(), 1));
    EXPECT_EQ(EPostResult::kGone, late.PostOwnerMessage(WM_SCAN_FINISHED, 0, 0));
}
