// The tests' build of the program: the hooks the window tests drive it through, read from the
// environment the test sets, and installed before the program's entry runs.
#include "app/win32/TestHooks.h"

#include "platform/FileOps.h"
#include "platform/System.h"
#include "tests/hooks/win32/ControlDump.h"
#include "tests/hooks/win32/TestVolumeApi.h"

#include <cstdlib>
#include <string>

namespace {

class CEnvironmentTestHooks : public ITestHooks {
public:
    bool IsDumpMessage(UINT message) const override { return message == GetControlDumpMessage(); }
    void WriteDump(DuiLib::CPaintManagerUI& manager, HWND window,
                   const std::vector<CString>& extra) override {
        WriteControlDump(manager, window, extra);
    }
    // The tests' way onto the phone pages, which no page of the program opens.
    bool IsOpenPhoneMessage(UINT message) const override {
        static const UINT open = ::RegisterWindowMessageW(L"DravolinTestOpenPhone");
        return message == open;
    }

    // A fixture image stands for a drive (DRAVOLIN_TEST_DISK0, DRAVOLIN_TEST_DISK0_VOLUME).
    IVolumeApi& GetVolumeApi() override { return GetTestVolumeApi(); }

    // DRAVOLIN_TEST_FILE_CHOICE holds the file a dialog would return (its Windows path; set but
    // empty: the dialog was cancelled), so that a test saves, loads and chooses images without
    // driving the system's dialogs.
    bool ChooseFile(CString* path) override {
        wchar_t value[1024];
        const DWORD length = ::GetEnvironmentVariableW(L"DRAVOLIN_TEST_FILE_CHOICE", value, 1024);
        if (length == 0 && ::GetLastError() == ERROR_ENVVAR_NOT_FOUND)
            return false;
        *path = length < 1024 ? CString(reinterpret_cast<const char16_t*>(value)) : CString();
        return true;
    }

    // The shell's folder browser cannot be driven under Wine: the destination comes from the file
    // DRAVOLIN_TEST_RECOVER_DESTINATION names (UTF-8, one line), read anew each time, so that a test
    // can change it between two recoveries.
    bool ChooseRecoverDestination(CString* path) override {
        const char* file = std::getenv("DRAVOLIN_TEST_RECOVER_DESTINATION");
        if (!file || !*file)
            return false;
        std::vector<uint8_t> bytes;
        if (ReadWholeFile(CString::FromUtf8(file), &bytes, 4096) != 0)
            return false;
        std::string text(bytes.begin(), bytes.end());
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
            text.pop_back();
        if (text.empty())
            return false;
        *path = CString::FromUtf8(text);
        return true;
    }

    // With DRAVOLIN_TEST_FOUND_PACE_MS set, a small fixture scans long enough for the pause, resume
    // and stop buttons.
    uint32_t GetFoundPaceMs() override {
        const CString pace = GetEnvironmentText("DRAVOLIN_TEST_FOUND_PACE_MS");
        if (pace.IsEmpty())
            return 0;
        const int ms = std::atoi(pace.ToUtf8().c_str());
        return ms > 0 && ms <= 1000 ? static_cast<uint32_t>(ms) : 0;
    }
    // DRAVOLIN_TEST_RECOVER_CHUNK_MS slows the copy down, so that a stop arrives while a file is written.
    uint32_t GetRecoverChunkDelayMs() override {
        const char* delay = std::getenv("DRAVOLIN_TEST_RECOVER_CHUNK_MS");
        const int ms = delay ? std::atoi(delay) : 0;
        return ms > 0 ? static_cast<uint32_t>(ms) : 0;
    }
    // DRAVOLIN_TEST_CARVE_CHUNK_BYTES carves in small chunks, so that a hit of the fixtures takes several.
    uint32_t GetCarveChunkBytes() override {
        const char* chunk = std::getenv("DRAVOLIN_TEST_CARVE_CHUNK_BYTES");
        return chunk ? static_cast<uint32_t>(std::strtoul(chunk, nullptr, 10)) : 0;
    }
    // DRAVOLIN_TEST_FILL_MS (10 to 1000) runs the fill timer faster, so that a case of 200,000 rows
    // does not wait 200 ticks of a second; the slices stay as they are.
    uint32_t GetFillPeriodMs() override {
        const char* period = std::getenv("DRAVOLIN_TEST_FILL_MS");
        const int ms = period ? std::atoi(period) : 0;
        return ms >= 10 && ms <= 1000 ? static_cast<uint32_t>(ms) : 0;
    }
};

// Installed during static initialisation, before wWinMain creates any window or thread.
struct CInstallTestHooks {
    CInstallTestHooks() {
        static CEnvironmentTestHooks hooks;
        SetTestHooks(&hooks);
    }
} g_InstallTestHooks;

} // namespace
