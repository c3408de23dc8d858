// CPreViewWindow: the loader's choice carried out, the hex view, and the painting of each kind.
#include "preview/win32/PreViewWindow.h"

#include "app/AppGlobals.h"
#include "app/ConfigSetting.h"
#include "app/LangFile.h"
#include "app/TextUtils.h"
#include "app/win32/TestHooks.h"
#include "dui/layout/TabLayoutUI.h"
#include "dui/win32/WaitCursor.h"
#include "engine/deepscan/TypePluginAbi.h"
#include "engine/deepscan/TypePluginRegistry.h"
#include "platform/Library.h"
#include "platform/Format.h"
#include "platform/System.h"

#include <cstring>
#include <objidl.h>
#include <gdiplus.h>
#include <shlwapi.h>

using namespace DuiLib;

namespace {

constexpr int kPluginTextCapacity = 1922;

// The export is a variable, not a function: its address is resolved and the int read. A plug-in
// without it counts as saying no.
bool ExportedFlag(const CLibrary* module, const char* name) {
    const auto* flag = module->ResolveAs<const int*>(name);
    return flag && *flag != 0;
}

// The margins leave room for the frame and the strip above the content. A control at (0, 0, 600,
// 400) gives (4, 35, 596, 398), an area of 592 by 363.
RECT ContentRect(const tagUIRect& paint) {
    return RECT{paint.left + 4, paint.top + 35, paint.right - 4, paint.bottom - 2};
}

} // namespace

CPreViewCtrl::CPreViewCtrl(CPreViewWindow* owner) : m_Owner(owner) {
    m_Font = ::CreateFontW(18, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, ANSI_CHARSET, OUT_DEFAULT_PRECIS,
                           CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, FF_SWISS,
                           reinterpret_cast<const wchar_t*>(PreviewFontFace(g_CodePage)));
    // Only a font created here may be deleted; the stock font used as the fallback belongs to the
    // system.
    m_OwnsFont = m_Font != nullptr;
    if (!m_Font)
        m_Font = static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT));
}

// The available size is ignored: the control takes the fixed size its layout gave it.
tagUISize CPreViewCtrl::EstimateSize(tagUISize) {
    return tagUISize{GetFixedWidth(), GetFixedHeight()};
}

CPreViewCtrl::~CPreViewCtrl() {
    if (m_OwnsFont)
        ::DeleteObject(m_Font);
}

void CPreViewCtrl::DoPaint(IRenderUI& render, const tagUIRect& paintRect) {
    if (!m_Owner->HasStream())
        return;
    CWaitCursor wait;
    (void)render;
    RECT content = ContentRect(GetPos());
    (void)paintRect;
    bool ok = true, noInterface = false;
    switch (m_Owner->GetKind()) {
    case EPreviewKind::kImage: {
        if (m_Owner->IsImageShown())
            break;
        Gdiplus::Bitmap* bitmap = m_Owner->DecodeImage();
        ok = bitmap != nullptr;
        if (ok)
            m_Owner->ShowImage(bitmap, content);
        break;
    }
    case EPreviewKind::kText: {
        // The whole text as read, in a view that scrolls; an empty file says so.
        CString text;
        const bool read = m_Owner->ReadText(&text);
        const CString note = m_Owner->TextFileNote(read);
        ok = read || !note.IsEmpty();
        if (ok)
            m_Owner->ShowText(text, note, m_Font, content);
        break;
    }
    case EPreviewKind::kPlugin: {
        Gdiplus::Bitmap* bitmap = nullptr;
        CString text;
        ok = m_Owner->PluginPreview(&bitmap, &text);
        if (ok && bitmap && !m_Owner->IsImageShown())
            m_Owner->ShowImage(bitmap, content);
        else
            delete bitmap;
        if (ok && !bitmap && !text.IsEmpty())
            m_Owner->ShowText(
                text,
                CPreViewWindow::PluginTextFilled(text)
                    ? FormatLangText(GetLangText(u"PreviewTextCut"), FormatSizeText(text.ToUtf8().size()))
                    : CString(),
                m_Font, content);
        break;
    }
    case EPreviewKind::kHandler: {
        const int r = m_Owner->LoadHandler(GetPos());
        ok = r == kPreviewHandlerShown;
        noInterface = r == E_NOINTERFACE;
        break;
    }
    case EPreviewKind::kNone:
        break;
    }
    if (!ok)
        m_Owner->SelectPage(PageAfterFailedPaint(noInterface));
}

