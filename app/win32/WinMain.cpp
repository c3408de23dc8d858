// The program's entry: start-up in its fixed order, the run, and the order of shutdown.
#include "app/AppGlobals.h"
#include "app/ConfigSetting.h"
#include "app/LangTextCache.h"
#include "app/MessageKeys.h"
#include "app/OemConfig.h"
#include "app/WindowMessages.h"
#include "app/win32/CloseRequest.h"
#include "app/win32/CrashHandler.h"
#include "app/win32/DialogConventions.h"
#include "app/win32/LangMessage.h"
#include "app/win32/ResourceIds.h"
#include "app/win32/SehTranslator.h"
#include "app/win32/SignedLibrary.h"
#include "app/win32/SkinLostDlg.h"
#include "app/win32/SkinResource.h"
#include "dui/core/PaintManagerUI.h"
#include "online/MachineUid.h"
#include "online/win32/PinnedSignature.h"
#include "online/win32/Update.h"
#include "platform/Format.h"
#include "ui/win32/MainFrame.h"

#include <commctrl.h>
#include <objbase.h>
#include <shellapi.h>
#include <gdiplus.h>

#include <new>

int RunApplication(const CString& commandLine, int show);

namespace {

// How long "/uninstall" waits for a running instance to end: the instance itself waits up to 5.5 s
// for its helpers and up to 10 s for a scan to stop.
constexpr DWORD kUninstallWaitMs = 20000;

HWND FindRunningInstance() {
    return ::FindWindowW(reinterpret_cast<LPCWSTR>(kMainWindowClassName), nullptr);
}

// Puts the skin in place; without it, the skin-lost dialog is all the program shows.
bool EnsureSkin() {
    if (ExtractSkinZip())
        return true;
    CSkinLostDlg dialog;
    dialog.DoModal(::GetActiveWindow());
    return false;
}

int RunUninstall() {
    HWND running = FindRunningInstance();
    if (!EnsureSkin())
        return 0;
    if (ShowLangMessageB64(g_MessageKeyTable.UninstText, running, MB_YESNO, false) != IDYES)
        return 0;
    if (running && ::IsWindow(running) && !RequestInstanceClose(running, kUninstallWaitMs)) {
        // The running copy still holds its files (it may be recovering): the uninstaller would fail.
        const CString text = FormatText(
            u"%s \u4ECD\u5728\u8FD0\u884C\uFF0C\u8BF7\u5148\u5173\u95ED\u5B83\u518D\u5378\u8F7D\u3002",
            g_LangTextCache.ProductName);
        ShowMessageDlg(nullptr, text, GetLangMessageCaption(), MB_ICONWARNING, false);
        return 0;
    }
    const CString uninstaller = MakeAppPath(u"uninst.exe");
    ::ShellExecuteW(nullptr, L"open", uninstaller.W(), nullptr, g_AppDir.W(), SW_SHOW);
    return 0;
}

} // namespace

int RunApplication(const CString& commandLine, int) {
    DuiLib::CPaintManagerUI::SetInstance(::GetModuleHandleW(nullptr));
    DuiLib::CPaintManagerUI::SetResourceZip(u"SKIN.ZIP");
    if (FindText(commandLine, u"/uninstall") >= 0)
        return RunUninstall();
    ApplyCommandLine(commandLine);
    // One instance: a second start shows the first and ends, before it writes anything.
    if (HWND running = FindRunningInstance()) {
        if (::IsIconic(running))
            ::ShowWindow(running, SW_RESTORE);
        ::SetForegroundWindow(running);
        return 0;
    }
    if (!EnsureSkin())
        return 0;
    // A downloaded installer the user agrees to run replaces the program: end before any window.
    if (g_Update.IsNoticeAllowed() && g_Update.HasDownloadedInstaller() && g_Update.RunDownloadedInstaller())
        return 0;
    LoadExtensionLibrary();
    Gdiplus::GdiplusStartupInput gdiplusInput;
    ULONG_PTR gdiplusToken = 0;
    if (Gdiplus::GdiplusStartup(&gdiplusToken, &gdiplusInput, nullptr) != Gdiplus::Ok)
        gdiplusToken = 0;
    auto* frame = new (std::nothrow) CMainFrame;
    if (frame) {
        if (frame->Create(nullptr, g_LangTextCache.ProductName, kMainWindowStyle, 0, 0, 0, 800, 600)) {
            frame->CenterWindow();
            frame->SetIcon(IDI_APP_ICON);
            if (!g_Update.IsChecking())
                g_Update.CheckDaily(frame->GetHWND(), WM_NEW_VERSION);
            DuiLib::CPaintManagerUI::MessageLoop();
        } else if (CMainFrame::IsAlive(frame)) {
            // No window, so no final message: nothing else would delete the frame.
            delete frame;
            MSG msg;
            ::PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE);
        }
    }
    if (gdiplusToken)
        Gdiplus::GdiplusShutdown(gdiplusToken);
    return 0;
}

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR commandLine, int show) {
    InstallSehTranslator();
    InstallCrashHandler();
    const HRESULT com = ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    INITCOMMONCONTROLSEX controls = {sizeof(controls), ICC_BAR_CLASSES};
    ::InitCommonControlsEx(&controls);
    InitAppGlobals();
    g_ConfigSetting.Load();
    (void)g_OemConfig.Load(MakeAppPath(u"oem.ini"));
    LoadLangTextCache(g_OemConfig.ProductName);
    (void)GetMachineUid();
    PinPublishers(g_OemConfig.Publishers);
    const int result = RunApplication(CString::FromW(commandLine), show);
    if (SUCCEEDED(com))
        ::CoUninitialize();
    return result;
}
