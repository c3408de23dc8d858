// Shows the program's message box for the window tests, started as the program starts.
// "MessageProbe KEY FLAGS" shows the "Message" text of KEY through ShowLangMessage and exits with
// the button code it returns. "MessageProbe inspect FLAGS TEXT" shows a box with the caption
// "caption", reports what its controls hold once they are filled, and closes it; "MessageProbe
// question FLAGS TEXT" does the same for a box given no caption, as the main window's questions are. "MessageProbe font" reports whether the
// layout's face draws Chinese characters.
#include "app/AppGlobals.h"
#include "app/LangTextCache.h"
#include "app/win32/LangMessage.h"
#include "app/win32/MessageDlg.h"
#include "app/win32/DialogConventions.h"
#include "app/win32/SkinResource.h"
#include "dui/controls/text/LabelUI.h"
#include "dui/core/PaintManagerUI.h"

#include <objbase.h>

#include <cstdio>
#include <cwchar>
#include <string>

using namespace DuiLib;

namespace {

std::string Utf8(const CString& text) {
    return text.ToUtf8();
}

// Prints the filled controls at "windowinit", then closes the box.
class CInspectedDlg : public CMessageDlg {
public:
    using CMessageDlg::CMessageDlg;
    void Notify(tagNotifyUI& msg) override {
        CMessageDlg::Notify(msg);
        if (msg.type != notify::kWindowInit)
            return;
        for (const char16_t* name : {u"infoLogo", u"errorLogo", u"warnLogo"}) {
            CControlUI* c = FindControl(name);
            std::printf("%s=%d\n", Utf8(name).c_str(), c && c->IsVisible() ? 1 : 0);
        }
        for (const char16_t* name : {u"btnYes", u"btnClose", u"btnLeft"}) {
            CControlUI* c = FindControl(name);
            const tagUIRect r = c ? c->GetPos() : tagUIRect{};
            std::printf("%s=%d %d,%d,%d,%d\n", Utf8(name).c_str(), c && c->IsVisible() ? 1 : 0, r.left, r.top,
                        r.right, r.bottom);
        }
        CControlUI* caption = FindControl(u"caption");
        auto* context = dynamic_cast<CLabelUI*>(FindControl(u"context"));
        std::printf("caption=%s\n", caption ? Utf8(caption->GetText()).c_str() : "");
        std::printf("context=%s html=%d\n", context ? Utf8(context->GetText()).c_str() : "",
                    context && context->IsShowHtml() ? 1 : 0);
        std::fflush(stdout);
        Close(IDCANCEL);
    }
};

int ReportFont() {
    // The layouts' face: a font that has the characters shows them; a stand-in without them shows boxes.
    HDC dc = ::CreateCompatibleDC(nullptr);
    HFONT font = ::CreateFontW(-12, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, 0, 0, 0, 0,
                               L"\u5FAE\u8F6F\u96C5\u9ED1");
    HGDIOBJ old = ::SelectObject(dc, font);
    const wchar_t text[] = L"\u6570\u636E\u6062\u590D\u786E\u5B9A\u53D6\u6D88";
    WORD glyphs[8] = {};
    ::GetGlyphIndicesW(dc, text, 8, glyphs, GGI_MARK_NONEXISTING_GLYPHS);
    int missing = 0;
    for (WORD g : glyphs)
        missing += g == 0xFFFF ? 1 : 0;
    wchar_t face[LF_FACESIZE] = {};
    ::GetTextFaceW(dc, LF_FACESIZE, face);
    ::SelectObject(dc, old);
    ::DeleteObject(font);
    ::DeleteDC(dc);
    std::printf("missing=%d face=%s\n", missing, Utf8(CString::FromW(face)).c_str());
    return missing == 0 ? 0 : 1;
}

} // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 2)
        return 2;
    const std::wstring mode = argv[1];
    if (mode == L"font")
        return ReportFont();
    ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    InitAppGlobals();
    LoadLangTextCache(CString());
    CPaintManagerUI::SetInstance(::GetModuleHandleW(nullptr));
    CPaintManagerUI::SetResourceZip(u"SKIN.ZIP");
    if (!ExtractSkinZip()) {
        std::printf("no skin\n");
        return 3;
    }
    const UINT flags = argc > 2 ? static_cast<UINT>(std::wcstoul(argv[2], nullptr, 0)) : 0;
    int result = 0;
    if (mode == L"quit") {
        CMessageDlg dialog(u"quit", u"caption", MB_YESNO, false, 0);
        dialog.Create(nullptr, u"", kDialogStyle, 0, 0, 0, 0, 0);
        ::PostQuitMessage(5);
        dialog.ShowModal();
        MSG msg;
        const bool handedBack = ::PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE) && msg.wParam == 5;
        std::printf("quit=%d\n", handedBack ? 1 : 0);
        return handedBack ? 0 : 1;
    }
    if (mode == L"inspect" || mode == L"question") {
        const CString text = argc > 3 ? CString::FromW(argv[3]) : CString(u"text");
        const CString caption = mode == L"inspect" ? CString(u"caption") : CString();
        CInspectedDlg dialog(text, caption, flags, (flags & 0x80000000u) != 0, 0);
        dialog.Create(nullptr, u"", kDialogStyle, 0, 0, 0, 0, 0);
        dialog.CenterWindow();
        dialog.ShowModal();
        result = dialog.GetResult();
    } else {
        result = ShowLangMessage(CString::FromW(argv[1]), nullptr, flags, false);
        std::printf("result=%d\n", result);
    }
    std::fflush(stdout);
    ::CoUninitialize();
    return result;
}
