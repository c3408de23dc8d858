// CScrollImageView: a picture fitted into its window, or at its actual size with scroll bars.
#pragma once

#include <windows.h>

namespace Gdiplus {
class Bitmap;
}

/// A child window of the preview that draws a decoded picture with GDI+. The scrolling is its own:
/// a scroll size, an offset and the client size, kept in step with the window's scroll bars.
class CScrollImageView {
public:
    CScrollImageView() = default;
    ~CScrollImageView();
    CScrollImageView(const CScrollImageView&) = delete;
    CScrollImageView& operator=(const CScrollImageView&) = delete;

    /// Creates the window, hidden, as a child of parent over rect.
    HWND Create(HWND parent, const RECT& rect);
    HWND GetHwnd() const { return m_Hwnd; }

    /// Takes the picture (freeing the one before when it was owned) and returns to best fit.
    void SetImage(Gdiplus::Bitmap* image, bool owned);
    void BestFit();
    void ActualSize();
    int GetMode() const { return m_Mode; }
    bool HasImage() const { return m_Image != nullptr; }

private:
    static LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);
    void SetScrollSize(int cx, int cy);
    void UpdateScrollBars();
    void ScrollTo(int x, int y);
    void OnScroll(int bar, WORD request);
    void Paint(HDC dc);
    void FreeImage();

    HWND m_Hwnd = nullptr;
    Gdiplus::Bitmap* m_Image = nullptr;
    bool m_Owned = false;
    int m_Mode = 0; ///< 0 best fit, 1 actual size
    SIZE m_ScrollSize = {0, 0};
    SIZE m_Client = {0, 0};
    POINT m_Offset = {0, 0};
};