CPreViewWindow::CPreViewWindow() : CFoundFileWindow(u"PreViewWnd", u"PreviewTitle") {}

CPreViewWindow::~CPreViewWindow() {
    if (m_Stream)
        m_Stream->Release();
}

void CPreViewWindow::SetFileSource(const CFileItem* item, const tagScanVolume* volume, int mode,
                                   const CTypePluginRegistry* registry, const tagPreviewPartition* partition) {
    // The registry is stored only when the base class accepted the file, so it stays in step with
    // the source it was given for.
    if (KeepFile(item, volume, mode, partition))
        m_Registry = registry;
}

void CPreViewWindow::SetHitSource(const CRawFile* source, const tagDeepScanHit* hit, int mode,
                                  const CTypePluginRegistry* registry, bool isDisk) {
    if (KeepHit(source, hit, mode, isDisk))
        m_Registry = registry;
}

CControlUI* CPreViewWindow::CreateControl(const char16_t* className) {
    if (std::u16string_view(className) == u"PreViewCtrl")
        return new CPreViewCtrl(this);
    // Null for other class names leaves them to the caller.
    return nullptr;
}

void CPreViewWindow::Init() {
    CFoundFileWindow::Init();
    RECT rect = {};
    ::GetClientRect(m_hWnd, &rect);
    rect.left += 1;
    rect.top += 32;
    rect.right -= 1;
    rect.bottom -= 1;
    m_HostWindow = ::CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_DISABLED, rect.left, rect.top,
                                     rect.right - rect.left, rect.bottom - rect.top, m_hWnd, nullptr,
                                     ::GetModuleHandleW(nullptr), nullptr);
    ShowWindow(u"btnBestFit", false);
    ShowWindow(u"btnActualSize", false);
    // Without a horizontal bar the view wraps long lines, so that a text is read by scrolling one way.
    m_TextView = ::CreateWindowExW(
        0, L"EDIT", L"", WS_CHILD | WS_VSCROLL | ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL | ES_NOHIDESEL,
        rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, m_hWnd, nullptr,
        ::GetModuleHandleW(nullptr), nullptr);
    if (m_TextView) {
        // Esc in the view closes the window, as it does everywhere else in it.
        ::SetWindowLongPtrW(
            m_TextView, GWLP_USERDATA,
            ::SetWindowLongPtrW(m_TextView, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&TextViewProc)));
    }
    rect.bottom -= 25;
    m_ImageView.Create(m_hWnd, rect);
}

LRESULT CALLBACK CPreViewWindow::TextViewProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
    const auto base = reinterpret_cast<WNDPROC>(::GetWindowLongPtrW(hWnd, GWLP_USERDATA));
    if (message == WM_KEYDOWN && wParam == VK_ESCAPE) {
        ::PostMessageW(::GetParent(hWnd), WM_CLOSE, 0, 0);
        return 0;
    }
    if (message == WM_GETDLGCODE)
        return ::CallWindowProcW(base, hWnd, message, wParam, lParam) & ~DLGC_HASSETSEL;
    return ::CallWindowProcW(base, hWnd, message, wParam, lParam);
}

