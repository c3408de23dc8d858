// CMediaPlayerWnd: the loader thread, the transport and sliders, the time label and the decoder check.
#include "preview/win32/MediaPlayerWnd.h"

#include "app/LangFile.h"
#include "app/MessageKeys.h"
#include "app/TextUtils.h"
#include "app/WindowMessages.h"
#include "app/win32/LangMessage.h"
#include "app/win32/TestHooks.h"
#include "app/win32/WinUtils.h"
#include "dui/controls/host/WndUI.h"
#include "dui/controls/slider/SliderUI.h"
#include "dui/controls/text/LabelUI.h"
#include "dui/layout/TabLayoutUI.h"
#include "dui/markup/DialogBuilder.h"
#include "dui/win32/WaitCursor.h"
#include "online/win32/OnlineDialogs.h"
#include "platform/Format.h"
#include "platform/System.h"
#include "preview/MediaRules.h"
#include "preview/PreviewLoader.h"

#include <process.h>
#include <mmsystem.h>
#include <shlobj.h>

#include <cstring>

using namespace DuiLib;

namespace {

// Plays a recovered media file from a memory buffer, with the slow read kept off the
// user-interface thread. The window-init notification disables the transport and starts the
// loader, which fills the buffer and posts WM_MEDIA_LOADED; OnMediaLoaded then joins the thread,
// enables the controls and opens the player on the buffer. From there a timer and the seek actions
// lead to RefreshPosition, which copies the player's position into the label and the slider. The
// buffer must stay unchanged while the graph exists, so teardown ends the loader, then the graph,
// then the buffer.
constexpr int kWindowWidth = 560;
constexpr int kWindowHeight = 350;
constexpr UINT kRefreshPeriodMs = 1000;
/// The video host's class and title: a plain dialog-class child the graph's video window sits in.
constexpr wchar_t kVideoHostClass[] = L"#32770";
constexpr wchar_t kVideoHostTitle[] = L"WndMediaDisplay";

/// The controls that wait for the file: disabled while it loads.
constexpr const char16_t* kTransportControls[] = {u"btnPlay",     u"btnPause",       u"btnFastBackward",
                                                  u"sliderPlay",  u"btnFastForward", u"labelPlayTime",
                                                  u"btnVolume",   u"btnVolumeZero",  u"sliderVol"};

/// Whether the video decoder pack is installed. A system that cannot say where its 32-bit programs
/// are is not asked to install anything.
bool DecoderPresent() {
    IMalloc* allocator = nullptr;
    if (FAILED(::SHGetMalloc(&allocator)) || !allocator)
        return true;
    LPITEMIDLIST folder = nullptr;
    // Stays true unless the folder is found and the file in it is missing, so a failed lookup
    // never leads to an offer.
    bool present = true;
    if (SUCCEEDED(::SHGetSpecialFolderLocation(nullptr, CSIDL_PROGRAM_FILESX86, &folder)) && folder) {
        wchar_t path[MAX_PATH + 1] = {};
        if (::SHGetPathFromIDListW(folder, path)) {
            const CString file = MediaDecoderPath(CString::FromW(path));
            present = ::GetFileAttributesW(file.W()) != INVALID_FILE_ATTRIBUTES;
        }
        // The shell allocated the item list, so its own allocator has to free it.
        allocator->Free(folder);
    }
    allocator->Release();
    return present;
}

} // namespace

CMediaPlayerWnd::CMediaPlayerWnd() : CFoundFileWindow(u"MediaPlayerWnd", u"PlayerTitle") {}

CMediaPlayerWnd::~CMediaPlayerWnd() {
    CWaitCursor wait;
    m_Player.Stop();
    // The loader writes to this object's members, so they cannot go before it ends. After a normal
    // load OnMediaLoaded has already closed the handle and this returns at once.
    WaitForLoader();
    // The graph reads the buffer: it goes before the buffer does.
    m_Player.ReleaseAll();
    m_Media.clear();
    m_Media.shrink_to_fit();
}

void CMediaPlayerWnd::SetFileSource(const CFileItem* item, const tagScanVolume* volume, int mode, int kind,
                                    const CString& extension, const tagPreviewPartition* partition) {
    // A refused item leaves the kind and the extension as they were, so they always match the kept
    // file.
    if (!KeepFile(item, volume, mode, partition))
        return;
    m_Kind = kind;
    m_Extension = MediaExtensionWithoutDots(extension);
}

