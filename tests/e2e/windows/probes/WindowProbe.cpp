// Reports the top-level windows of a class as the system sees them, for the window tests.
// "WindowProbe class NAME" prints one line per window: count, title (UTF-8), iconic, foreground,
// enabled and the window rectangle; exit code 0 when there is at least one. "WindowProbe temp" prints
// the temporary folder. "WindowProbe dump NAME" asks the first window of the class (a test build) to
// write its control dump, and waits until it has. "WindowProbe restore NAME" sends the first window
// of the class the system's restore command (a maximised window whose X window kept its size has
// its restore button outside what the X server shows); "WindowProbe maximise NAME" its maximise
// command. "WindowProbe phone NAME" posts the test
// build's request to open the phone pages. "WindowProbe children NAME" prints the class and text of
// every child window of the first visible window of the class (a system dialog's controls).
// "WindowProbe workarea" prints the primary monitor's work area (what a maximised window covers).
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

std::string Utf8(const wchar_t* text) {
    const int n = ::WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    std::string out(n > 0 ? static_cast<size_t>(n) : 1u, '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text, -1, &out[0], n, nullptr, nullptr);
    out.resize(out.size() - 1);
    return out;
}

struct tagSearch {
    std::wstring className;
    std::vector<HWND> found;
};

BOOL CALLBACK Collect(HWND hwnd, LPARAM param) {
    auto* search = reinterpret_cast<tagSearch*>(param);
    wchar_t name[256] = {};
    ::GetClassNameW(hwnd, name, 256);
    if (search->className == name)
        search->found.push_back(hwnd);
    return TRUE;
}

// One line per child: its class, then its text as the system hands it over (WM_GETTEXT crosses
// processes).
BOOL CALLBACK PrintChild(HWND hwnd, LPARAM) {
    wchar_t name[256] = {};
    ::GetClassNameW(hwnd, name, 256);
    // Enough for a text view's preview text, its line breaks as blanks: one line per child.
    static wchar_t text[8192];
    text[0] = 0;
    DWORD_PTR copied = 0;
    ::SendMessageTimeoutW(hwnd, WM_GETTEXT, 8192, reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG, 5000, &copied);
    for (wchar_t& c : text)
        if (c == L'\r' || c == L'\n')
            c = L' ';
    std::printf("class=%s visible=%d text=%s\n", Utf8(name).c_str(), ::IsWindowVisible(hwnd) ? 1 : 0,
                Utf8(text).c_str());
    return TRUE;
}

} // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc >= 2 && std::wstring(argv[1]) == L"temp") {
        wchar_t temp[MAX_PATH + 1] = {};
        ::GetTempPathW(MAX_PATH, temp);
        std::printf("%s\n", Utf8(temp).c_str());
        return 0;
    }
    if (argc >= 2 && std::wstring(argv[1]) == L"workarea") {
        RECT work = {};
        if (!::SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0))
            return 1;
        std::printf("%ld,%ld,%ld,%ld\n", work.left, work.top, work.right, work.bottom);
        return 0;
    }
    if (argc >= 3 && std::wstring(argv[1]) == L"dump") {
        HWND window = ::FindWindowW(argv[2], nullptr);
        if (!window)
            return 1;
        DWORD_PTR answer = 0;
        const UINT message = ::RegisterWindowMessageW(L"DravolinControlDump");
        if (!::SendMessageTimeoutW(window, message, 0, 0, SMTO_ABORTIFHUNG, 20000, &answer) || answer != 1)
            return 1;
        return 0;
    }
    if (argc >= 3 && std::wstring(argv[1]) == L"dumpany") {
        // The first visible window of the class, in z-order, that answers the dump: a dialog shares
        // its class with the message boxes and with windows that never draw.
        tagSearch search{argv[2], {}};
        ::EnumWindows(&Collect, reinterpret_cast<LPARAM>(&search));
        const UINT message = ::RegisterWindowMessageW(L"DravolinControlDump");
        for (HWND hwnd : search.found) {
            DWORD_PTR answer = 0;
            if (::IsWindowVisible(hwnd) &&
                ::SendMessageTimeoutW(hwnd, message, 0, 0, SMTO_ABORTIFHUNG, 20000, &answer) && answer == 1)
                return 0;
        }
        return 1;
    }
    if (argc >= 3 && (std::wstring(argv[1]) == L"restore" || std::wstring(argv[1]) == L"maximise")) {
        HWND window = ::FindWindowW(argv[2], nullptr);
        const WPARAM command = std::wstring(argv[1]) == L"restore" ? SC_RESTORE : SC_MAXIMIZE;
        DWORD_PTR answer = 0;
        return window && ::SendMessageTimeoutW(window, WM_SYSCOMMAND, command, 0, SMTO_ABORTIFHUNG, 20000, &answer)
                   ? 0
                   : 1;
    }
    if (argc >= 3 && std::wstring(argv[1]) == L"phone") {
        HWND window = ::FindWindowW(argv[2], nullptr);
        return window && ::PostMessageW(window, ::RegisterWindowMessageW(L"DravolinTestOpenPhone"), 0, 0) ? 0 : 1;
    }
    if (argc >= 3 && std::wstring(argv[1]) == L"children") {
        tagSearch search{argv[2], {}};
        ::EnumWindows(&Collect, reinterpret_cast<LPARAM>(&search));
        for (HWND hwnd : search.found) {
            if (!::IsWindowVisible(hwnd))
                continue;
            ::EnumChildWindows(hwnd, &PrintChild, 0);
            std::fflush(stdout);
            return 0;
        }
        return 1;
    }
    if (argc < 3 || std::wstring(argv[1]) != L"class") {
        std::fprintf(stderr, "usage: WindowProbe class NAME | dump NAME | dumpany NAME | restore NAME | "
                             "maximise NAME | phone NAME | children NAME | workarea | temp\n");
        return 2;
    }
    tagSearch search{argv[2], {}};
    ::EnumWindows(&Collect, reinterpret_cast<LPARAM>(&search));
    for (HWND hwnd : search.found) {
        wchar_t title[512] = {};
        ::GetWindowTextW(hwnd, title, 512);
        RECT rc = {};
        ::GetWindowRect(hwnd, &rc);
        std::printf("count=%u visible=%d iconic=%d zoomed=%d foreground=%d enabled=%d rect=%ld,%ld,%ld,%ld "
                    "title=%s\n",
                    static_cast<unsigned>(search.found.size()), ::IsWindowVisible(hwnd) ? 1 : 0,
                    ::IsIconic(hwnd) ? 1 : 0, ::IsZoomed(hwnd) ? 1 : 0, ::GetForegroundWindow() == hwnd ? 1 : 0,
                    ::IsWindowEnabled(hwnd) ? 1 : 0, rc.left, rc.top, rc.right, rc.bottom,
                    Utf8(title).c_str());
    }
    std::fflush(stdout);
    return search.found.empty() ? 1 : 0;
}
