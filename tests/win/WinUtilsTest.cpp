// The Windows-only helpers under the real system: the pumping wait, child processes, the sibling
// products' registry values, version resources and the media framework's error texts.
#include "app/AppGlobals.h"
#include "app/LangFile.h"
#include "app/win32/WinUtils.h"

#include "support/TestSupport.h"

#include <windows.h>

#include <atomic>
#include <thread>

namespace {

std::atomic<int> g_Dispatched{0};
// Tick count up to which each WM_USER + 2 queues its successor. At 0 the next one handled is the
// last.
ULONGLONG g_RepostUntil = 0;

LRESULT CALLBACK CountingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_USER + 1) {
        ++g_Dispatched;
        return 0;
    }
    if (message == WM_USER + 2) {
        // Each one queues the next, so the queue is never empty while this lasts.
        ++g_Dispatched;
        // The check comes before the post, so the chain ends by itself with the first message
        // handled after the limit.
        if (::GetTickCount64() < g_RepostUntil)
            ::PostMessageW(window, WM_USER + 2, 0, 0);
        return 0;
    }
    return ::DefWindowProcW(window, message, wParam, lParam);
}

/// A message-only window of the calling thread that counts the WM_USER + 1 it receives.
HWND MakeCountingWindow() {
    WNDCLASSW wc = {};
    wc.lpfnWndProc = &CountingProc;
    wc.hInstance = ::GetModuleHandleW(nullptr);
    wc.lpszClassName = L"DravolinTestCounter";
    ::RegisterClassW(&wc);
    // More than one test comes here. From the second call on the registration fails because the
    // class already exists, and its result is ignored: the window is created by class name and
    // finds the first registration.
    return ::CreateWindowExW(0, wc.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, wc.hInstance,
                             nullptr);
}

CString SystemFile(const wchar_t* name) {
    wchar_t folder[MAX_PATH + 1] = {};
    ::GetSystemDirectoryW(folder, MAX_PATH);
    return CString::FromW(folder) + u"\\" + CString::FromW(name);
}

/// Creates a registry key of the local machine for one test and deletes it afterwards.
class CTestKey {
public:
    explicit CTestKey(const wchar_t* path) : m_Path(path) {
        DWORD disposition = 0;
        // The call also succeeds by opening a key that was there before, so the disposition
        // decides. Only a newly created key sets m_Ok; an existing one is still closed by the
        // destructor but not deleted.
        m_Ok = ::RegCreateKeyExW(HKEY_LOCAL_MACHINE, path, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &m_Key,
                                 &disposition) == ERROR_SUCCESS &&
               disposition == REG_CREATED_NEW_KEY;
    }
    ~CTestKey() {
        if (m_Key)
            ::RegCloseKey(m_Key);
        if (m_Ok)
            ::RegDeleteKeyW(HKEY_LOCAL_MACHINE, m_Path);
    }
    CTestKey(const CTestKey&) = delete;
    CTestKey& operator=(const CTestKey&) = delete;
    bool IsNew() const { return m_Ok; }
    bool SetText(const wchar_t* name, const CString& value) const {
        // REG_SZ data is sized in bytes with its terminator: a text of 3 characters is written as
        // (3 + 1) * 2 = 8 bytes.
        return ::RegSetValueExW(m_Key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.W()),
                                static_cast<DWORD>((value.GetLength() + 1) * sizeof(wchar_t))) ==
               ERROR_SUCCESS;
    }

private:
    // Only the pointer is kept and the destructor uses it again, so the text must outlive the
    // object; a string literal does.
    const wchar_t* m_Path;
    HKEY m_Key = nullptr;
    bool m_Ok = false;
};

} // namespace

