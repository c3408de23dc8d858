// A setup program for the tests: it writes its command line to "<its own path>.ran". Run silently
// as the decoder's setup ("/VERYSILENT"), it also creates the decoder file the media player looks
// for in the 32-bit program files folder; saved under a name holding "Pelmoranda" or "Ostrevine"
// and run with "/S", it installs that helper product: a copy of itself as the product's program
// and the product's "Path" value.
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
    const wchar_t* name = path;
    for (const wchar_t* p = path; *p; ++p)
        if (*p == L'\\')
            name = p + 1;
    const struct {
        const wchar_t* word;
        const wchar_t* key;
        const wchar_t* program;
    } products[] = {{L"Pelmoranda", L"SOFTWARE\\OrkuPelmoranda", L"\\pelmoranda.exe"},
                    {L"Ostrevine", L"SOFTWARE\\OrkuOstrevine", L"\\Ostrevine.exe"}};
    for (const auto& product : products) {
        const int wordLength = ::lstrlenW(product.word);
        bool named = false;
        for (int i = 0; name[i] && !named; ++i)
            named = ::CompareStringOrdinal(name + i, wordLength, product.word, wordLength, TRUE) == CSTR_EQUAL;
        if (!named || silent)
            continue;
        wchar_t self[MAX_PATH + 1] = {};
        ::GetModuleFileNameW(nullptr, self, MAX_PATH);
        wchar_t folder[MAX_PATH + 32] = {};
        ::lstrcpyW(folder, self);
        for (int i = ::lstrlenW(folder) - 1; i >= 0 && folder[i] != L'\\'; --i)
            folder[i] = 0;
        folder[::lstrlenW(folder) - 1] = 0; // the folder without its trailing backslash
        wchar_t program[MAX_PATH + 32] = {};
        ::lstrcpyW(program, folder);
        ::lstrcatW(program, product.program);
        if (!::CopyFileW(self, program, FALSE))
            return 1;
        if (::RegSetKeyValueW(HKEY_LOCAL_MACHINE, product.key, L"Path", REG_SZ, folder,
                              static_cast<DWORD>(::lstrlenW(folder) * sizeof(wchar_t))) != ERROR_SUCCESS)
            return 1;
    }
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