void CMediaPlayerWnd::SetHitSource(const CRawFile* source, const tagDeepScanHit* hit, int mode, int kind,
                                   const CString& extension, bool isDisk) {
    if (!KeepHit(source, hit, mode, isDisk))
        return;
    m_Kind = kind;
    m_Extension = MediaExtensionWithoutDots(extension);
}

// Called while the layout is being built, for tags the library hands to the window. Names are
// compared without regard to ASCII case, and null for any other tag says that this window makes no
// such control.
CControlUI* CMediaPlayerWnd::CreateControl(const char16_t* className) {
    const std::u16string_view tag(className ? className : u"");
    const auto same = [&](std::u16string_view name) {
        return tag.size() == name.size() && std::equal(tag.begin(), tag.end(), name.begin(), [](char16_t a, char16_t b) {
                   const auto lower = [](char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c - u'A' + u'a') : c; };
                   return lower(a) == lower(b);
               });
    };
    if (same(u"PlayPanel")) {
        CDialogBuilder builder;
        // The panel's own layout is built with this window as its callback, so custom tags inside
        // it come back to this method.
        return builder.Create(u"PlayPanel.xml", this, &m_PaintManager);
    }
    if (same(u"WndMediaDisplay")) {
        // The child is attached in Init, once the control belongs to the window's manager.
        if (!m_VideoWindow)
            m_VideoWindow = ::CreateWindowExW(0, kVideoHostClass, kVideoHostTitle, WS_CHILD | WS_VISIBLE, 0, 0, 0, 0,
                                              m_hWnd, nullptr, ::GetModuleHandleW(nullptr), nullptr);
        return new CWndUI();
    }
    return nullptr;
}

