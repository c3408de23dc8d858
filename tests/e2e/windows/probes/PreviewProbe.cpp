// Opens the preview window on one deleted file of a volume image, for the window tests, started as
// the program starts. "PreviewProbe REPORT IMAGE PATH [previewer]" maps the image to drive E:, runs
// the deleted-file scan, opens the preview of the file at PATH (as the manifest gives it,
// "Photos/holiday.jpg") and, twice a second while the window is open, writes to REPORT what it
// shows: the page, the title, the zoom buttons with their rectangles and the exchange file.
// With "previewer" the setting "EnablePreviewer" is on. Exit code 0 when the window closed.
#include "app/AppGlobals.h"
#include "app/ConfigSetting.h"
#include "app/LangTextCache.h"
#include "app/WindowMessages.h"
#include "app/win32/DialogConventions.h"
#include "app/win32/SkinResource.h"
#include "dui/core/PaintManagerUI.h"
#include "dui/layout/TabLayoutUI.h"
#include "engine/RecoverMode.h"
#include "engine/ScanOwnerQueue.h"
#include "engine/scan/ScanDiskDlg.h"
#include "platform/RawFile.h"
#include "preview/win32/PreViewWindow.h"

#include <objidl.h>
#include <gdiplus.h>
#include <objbase.h>

#include <cstdio>
#include <cwchar>
#include <memory>
#include <string>

using namespace DuiLib;

namespace {

std::vector<std::unique_ptr<CFileItem>> ScanVolume(const tagScanVolume& volume) {
    g_RecoverMode.store(kRecoverModeDeleted);
    auto owner = std::make_shared<CScanOwnerQueue>();
    {
        CScanDiskDlg engine(owner);
        engine.SetVolume(&volume);
        if (engine.StartScan(CString(), true)) {
            tagOwnerMessage message;
            while (owner->WaitMessage(&message, 60000) && message.m_Message != WM_SCAN_FINISHED) {
            }
        }
        (void)engine.WaitThreadEnd();
    }
    return owner->TakeFoundFiles();
}

/// Reports the page and the exchange file once the loader has run, a few times while the window is open.
class CReportedPreview : public CPreViewWindow {
public:
    explicit CReportedPreview(const CString& report) : m_Report(report) {}

    LRESULT HandleCustomMessage(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled) override {
        const LRESULT result = CPreViewWindow::HandleCustomMessage(message, wParam, lParam, handled);
        if (message == WM_LOAD_PREVIEW)
            ::SetTimer(m_hWnd, 1, 500, nullptr);
        return result;
    }
    LRESULT OnTimer(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled) override {
        if (wParam == 1) {
            auto* tabs = dynamic_cast<CTabLayoutUI*>(FindControl(u"tabView"));
            CControlUI* title = FindControl(u"PreviewTitle");
            CControlUI* best = FindControl(u"btnBestFit");
            CControlUI* actual = FindControl(u"btnActualSize");
            FILE* out = ::_wfopen(m_Report.W(), L"w");
            if (out) {
                const tagUIRect b = best ? best->GetPos() : tagUIRect{};
                const tagUIRect a = actual ? actual->GetPos() : tagUIRect{};
                std::fprintf(out, "page=%d\nbestfit=%d %d %d,%d,%d,%d\nactualsize=%d %d %d,%d,%d,%d\nexchange=%s\ntitle=%s\n",
                             tabs ? tabs->GetCurSel() : -1, best && best->IsVisible() ? 1 : 0,
                             best && best->IsEnabled() ? 1 : 0, b.left, b.top, b.right, b.bottom,
                             actual && actual->IsVisible() ? 1 : 0, actual && actual->IsEnabled() ? 1 : 0, a.left,
                             a.top, a.right, a.bottom, ExchangePath().ToUtf8().c_str(),
                             title ? title->GetText().ToUtf8().c_str() : "");
                // The text view: whether it shows, its lines, the first and the last line in sight,
                // the text of its last line, and the hex view's first text.
                HWND view = ::FindWindowExW(m_hWnd, nullptr, L"EDIT", nullptr);
                int lines = 0, first = -1, bottom = -1;
                RECT screen = {};
                std::string last;
                if (view) {
                    lines = static_cast<int>(::SendMessageW(view, EM_GETLINECOUNT, 0, 0));
                    first = static_cast<int>(::SendMessageW(view, EM_GETFIRSTVISIBLELINE, 0, 0));
                    RECT client = {};
                    ::GetClientRect(view, &client);
                    ::GetWindowRect(view, &screen);
                    const LRESULT at =
                        ::SendMessageW(view, EM_CHARFROMPOS, 0, MAKELPARAM(2, client.bottom - 4));
                    bottom = HIWORD(at);
                    wchar_t line[512] = {};
                    *reinterpret_cast<WORD*>(line) = 500;
                    const LRESULT got = ::SendMessageW(view, EM_GETLINE, lines > 0 ? lines - 1 : 0,
                                                       reinterpret_cast<LPARAM>(line));
                    line[got >= 0 && got < 511 ? got : 0] = 0;
                    last = CString::FromW(line).ToUtf8();
                }
                CControlUI* binary = FindControl(u"binary");
                std::fprintf(out,
                             "textview=%d %d %d %d\ntextrect=%ld,%ld,%ld,%ld\ntextlast=%s\nbinarytext=%s\n",
                             view && ::IsWindowVisible(view) ? 1 : 0, lines, first, bottom, screen.left,
                             screen.top, screen.right, screen.bottom, last.c_str(),
                             binary ? binary->GetText().ToUtf8().substr(0, 200).c_str() : "");
                std::fclose(out);
            }
            handled = TRUE;
            return 0;
        }
        return CPreViewWindow::OnTimer(message, wParam, lParam, handled);
    }

private:
    CString m_Report;
};

} // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 4)
        return 2;
    const CString report = CString::FromW(argv[1]);
    ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    Gdiplus::GdiplusStartupInput input;
    ULONG_PTR token = 0;
    Gdiplus::GdiplusStartup(&token, &input, nullptr);
    InitAppGlobals();
    LoadLangTextCache(CString());
    g_ConfigSetting.EnablePreviewer = argc > 4 && std::wstring(argv[4]) == L"previewer" ? 1 : 0;
    CPaintManagerUI::SetInstance(::GetModuleHandleW(nullptr));
    CPaintManagerUI::SetResourceZip(u"SKIN.ZIP");
    if (!ExtractSkinZip()) {
        std::printf("no skin\n");
        return 3;
    }
    SetDeviceMapping(u"\\\\.\\E:", CString::FromW(argv[2]));
    const tagScanVolume volume{u"E:\\", u"NTFS"};
    const std::vector<std::unique_ptr<CFileItem>> files = ScanVolume(volume);
    CString wanted = u"E:\\" + CString::FromW(argv[3]);
    wanted.Replace(u'/', u'\\');
    const CFileItem* item = nullptr;
    for (const auto& file : files)
        if (file->GetPath() + file->GetName() == wanted)
            item = file.get();
    if (!item) {
        return 4;
    }
    std::fflush(stdout);
    auto* window = new CReportedPreview(report);
    window->SetFileSource(item, &volume, kRecoverModeDeleted, nullptr, nullptr);
    window->Create(nullptr, u"", kDialogStyle, 0, 0, 0, 0, 0);
    window->CenterWindow();
    window->ShowModal();
    Gdiplus::GdiplusShutdown(token);
    ::CoUninitialize();
    return 0;
}