void CPreViewWindow::ShowText(const CString& text, const CString& note, HFONT font, const RECT& content) {
    if (!m_TextView)
        return;
    ::SetWindowPos(m_TextView, nullptr, content.left, content.top, content.right - content.left,
                   content.bottom - content.top, SWP_NOZORDER | SWP_NOACTIVATE);
    if (m_TextShown)
        return;
    m_TextShown = true;
    CString shown = text;
    if (!note.IsEmpty())
        shown = shown.IsEmpty() ? note : shown + u"\n\n" + note;
    ::SendMessageW(m_TextView, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    // The view takes all the preview holds, not the 30000 characters an edit box starts with.
    ::SendMessageW(m_TextView, EM_SETLIMITTEXT, 0, 0);
    ::SetWindowTextW(m_TextView, WithCrLfBreaks(shown).W());
    ::ShowWindow(m_TextView, SW_SHOWNA);
    // The wheel and the keys go to the view at once.
    ::SetFocus(m_TextView);
}

CString CPreViewWindow::TextFileNote(bool textRead) const {
    const uint64_t size = KeptSize();
    const uint64_t shown = textRead ? m_ReadBytes : 0;
    return PreviewTextNote(size, shown, GetLangText(u"PreviewEmptyFile"), GetLangText(u"PreviewTextCut"));
}

bool CPreViewWindow::PluginTextFilled(const CString& text) {
    // The plug-in writes at most one byte less than its buffer and the window ends it there.
    return text.ToUtf8().size() + 2 >= static_cast<size_t>(kPluginTextCapacity) - 1;
}

void CPreViewWindow::Notify(tagNotifyUI& msg) {
    if (msg.type == notify::kWindowInit) {
        // Loading is posted rather than called, so the initialisation finishes first and the slow
        // reading starts from the message loop.
        SetTitle();
        ::PostMessageW(m_hWnd, WM_LOAD_PREVIEW, 0, 0);
        return;
    }
    if (msg.type != notify::kClick || !msg.sender)
        return;
    const CString& name = msg.sender->GetName();
    if (name == u"btnClose") {
        Close();
    } else if (name == u"viewBinary") {
        SelectPage(EPreviewPage::kBinary);
    } else if (name == u"btnBestFit") {
        // The two zoom buttons exclude each other: the one just used is disabled, and the other
        // offers the way back.
        EnableWindow(u"btnBestFit", false);
        EnableWindow(u"btnActualSize", true);
        m_ImageView.BestFit();
    } else if (name == u"btnActualSize") {
        EnableWindow(u"btnActualSize", false);
        EnableWindow(u"btnBestFit", true);
        m_ImageView.ActualSize();
    }
}

LRESULT CPreViewWindow::HandleCustomMessage(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled) {
    if (message == WM_CTLCOLORSTATIC && m_TextView && reinterpret_cast<HWND>(lParam) == m_TextView) {
        // A read-only edit box asks as a static one does: the text sits on the panel's white.
        handled = TRUE;
        ::SetBkColor(reinterpret_cast<HDC>(wParam), RGB(255, 255, 255));
        ::SetTextColor(reinterpret_cast<HDC>(wParam), RGB(0, 0, 0));
        return reinterpret_cast<LRESULT>(::GetStockObject(WHITE_BRUSH));
    }
    if (message == WM_LOAD_PREVIEW) {
        handled = TRUE;
        RunLoader();
        return 0;
    }
    if (GetTestHooks().IsDumpMessage(message)) {
        handled = TRUE;
        auto* tabs = dynamic_cast<CTabLayoutUI*>(FindControl(u"tabView"));
        GetTestHooks().WriteDump(m_PaintManager, m_hWnd,
                                 {FormatText(u"#state page=%d", tabs ? tabs->GetCurSel() : -1)});
        return 1;
    }
    return CFoundFileWindow::HandleCustomMessage(message, wParam, lParam, handled);
}

LRESULT CPreViewWindow::OnDestroy(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled) {
    // The handler lets go of the exchange file before the file and its folder are deleted.
    m_Host.Release();
    // The host goes after the handler, which draws inside it; clearing the member keeps later code
    // from using a dead window.
    if (m_HostWindow)
        ::DestroyWindow(m_HostWindow);
    m_HostWindow = nullptr;
    return CFoundFileWindow::OnDestroy(message, wParam, lParam, handled);
}

void CPreViewWindow::OnFinalMessage(HWND hWnd) {
    CFoundFileWindow::OnFinalMessage(hWnd);
    // The object ends with its window, so it must be created with new, and nothing may touch a
    // member after this line. The base class is called first for that reason.
    delete this;
}

void CPreViewWindow::SelectPage(EPreviewPage page) {
    // Page values double as tab indexes. Without the tab control the call does nothing.
    if (auto* tabs = dynamic_cast<CTabLayoutUI*>(FindControl(u"tabView")))
        tabs->SelectItem(static_cast<int>(page));
}

void CPreViewWindow::RunLoader() {
    CWaitCursor wait;
    CPreviewDataSource source;
    SetUpSource(&source, true);
    m_Extension = source.GetExtension();

    tagPreviewFacts facts;
    facts.m_IsImage = source.IsImage();
    facts.m_IsText = source.IsText();
    facts.m_HasPlugin = m_Registry && !m_Extension.IsEmpty() && m_Registry->GetModuleForExtension(m_Extension);
    facts.m_PreviewerEnabled = g_ConfigSetting.EnablePreviewer != 0;
    facts.m_HasHandler = facts.m_PreviewerEnabled && !PreviewHandlerHost::GetHandlerClsid(m_Extension).IsEmpty();
    const tagPreviewChoice choice = ChoosePreview(facts);
    m_Kind = choice.m_Kind;
    if (source.OpenStream(choice.m_MaxBytes, choice.m_Cap, &m_Bytes)) {
        m_ReadBytes = m_Bytes.size();
        m_Stream = ::SHCreateMemStream(m_Bytes.data(), static_cast<UINT>(m_Bytes.size()));
        // The stream holds its own copy; the window keeps only the first bytes for the hex view.
        if (m_Bytes.size() > kPreviewHexBytes)
            m_Bytes.resize(kPreviewHexBytes);
        m_Bytes.shrink_to_fit();
    } else if (KeptSize() == 0) {
        // An empty file has nothing to read, yet the views say that it is empty.
        m_Stream = ::SHCreateMemStream(nullptr, 0);
        m_ReadBytes = 0;
    }
    if (m_Kind == EPreviewKind::kHandler && m_Stream) {
        m_Exchange.SetStream(m_Stream);
        m_Exchange.WriteStream();
        m_Exchange.RenameExt(m_Extension);
        m_Host.SetFilePath(m_Exchange.GetPath());
        m_Host.SetStreamAndExt(m_Stream, m_Extension);
    }
    SelectPage(choice.m_Page);
    FillHexView();
    if (CControlUI* preview = FindControl(u"preview"))
        preview->Invalidate();
}

void CPreViewWindow::FillHexView() {
    if (m_Stream && m_Bytes.empty())
        SetDlgItemTextW(u"binary", GetLangText(u"PreviewEmptyFile"));
    if (!m_Stream || m_Bytes.empty())
        return;
    const tagHexView view = BuildHexView(m_Bytes.data(), m_Bytes.size());
    // Each row of the view is one line of the layout's font 5 (12 pixels: 17 with its leading).
    constexpr int kHexRowHeight = 17;
    const int rows = static_cast<int>((m_Bytes.size() + 15) / 16);
    for (const char16_t* name : {u"binaryRows", u"binary", u"txtData"})
        if (CControlUI* control = FindControl(name))
            control->SetFixedHeight(rows * kHexRowHeight + 8);
    SetDlgItemTextW(u"binary", view.m_Hex);
    SetDlgItemTextW(u"txtData", view.m_Chars);
    // The bytes as one text up to their first NUL, in the system code page.
    std::string narrow(reinterpret_cast<const char*>(m_Bytes.data()), m_Bytes.size());
    narrow.resize(strnlen(narrow.c_str(), narrow.size() >= 2 ? narrow.size() - 2 : 0));
    SetDlgItemTextW(u"txtString", AnsiToWide(narrow));
}

Gdiplus::Bitmap* CPreViewWindow::DecodeImage() const {
    if (!m_Stream)
        return nullptr;
    LARGE_INTEGER zero = {};
    // Several readers share this stream and each leaves its position where it stopped, so every
    // one of them rewinds before reading.
    m_Stream->Seek(zero, STREAM_SEEK_SET, nullptr);
    Gdiplus::Bitmap* bitmap = Gdiplus::Bitmap::FromStream(m_Stream);
    // FromStream can return an object even for data it cannot decode; the status tells. An image
    // without width or height is refused too.
    if (!bitmap || bitmap->GetLastStatus() != Gdiplus::Ok || bitmap->GetWidth() == 0 || bitmap->GetHeight() == 0) {
        delete bitmap;
        return nullptr;
    }
    return bitmap;
}

void CPreViewWindow::ShowImage(Gdiplus::Bitmap* bitmap, const RECT& content) {
    const int width = content.right - content.left, height = content.bottom - content.top;
    // One side too long is enough: in an area of 592 by 363, an image of 600 by 200 counts as
    // larger and gets the zoom buttons.
    const bool larger = width < static_cast<int>(bitmap->GetWidth()) || height < static_cast<int>(bitmap->GetHeight());
    if (larger) {
        if (!IsControlVisible(u"btnBestFit")) {
            ShowWindow(u"btnBestFit", true);
            ShowWindow(u"btnActualSize", true);
            // Mode 0 is best fit and mode 1 actual size, so only the button that would change the
            // mode is enabled.
            EnableWindow(u"btnBestFit", m_ImageView.GetMode() == 1);
            EnableWindow(u"btnActualSize", m_ImageView.GetMode() == 0);
        }
    } else {
        ::SetWindowPos(m_ImageView.GetHwnd(), nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    ::ShowWindow(m_ImageView.GetHwnd(), SW_SHOWNA);
    // The view keeps the mode the zoom buttons chose; a new file starts at best fit.
    const int mode = m_ImageView.HasImage() ? m_ImageView.GetMode() : 0;
    // The mode is read above, before the new image goes in, and actual size is applied again
    // afterwards.
    m_ImageView.SetImage(bitmap, true);
    if (mode == 1)
        m_ImageView.ActualSize();
}

bool CPreViewWindow::ReadText(CString* text) const {
    if (!m_Stream)
        return false;
    // The whole stream: the loader already cut a text file to what the preview keeps of it.
    STATSTG stat = {};
    if (FAILED(m_Stream->Stat(&stat, STATFLAG_NONAME)) || stat.cbSize.QuadPart == 0 ||
        stat.cbSize.QuadPart > kPreviewImageCap)
        return false;
    std::vector<uint8_t> buffer(static_cast<size_t>(stat.cbSize.QuadPart));
    LARGE_INTEGER zero = {};
    m_Stream->Seek(zero, STREAM_SEEK_SET, nullptr);
    ULONG got = 0;
    if (FAILED(m_Stream->Read(buffer.data(), static_cast<ULONG>(buffer.size()), &got)) || got == 0)
        return false;
    *text = DecodePreviewText(buffer.data(), got, CP_ACP);
    return true;
}

bool CPreViewWindow::PluginPreview(Gdiplus::Bitmap** bitmap, CString* text) const {
    if (!m_Registry || !m_Stream)
        return false;
    CString bare = m_Extension;
    if (!bare.IsEmpty() && bare.GetAt(0) == u'.')
        bare = CString(bare.Str().substr(1));
    const CLibrary* module = m_Registry->GetModuleForExtension(bare);
    if (!module)
        return false;
    PFN_GetPreviewText getText = nullptr;
    PFN_GetPreviewBitmap getBitmap = nullptr;
    if (ExportedFlag(module, kExportHasThumbnail))
        getText = module->ResolveAs<PFN_GetPreviewText>(kExportGetPreviewText);
    if (ExportedFlag(module, kExportHasThumbnailBitmap))
        getBitmap = module->ResolveAs<PFN_GetPreviewBitmap>(kExportGetPreviewBitmap);
    if (!getText && !getBitmap)
        return false;
    STATSTG stat = {};
    if (FAILED(m_Stream->Stat(&stat, STATFLAG_NONAME)) || stat.cbSize.QuadPart > kPreviewImageCap)
        return false;
    std::vector<uint8_t> data(static_cast<size_t>(stat.cbSize.QuadPart));
    LARGE_INTEGER zero = {};
    m_Stream->Seek(zero, STREAM_SEEK_SET, nullptr);
    ULONG got = 0;
    if (!data.empty() && (FAILED(m_Stream->Read(data.data(), static_cast<ULONG>(data.size()), &got)) || got != data.size()))
        return false;
    if (getBitmap) {
        HBITMAP handle = nullptr;
        int width = 0, height = 0;
        if (getBitmap(data.data(), data.size(), &handle, &width, &height) && handle) {
            Gdiplus::Bitmap* made = Gdiplus::Bitmap::FromHBITMAP(handle, nullptr);
            ::DeleteObject(handle);
            if (made && made->GetLastStatus() == Gdiplus::Ok && made->GetWidth() > 0 && made->GetHeight() > 0) {
                *bitmap = made;
                return true;
            }
            delete made;
        }
    }
    if (getText) {
        char buffer[kPluginTextCapacity] = {};
        const std::string ext = m_Extension.ToUtf8();
        std::memcpy(buffer, ext.data(), std::min(ext.size(), sizeof buffer - 1));
        // One less than the buffer, and terminated here: a plug-in's text may fill what it is given.
        if (getText(data.data(), data.size(), buffer, kPluginTextCapacity - 1)) {
            buffer[kPluginTextCapacity - 1] = 0;
            if (buffer[0]) {
                *text = Utf8ToCString(buffer);
                return true;
            }
        }
    }
    return false;
}

int CPreViewWindow::LoadHandler(const tagUIRect& control) {
    // The handler draws in the host window, which lies over the control; its rectangle is the host's.
    const RECT inside{0, 0, control.Width(), control.Height()};
    // The handler is loaded while the host may still be hidden, and the host is placed and shown
    // only on success. For a control at (10, 40, 610, 440) the handler gets (0, 0, 600, 400) and
    // the host goes to (10, 40).
    const int result = m_Host.Load(m_HostWindow, inside);
    if (result == kPreviewHandlerShown && m_HostWindow) {
        ::SetWindowPos(m_HostWindow, nullptr, control.left, control.top, control.Width(), control.Height(),
                       SWP_NOZORDER | SWP_NOACTIVATE);
        ::ShowWindow(m_HostWindow, SW_SHOWNA);
    }
    return result;
}
