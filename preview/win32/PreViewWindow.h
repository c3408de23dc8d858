// CPreViewWindow and CPreViewCtrl: the modal window in which a found file is looked at before it is recovered.
#pragma once

#include "app/WindowMessages.h"
#include "dui/controls/text/LabelUI.h"
#include "preview/PreviewLoader.h"
#include "preview/win32/ExchangeFile.h"
#include "preview/win32/FoundFileWindow.h"
#include "preview/win32/PreviewHandlerHost.h"
#include "preview/win32/ScrollImageView.h"

#include <vector>

class CTypePluginRegistry;
class CPreViewWindow;

/// The drawing control of the preview page: the picture (through the image view), the text, the
/// plug-in's picture or text, or the system's preview handler in the host window.
class CPreViewCtrl : public DuiLib::CLabelUI {
public:
    explicit CPreViewCtrl(CPreViewWindow* owner);
    ~CPreViewCtrl() override;
    void DoPaint(DuiLib::IRenderUI& render, const DuiLib::tagUIRect& paintRect) override;
    /// The page's whole height, not a line of text: the control takes what its layout leaves.
    DuiLib::tagUISize EstimateSize(DuiLib::tagUISize available) override;

private:
    CPreViewWindow* m_Owner;
    HFONT m_Font = nullptr;
    bool m_OwnsFont = false;
};

/// Laid out by "PreViewWnd"; deletes itself when its window is gone.
class CPreViewWindow : public CFoundFileWindow {
public:
    CPreViewWindow();
    ~CPreViewWindow() override;

    /// A found file of modes 1 to 5; ignored when item is null.
    void SetFileSource(const CFileItem* item, const tagScanVolume* volume, int mode,
                       const CTypePluginRegistry* registry, const tagPreviewPartition* partition);
    /// A deep-scan hit on the source the deep scan read; ignored when hit is null.
    void SetHitSource(const CRawFile* source, const tagDeepScanHit* hit, int mode,
                      const CTypePluginRegistry* registry, bool isDisk);

    void Init() override;
    void Notify(DuiLib::tagNotifyUI& msg) override;
    DuiLib::CControlUI* CreateControl(const char16_t* className) override;
    LRESULT HandleCustomMessage(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled) override;
    LRESULT OnDestroy(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled) override;

    // What the drawing control paints from.
    bool HasStream() const { return m_Stream != nullptr; }
    EPreviewKind GetKind() const { return m_Kind; }
    /// Decodes the stream into a new bitmap, or null.
    Gdiplus::Bitmap* DecodeImage() const;
    /// Shows a decoded bitmap in the image view (which takes it), with the zoom buttons when it is
    /// larger than the content rectangle.
    void ShowImage(Gdiplus::Bitmap* bitmap, const RECT& content);
    /// The first bytes of a text file as text; false when nothing could be read.
    bool ReadText(CString* text) const;
    /// Shows a text in the scrolling text view over the content rectangle, with the note on what is
    /// shown under it; the text is set once, later paints only place the view.
    void ShowText(const CString& text, const CString& note, HFONT font, const RECT& content);
    /// The note under a text file's text (textRead: some text could be read): the file is empty,
    /// or only its start was read.
    CString TextFileNote(bool textRead) const;
    /// True when the plug-in's text filled the buffer it was given, so the file has more.
    static bool PluginTextFilled(const CString& text);
    /// The plug-in's picture (taken by the caller) or text of the stream; false when it has neither.
    bool PluginPreview(Gdiplus::Bitmap** bitmap, CString* text) const;
    /// Shows the file through the system's handler over the control's rectangle; Load's answer.
    int LoadHandler(const DuiLib::tagUIRect& control);
    bool IsImageShown() const { return m_ImageView.HasImage(); }
    /// Where the exchange file of a handler's preview is, or empty.
    const CString& ExchangePath() const { return m_Exchange.GetPath(); }
    void SelectPage(EPreviewPage page);

protected:
    void OnFinalMessage(HWND hWnd) override;

private:
    static LRESULT CALLBACK TextViewProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);
    void RunLoader();
    void FillHexView();

    IStream* m_Stream = nullptr;
    std::vector<uint8_t> m_Bytes;
    EPreviewKind m_Kind = EPreviewKind::kNone;
    HWND m_HostWindow = nullptr;
    HWND m_TextView = nullptr; ///< read-only edit box: the system's scroll bar, wheel and keys
    bool m_TextShown = false;
    uint64_t m_ReadBytes = 0; ///< how much of the file the stream holds
    CString m_Extension;
    const CTypePluginRegistry* m_Registry = nullptr;
    PreviewHandlerHost m_Host;
    CScrollImageView m_ImageView;
    ExchangeFile m_Exchange;
};