TEST(WaitWithMessagePump, ReturnsWhenTheHandleIsSignalled) {
    for (const bool pump : {false, true}) {
        // Manual reset and not signalled at first, so the wait can only succeed through the
        // setter. The thread is joined before the handle is closed, because it still uses it.
        const HANDLE event = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
        std::thread setter([event] {
            ::Sleep(50);
            ::SetEvent(event);
        });
        EXPECT_TRUE(WaitWithMessagePump(event, 60000, pump)) << pump;
        setter.join();
        ::CloseHandle(event);
    }
    EXPECT_FALSE(WaitWithMessagePump(nullptr, 60000, true));
}

TEST(WaitWithMessagePump, KeepsOneDeadlineUnderSteadyInput) {
    const HWND window = MakeCountingWindow();
    ASSERT_NE(nullptr, window);
    const HANDLE never = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    // Set once the first message is queued: on a loaded machine the poster may not run at all
    // within the wait's 300 ms, and the wait must have something to dispatch.
    const HANDLE firstPosted = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    std::atomic<bool> stop{false};
    // A plain bool is enough: the poster writes it and this thread reads it only after the join.
    bool posterGaveUp = false;
    g_Dispatched = 0;
    // Input arrives far more often than the time-out; a wait that restarted its time-out on every
    // message would only end once the poster gives up by itself.
    std::thread poster([&] {
        const ULONGLONG start = ::GetTickCount64();
        while (!stop) {
            // With a message about every 5 ms there is never a quiet 300 ms, so a time-out
            // restarted by each message would last until this 30 second limit and set
            // posterGaveUp. The limit also keeps such a failure from hanging the test.
            if (::GetTickCount64() - start > 30000) {
                posterGaveUp = true;
                return;
            }
            ::PostMessageW(window, WM_USER + 1, 0, 0);
            ::SetEvent(firstPosted);
            ::Sleep(5);
        }
    });
    // This plain wait dispatches no posted messages, so the first one is still queued when the
    // pumping wait begins.
    EXPECT_EQ(WAIT_OBJECT_0, ::WaitForSingleObject(firstPosted, INFINITE));
    EXPECT_FALSE(WaitWithMessagePump(never, 300, true));
    stop = true;
    poster.join();
    EXPECT_FALSE(posterGaveUp);
    EXPECT_GT(g_Dispatched.load(), 0) << "the wait dispatches the window's messages";
    ::DestroyWindow(window);
    ::CloseHandle(never);
    ::CloseHandle(firstPosted);
    MSG msg;
    // Throws away what is left in this thread's queue, so that the next test's wait starts without
    // it.
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    }
}

TEST(WaitWithMessagePump, EndsWhenEveryMessageQueuesAnother) {
    const HWND window = MakeCountingWindow();
    ASSERT_NE(nullptr, window);
    const HANDLE never = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    // Set before the first post, since the window procedure reads it when that message is
    // dispatched. 30 seconds against a wait of 300 ms leaves a wide gap between a right and a
    // wrong result.
    g_RepostUntil = ::GetTickCount64() + 30000;
    ::PostMessageW(window, WM_USER + 2, 0, 0);
    EXPECT_FALSE(WaitWithMessagePump(never, 300, true));
    // A wait that looked at its deadline only once the queue was empty would return after
    // g_RepostUntil, not before it.
    EXPECT_LT(::GetTickCount64(), g_RepostUntil) << "the wait ended only when the flood did";
    g_RepostUntil = 0;
    ::DestroyWindow(window);
    ::CloseHandle(never);
    MSG msg;
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    }
}

