// A setup program for the tests: it writes its command line to "<its own path>.ran"; run silently
// as the decoder's setup ("/VERYSILENT"), it also creates the decoder file the media player looks
// for in the 32-bit program files folder.
#include <windows.h>
#include <shlobj.h>

namespace {

bool WriteFileText(const wchar_t* path, const wchar_t* text) {
    HANDLE file = ::CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    DWORD written = 0;
    ::WriteFile(file, text, static_cast<DWORD>(::lstrlenW(text) * sizeof(wchar_t)), &written, nullptr);
    ::CloseHandle(file);
    return true;
}

} // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    wchar_t path[MAX_PATH + 16] = {};
    const DWORD n = ::GetModuleFileNameW(nullptr, path, MAX_PATH);
    if (n == 0 || n >= MAX_PATH)
        return 1;
    ::lstrcatW(path, L".ran");
    const wchar_t* line = ::GetCommandLineW();
    if (!WriteFileText(path, line))
        return 1;
    const wchar_t kSilent[] = L"/VERYSILENT";
    bool silent = false;
    const int length = ::lstrlenW(line);
    for (int i = 0; i + 11 <= length && !silent; ++i)
        silent = ::CompareStringOrdinal(line + i, 11, kSilent, 11, FALSE) == CSTR_EQUAL;
    if (silent) {
        wchar_t folder[MAX_PATH + 64] = {};
        if (FAILED(::SHGetFolderPathW(nullptr, CSIDL_PROGRAM_FILESX86, nullptr, SHGFP_TYPE_CURRENT, folder)))
            return 1;
        ::lstrcatW(folder, L"\\LAV Filters");
        ::CreateDirectoryW(folder, nullptr);
        ::lstrcatW(folder, L"\\x86");
        ::CreateDirectoryW(folder, nullptr);
        ::lstrcatW(folder, L"\\LAVVideo.ax");
        if (!WriteFileText(folder, L"decoder"))
            return 1;
    }
    return 0;
}