void CMediaPlayerWnd::Init() {
    CFoundFileWindow::Init();
    ::SetWindowPos(m_hWnd, nullptr, 0, 0, kWindowWidth, kWindowHeight,
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    CenterWindow();
    // A control that is missing or of another class gives null here, which RefreshPosition checks
    // for before it uses the label and the slider.
    m_VolumeSlider = dynamic_cast<CSliderUI*>(FindControl(u"sliderVol"));
    m_PlaySlider = dynamic_cast<CSliderUI*>(FindControl(u"sliderPlay"));
    m_TimeLabel = dynamic_cast<CLabelUI*>(FindControl(u"labelPlayTime"));
    if (!m_VolumeSlider || !m_PlaySlider || !m_TimeLabel)
        return;
    if (auto* host = dynamic_cast<CWndUI*>(FindControl(u"wndMedia")); host && m_VideoWindow) {
        host->Attach(m_VideoWindow);
        // The player needs its owner before Open, because the graph places its video window in it
        // while it is being built.
        m_Player.SetOwner(m_VideoWindow);
    }
}

void CMediaPlayerWnd::Notify(tagNotifyUI& msg) {
    if (msg.type == notify::kWindowInit) {
        SetTitle();
        // The transport is off before the thread starts, so no button can reach a player that has
        // no file yet.
        EnableTransport(false);
        m_Loader = reinterpret_cast<HANDLE>(::_beginthreadex(nullptr, 0, &LoaderThread, this, 0, nullptr));
        SelectPage(static_cast<int>(EMediaPage::kWaiting));
        // Without a thread the message is posted from here, so the window still leaves the waiting
        // page by the usual path, with an empty buffer.
        if (!m_Loader)
            ::PostMessageW(m_hWnd, WM_MEDIA_LOADED, 0, 0);
        return;
    }
    if (!msg.sender)
        return;
    const CString& name = msg.sender->GetName();
    // The sliders are told apart by pointer and handled before the click filter, since they report
    // value changes as well as clicks.
    if (msg.sender == m_VolumeSlider) {
        // Any touch of the volume ends the silence; a new value sets the volume.
        if (msg.type == notify::kValueChanged)
            m_Player.SetVolume(m_VolumeSlider->GetValue());
        ShowWindow(u"btnVolumeZero", false);
        ShowWindow(u"btnVolume", true);
        return;
    }
    if (msg.sender == m_PlaySlider) {
        if (msg.type == notify::kValueChanged) {
            // The slider's value v asks for v + 1 per mille; the player keeps it within the file.
            m_Player.Seek(m_PlaySlider->GetValue() + 1);
            RefreshPosition();
        }
        return;
    }
    if (msg.type != notify::kClick)
        return;
    if (name == u"btnClose") {
        Close();
    } else if (name == u"btnPlay") {
        ShowWindow(u"btnPlay", false);
        ShowWindow(u"btnPause", true);
        m_Player.Play(true);
    } else if (name == u"btnPause") {
        ShowWindow(u"btnPlay", true);
        ShowWindow(u"btnPause", false);
        m_Player.Play(false);
    } else if (name == u"btnStop") {
        ::KillTimer(m_hWnd, kRefreshTimer);
        m_Player.Stop();
    } else if (name == u"btnVolume") {
        // Only the player is silenced; the slider keeps its value, from which "btnVolumeZero"
        // later restores the volume.
        m_Player.SetVolume(0);
        ShowWindow(u"btnVolumeZero", true);
        ShowWindow(u"btnVolume", false);
    } else if (name == u"btnVolumeZero") {
        if (!m_VolumeSlider)
            return;
        m_Player.SetVolume(m_VolumeSlider->GetValue());
        ShowWindow(u"btnVolume", true);
        ShowWindow(u"btnVolumeZero", false);
    } else if (name == u"btnFastBackward" || name == u"btnFastForward") {
        if (name == u"btnFastForward")
            m_Player.Forward();
        else
            m_Player.Backward();
        ::PostMessageW(m_hWnd, WM_PLAYER_SEEKED, 0, m_Player.GetProgress());
    }
}

LRESULT CMediaPlayerWnd::HandleCustomMessage(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled) {
    if (message == WM_MEDIA_LOADED) {
        handled = TRUE;
        OnMediaLoaded();
        return 0;
    }
    if (message == WM_PLAYER_SEEKED) {
        handled = TRUE;
        RefreshPosition();
        return 0;
    }
    if (GetTestHooks().IsDumpMessage(message)) {
        handled = TRUE;
        auto* tabs = dynamic_cast<CTabLayoutUI*>(FindControl(u"tabCaption"));
        const std::vector<CString> extra = {FormatText(
            u"#state page=%d loaded=%u duration=%I64d position=%I64d", tabs ? tabs->GetCurSel() : -1, m_Loaded,
            static_cast<long long>(m_Player.GetDuration()), static_cast<long long>(m_Player.GetPosition()))};
        GetTestHooks().WriteDump(m_PaintManager, m_hWnd, extra);
        return 1;
    }
    return CFoundFileWindow::HandleCustomMessage(message, wParam, lParam, handled);
}

LRESULT CMediaPlayerWnd::OnTimer(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled) {
    // Other timer ids go on to the base class.
    if (wParam == kRefreshTimer) {
        handled = TRUE;
        RefreshPosition();
        return 0;
    }
    return CFoundFileWindow::OnTimer(message, wParam, lParam, handled);
}

// Takes things down from the inside out: the timer, the graph, the host's hold on the child
// window, the child window, then the base class. The destructor releases the player again later,
// which finds nothing left to do.
LRESULT CMediaPlayerWnd::OnDestroy(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled) {
    ::KillTimer(m_hWnd, kRefreshTimer);
    // The video window belongs to the graph and sits in our host: the graph goes while the host is alive.
    m_Player.ReleaseAll();
    // The host control lets go first, so that it does not keep the handle of a destroyed window.
    if (auto* host = dynamic_cast<CWndUI*>(FindControl(u"wndMedia")))
        host->Detach();
    if (m_VideoWindow)
        ::DestroyWindow(m_VideoWindow);
    m_VideoWindow = nullptr;
    return CFoundFileWindow::OnDestroy(message, wParam, lParam, handled);
}

unsigned __stdcall CMediaPlayerWnd::LoaderThread(void* self) {
    static_cast<CMediaPlayerWnd*>(self)->LoadMedia();
    return 0;
}

// Runs on the loader thread and touches no control; its only word to the window is the posted
// message, which goes out on failure too.
void CMediaPlayerWnd::LoadMedia() {
    CPreviewDataSource source;
    SetUpSource(&source, false);
    // The player keeps at most kPreviewMediaCap bytes: a longer file plays its first part.
    std::vector<uint8_t> bytes;
    // The bytes go into a local vector first, so a failed read leaves m_Media empty and m_Loaded
    // at 0.
    if (source.OpenStream(0, kPreviewMediaCap, &bytes)) {
        m_Media = std::move(bytes);
        m_Loaded = static_cast<uint32_t>(m_Media.size());
    }
    ::PostMessageW(m_hWnd, WM_MEDIA_LOADED, 0, 0);
}

// Joins the loader and closes its handle. Clearing the handle makes a second call return at once,
// so both OnMediaLoaded and the destructor can call it.
void CMediaPlayerWnd::WaitForLoader() {
    if (!m_Loader)
        return;
    ::WaitForSingleObject(m_Loader, INFINITE);
    ::CloseHandle(m_Loader);
    m_Loader = nullptr;
}

void CMediaPlayerWnd::EnableTransport(bool enable) {
    for (const char16_t* name : kTransportControls)
        EnableWindow(name, enable);
}

void CMediaPlayerWnd::SelectPage(int page) {
    if (auto* tabs = dynamic_cast<CTabLayoutUI*>(FindControl(u"tabCaption")))
        tabs->SelectItem(page);
}

void CMediaPlayerWnd::OnMediaLoaded() {
    // The loader has posted its last word; its fields are ours from here on.
    WaitForLoader();
    SelectPage(static_cast<int>(MediaPageOfKind(m_Kind)));
    EnableTransport(true);
    if (!FindControl(u"wndMedia"))
        return;
    ::SetTimer(m_hWnd, kRefreshTimer, kRefreshPeriodMs, nullptr);
    const HRESULT hr = m_Player.Open(m_Media.data(), m_Loaded, m_Extension);
    RefreshPosition();
    if (SUCCEEDED(hr))
        return;
    // Nothing plays: the button offers to play again, as it would after a pause.
    ShowWindow(u"btnPlay", true);
    ShowWindow(u"btnPause", false);
    const EMediaFailure failure = ClassifyMediaFailure(m_Kind, MediaSubtypeForExtension(m_Extension),
                                                       ::waveOutGetNumDevs(), DecoderPresent());
    ShowError(hr, failure);
    if (failure == EMediaFailure::kNoDecoder)
        OfferDecoder();
}

void CMediaPlayerWnd::ShowError(HRESULT hr, EMediaFailure failure) {
    SelectPage(static_cast<int>(EMediaPage::kError));
    SetDlgItemTextW(u"errCode", FormatLangTextOf(u"ErrCode", static_cast<unsigned>(hr)));
    if (failure == EMediaFailure::kNoSoundDevice)
        SetDlgItemTextW(u"errText", GetLangText(u"MediaNoSoundDevice"));
    else if (failure == EMediaFailure::kNoDecoder)
        SetDlgItemTextW(u"errText", GetLangText(u"MediaNoDecoder"));
    else
        SetDlgItemTextW(u"errText", GetDirectShowErrorText(hr));
}

void CMediaPlayerWnd::OfferDecoder() {
    if (ShowLangMessageB64(g_MessageKeyTable.InstallDecoder, nullptr, MB_YESNO | MB_ICONINFORMATION, false) != IDYES)
        return;
    ShowInstallAppDialog(m_hWnd, 3);
    // The file is looked for again, so what counts is whether the decoder is there now, not how
    // the dialog was closed.
    if (DecoderPresent()) {
        // Set before the close, because the opener reads it once the modal run is over.
        m_DecoderInstalled = 1;
        Close();
    }
}

// Does nothing until Init has found both controls. Without an open graph the player reports 0 for
// position and progress, so a late timer message or a failed open only resets the display.
void CMediaPlayerWnd::RefreshPosition() {
    if (!m_TimeLabel || !m_PlaySlider)
        return;
    m_TimeLabel->SetText(MediaTimeLabel(m_Player.GetPosition(), m_Player.GetDuration()));
    m_PlaySlider->SetValue(m_Player.GetProgress());
}