TEST(WaitWithMessagePump, HandsAQuitBackToTheCallersLoop) {
    const HANDLE never = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    ::PostQuitMessage(7);
    // The quit has to end the wait long before its 60 seconds, with false because the handle was
    // never signalled.
    EXPECT_FALSE(WaitWithMessagePump(never, 60000, true));
    MSG msg = {};
    // The wait must have put the quit back with its exit code for an outer loop to see. Removing
    // it here also keeps it from ending the pumping waits of later tests.
    ASSERT_TRUE(::PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    EXPECT_EQ(7u, msg.wParam);
    ::CloseHandle(never);
}

TEST(RunProcessAndWait, WaitsForTheProgramToEnd) {
    CTempFolder temp;
    const CString marker = temp.Join(u"done.txt");
    const CString cmd = SystemFile(L"cmd.exe");
    EXPECT_TRUE(RunProcessAndWait(cmd, u"cmd /c echo done> \"" + marker + u"\""));
    // Checked straight after the return: the marker is made by the child, so a wait that came back
    // too early could find it missing.
    EXPECT_TRUE(::GetFileAttributesW(marker.W()) != INVALID_FILE_ATTRIBUTES) << "the program has ended";
    EXPECT_FALSE(RunProcessAndWait(temp.Join(u"missing.exe"), u" /S"));
}

TEST(GetSiblingProductPath, FindsOnlyAnInstalledProgram) {
    CTempFolder temp;
    // Declared after the folder and so destroyed before it: the key goes first, then the folder it
    // names.
    const CTestKey key(L"SOFTWARE\\OrkuPelmoranda");
    if (!key.IsNew())
        GTEST_SKIP() << "the product's key exists already in this prefix";
    ASSERT_TRUE(key.SetText(L"Path", temp.Path()));
    EXPECT_TRUE(GetSiblingProductPath(1).IsEmpty()) << "the folder lacks the program";
    // Two bytes are enough, since the program is only looked for here and not run.
    ASSERT_TRUE(WriteBytes(temp.Join(u"pelmoranda.exe"), {'M', 'Z'}));
    EXPECT_EQ(temp.Path() + u"\\pelmoranda.exe", GetSiblingProductPath(1));
    EXPECT_TRUE(GetSiblingProductPath(2).IsEmpty());
    EXPECT_TRUE(GetSiblingProductPath(3).IsEmpty());
}

TEST(FileVersion, ReadsTheVersionResource) {
    const CString version = GetFileVersionText(SystemFile(L"kernel32.dll"));
    int parts[4] = {-1, -1, -1, -1};
    // The result counts the converted numbers, so 4 means that no part was missing.
    ASSERT_EQ(4, swscanf(version.W(), L"%d.%d.%d.%d", &parts[0], &parts[1], &parts[2], &parts[3]))
        << version.ToUtf8();
    EXPECT_EQ(FormatText(u"%d.%d.%d.%d", parts[0], parts[1], parts[2], parts[3]), version);
    EXPECT_TRUE(GetOwnFileVersion().IsEmpty()) << "the test program has no version resource";
    EXPECT_EQ(GetOwnFileVersion(), GetAppVersion());
    EXPECT_TRUE(GetFileVersionText(u"Z:\\no\\such\\file.dll").IsEmpty());
}

TEST(DirectShowErrorText, FollowsTheHintWithTheFrameworksText) {
    // The folders are globals shared with other tests, so they are copied here and put back at the
    // end.
    const CString savedApp = g_AppDir, savedData = g_DataDir;
    const CString language = BuildPath("language");
    // Cuts off the separator and "language", 1 + 8 = 9 characters, which leaves the parent folder:
    // "C:\x\language" has 13 characters and becomes "C:\x".
    SetAppFolders(language.Left(language.GetLength() - 9), g_DataDir);
    const CString hint = GetLangText(u"ErrMsgHint");
    ASSERT_FALSE(hint.IsEmpty());
    // Wine's media framework has a text for every code, so the "UnknowCode" text is not reached here.
    for (const HRESULT hr : {static_cast<HRESULT>(0x80040209), static_cast<HRESULT>(0x2BADC0DE)}) {
        const CString text = GetDirectShowErrorText(hr);
        EXPECT_TRUE(text.StartsWith(hint)) << text.ToUtf8();
        // Being longer than the hint it starts with shows that some text follows the hint.
        EXPECT_GT(text.GetLength(), hint.GetLength()) << text.ToUtf8();
    }
    SetAppFolders(savedApp, savedData);
}
