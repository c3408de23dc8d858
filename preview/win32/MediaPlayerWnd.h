// CMediaPlayerWnd: the modal window in which a found audio or video file is played from memory.
#pragma once

#include "preview/MediaRules.h"
#include "preview/win32/FoundFileWindow.h"
#include "preview/win32/MemPlayer.h"

#include <cstdint>
#include <vector>

namespace DuiLib {
class CLabelUI;
class CSliderUI;
} // namespace DuiLib

/// Laid out by "MediaPlayerWnd" with its "PlayPanel". A loader thread reads the file (at most
/// kPreviewMediaCap bytes) into the window's buffer and posts WM_MEDIA_LOADED; the player then plays
/// that buffer in the video host. The opener owns the object: it creates it, runs it modally, reads
/// DecoderInstalled and deletes it.
///
/// Threads: the loader only fills m_Media and m_Loaded and posts its message; the user-interface
/// thread reads them after that message, or after the loader has ended (the destructor waits).
class CMediaPlayerWnd : public CFoundFileWindow {
public:
    CMediaPlayerWnd();
    ~CMediaPlayerWnd() override;
    CMediaPlayerWnd(const CMediaPlayerWnd&) = delete;
    CMediaPlayerWnd& operator=(const CMediaPlayerWnd&) = delete;

    // Called by the opener before Create.
    /// A found file of modes 1 to 5 (partition: the lost partition of mode 5, or null); ignored when
    /// item is null. kind: 0 audio, 1 video; the extension may carry its '.'.
    void SetFileSource(const CFileItem* item, const tagScanVolume* volume, int mode, int kind,
                       const CString& extension, const tagPreviewPartition* partition);
    /// A deep-scan hit on the source the deep scan read; ignored when hit is null.
    void SetHitSource(const CRawFile* source, const tagDeepScanHit* hit, int mode, int kind,
                      const CString& extension, bool isDisk);
    /// 1 when the video decoder was installed from this window: the opener opens the file again.
    int DecoderInstalled() const { return m_DecoderInstalled; }

    // Called on the user-interface thread.
    void Init() override;
    void Notify(DuiLib::tagNotifyUI& msg) override;
    DuiLib::CControlUI* CreateControl(const char16_t* className) override;
    LRESULT HandleCustomMessage(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled) override;
    LRESULT OnDestroy(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled) override;
    LRESULT OnTimer(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled) override;

    /// The timer that refreshes the time label and the play slider while a file plays.
    static constexpr UINT_PTR kRefreshTimer = 150;

protected:
    /// The player, for the test build's report.
    CMemPlayer& Player() { return m_Player; }

private:
    // Called on the loader thread.
    static unsigned __stdcall LoaderThread(void* self);
    void LoadMedia();

    // Called on the user-interface thread.
    void EnableTransport(bool enable);
    void SelectPage(int page);
    void OnMediaLoaded();
    /// The error page: the code, and why in the language file's words when the failure is known.
    void ShowError(HRESULT hr, EMediaFailure failure);
    void OfferDecoder();
    void RefreshPosition();
    void WaitForLoader();

    int m_DecoderInstalled = 0;
    HANDLE m_Loader = nullptr;
    int m_Kind = 0;
    uint32_t m_Loaded = 0;
    CString m_Extension;
    std::vector<uint8_t> m_Media;
    DuiLib::CSliderUI* m_PlaySlider = nullptr;
    DuiLib::CLabelUI* m_TimeLabel = nullptr;
    DuiLib::CSliderUI* m_VolumeSlider = nullptr;
    HWND m_VideoWindow = nullptr;
    // Last, so that it is destroyed first: its graph lets go of the buffer before the buffer goes.
    CMemPlayer m_Player;
};
