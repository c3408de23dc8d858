// CPictureExWnd: a child window that shows a picture, or plays an animated GIF on a thread of its own.
#pragma once

#include "platform/Event.h"
#include "platform/Mutex.h"
#include "platform/Thread.h"
#include "ui/GifFrames.h"

#include <windows.h>
#include <ole2.h>
#include <olectl.h>

#include <atomic>
#include <vector>

/// Loads a picture from a resource, memory or a file. A still picture is drawn once; an animated GIF
/// plays its frames on a thread, each for its delay, with its disposal method. The thread and the
/// window's painting share the memory surface under one lock; Stop wakes the thread and waits for it
/// a bounded time, and the surfaces are freed only once the thread has been seen to end.
class CPictureExWnd {
public:
    /// How long Stop waits for the frame thread.
    static constexpr int64_t kStopWaitMs = 5000;

    CPictureExWnd();
    ~CPictureExWnd();
    CPictureExWnd(const CPictureExWnd&) = delete;
    CPictureExWnd& operator=(const CPictureExWnd&) = delete;

    /// Creates the window as a child of parent (hidden, empty rectangle).
    bool Create(HWND parent, int id);
    HWND GetHWND() const { return m_Window; }

    [[nodiscard]] bool LoadFromResource(const wchar_t* name, const wchar_t* type);
    [[nodiscard]] bool LoadFromFile(const wchar_t* path);
    [[nodiscard]] bool Load(const uint8_t* data, size_t size);
    void Unload();
    /// Starts the frames of an animated GIF (false) or draws a still picture (true when drawn).
    bool Draw();
    /// Ends the frame thread; the frames stay loaded. False when the thread did not end in time.
    bool Stop();
    void SetBkColor(COLORREF colour);

    SIZE GetSize() const { return m_PictureSize; }
    bool IsGif() const { return m_IsGif; }
    bool IsPlaying() const { return m_Playing.load(); }
    size_t GetFrameCount() const { return m_IsGif && m_Frames.size() > 1 ? m_Frames.size() : 0; }
    COLORREF GetBkColor() const { return m_BkColor; }
    /// Frames drawn since the last load (the tests watch the animation run by it).
    uint32_t GetFramesShown() const { return m_FramesShown.load(); }

private:
    struct tagFrame {
        IPicture* m_Picture = nullptr;
        tagGifFrame m_Info;
    };

    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    void OnPaint();
    bool PrepareSurface();
    void FillBackground(const RECT& rect);
    void RenderPicture(IPicture* picture, int x, int y, int cx, int cy);
    void ThreadBody();
    void DisposeFrame(size_t index);

    HWND m_Window = nullptr;
    SIZE m_PictureSize{0, 0};
    COLORREF m_BkColor = RGB(255, 255, 255);
    bool m_IsGif = false;
    std::atomic<bool> m_Playing{false};
    std::atomic<bool> m_ExitThread{false};
    bool m_Initialised = false;
    HDC m_MemDC = nullptr;
    HBITMAP m_MemBitmap = nullptr;
    HGDIOBJ m_OldBitmap = nullptr;
    HDC m_SaveDC = nullptr;
    HBITMAP m_SaveBitmap = nullptr;
    HGDIOBJ m_SaveOldBitmap = nullptr;
    CThread m_Thread;
    bool m_ThreadLost = false; ///< a thread outlived Stop: the surfaces are never freed
    CManualResetEvent m_ExitEvent;
    IPicture* m_Picture = nullptr;
    std::vector<tagFrame> m_Frames;
    size_t m_CurrentFrame = 0;
    bool m_DisposalPending = false;
    std::atomic<uint32_t> m_FramesShown{0};
    CMutex m_SurfaceLock;
};
