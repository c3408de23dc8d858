// CMemPlayer: plays an audio or video file held in memory, in a window its owner gives it.
#pragma once

#include "platform/String.h"

#include <windows.h>
#include <dshow.h>

#include <cstdint>

class CMemReaderFilter;

/// A DirectShow graph whose source is our memory reader; the graph's intelligent connect finds the
/// parser, the decoders and the renderers. The buffer belongs to the caller and must outlive the
/// graph. Every call comes from the thread that made the player.
class CMemPlayer {
public:
    CMemPlayer();
    virtual ~CMemPlayer();
    CMemPlayer(const CMemPlayer&) = delete;
    CMemPlayer& operator=(const CMemPlayer&) = delete;

    /// The parent of the video window; kept only when it is a window.
    void SetOwner(HWND owner);
    /// Builds the graph over data[0, length) and starts playing. 1 for an extension (without its dot)
    /// the player does not know; a failing DirectShow result otherwise.
    HRESULT Open(const uint8_t* data, uint64_t length, const CString& extension);
    void Play(bool run);
    void Stop();
    /// The position perMille of the duration, never past its end.
    void Seek(int perMille);
    void Forward();
    void Backward();
    int64_t GetDuration() const { return m_Duration; }
    int64_t GetPosition() const;
    int GetProgress() const;
    /// The volume by its index on the scale 0..99.
    void SetVolume(int index);
    /// Writes the current video frame as a BMP file; false without a video.
    bool Snapshot(const char* path);
    virtual void ReleaseAll();

private:
    HRESULT BuildGraph();
    HRESULT StartPlayback();
    void SetPosition(int64_t position);

    HWND m_Owner = nullptr;
    int64_t m_Duration = 0;
    IMediaEvent* m_Event = nullptr;
    IMediaControl* m_Control = nullptr;
    IMediaSeeking* m_Seeking = nullptr;
    IBasicAudio* m_Audio = nullptr;
    IFilterGraph* m_Graph = nullptr;
    CMemReaderFilter* m_Reader = nullptr;
    IBasicVideo* m_Video = nullptr;
    bool m_ComReady = false;
};
