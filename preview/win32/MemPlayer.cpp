// CMemPlayer: the graph built over the memory reader, the transport and the snapshot.
#include "preview/win32/MemPlayer.h"

#include "app/Trace.h"
#include "preview/MediaRules.h"
#include "preview/win32/MemReaderFilter.h"

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// The subtypes that name no published constant: streams an installed splitter takes.
const GUID kSplitterContainer = {0xee30215d, 0x164f, 0x4a92, {0xa4, 0xeb, 0x9d, 0x4c, 0x13, 0x39, 0x0f, 0x9f}};
const GUID kSplitterAudio = {0xe8e73b6b, 0x4cb3, 0x44a4, {0xbe, 0x99, 0x4f, 0x7b, 0xcb, 0x96, 0xe4, 0x91}};

// Maps the rules' subtype to the GUID that the reader offers as its media type. On false, out is
// left untouched.
bool SubtypeGuid(EMediaSubtype subtype, GUID* out) {
    switch (subtype) {
    case EMediaSubtype::kMpeg1System: *out = MEDIASUBTYPE_MPEG1System; return true;
    case EMediaSubtype::kMpeg1Audio: *out = MEDIASUBTYPE_MPEG1Audio; return true;
    case EMediaSubtype::kWave: *out = MEDIASUBTYPE_WAVE; return true;
    case EMediaSubtype::kMpeg1Video: *out = MEDIASUBTYPE_MPEG1Video; return true;
    case EMediaSubtype::kQuickTime: *out = MEDIASUBTYPE_QTMovie; return true;
    case EMediaSubtype::kAsf: *out = MEDIASUBTYPE_Asf; return true;
    case EMediaSubtype::kMpeg1VideoCd: *out = MEDIASUBTYPE_MPEG1VideoCD; return true;
    case EMediaSubtype::kAvi: *out = MEDIASUBTYPE_Avi; return true;
    case EMediaSubtype::kPcm: *out = MEDIASUBTYPE_PCM; return true;
    case EMediaSubtype::kAiff: *out = MEDIASUBTYPE_AIFF; return true;
    case EMediaSubtype::kAu: *out = MEDIASUBTYPE_AU; return true;
    case EMediaSubtype::kDolbyAc3: *out = MEDIASUBTYPE_DOLBY_AC3; return true;
    case EMediaSubtype::kSplitterContainer: *out = kSplitterContainer; return true;
    case EMediaSubtype::kSplitterAudio: *out = kSplitterAudio; return true;
    // There is no default label, so a compiler that checks enum switches can point out a new
    // subtype that lacks its case.
    case EMediaSubtype::kUnknown: break;
    }
    return false;
}

// Takes the pointer by reference and clears it, so releasing the same member twice does nothing
// the second time.
template <class T> void ReleaseInterface(T*& p) {
    if (p) {
        p->Release();
        p = nullptr;
    }
}

} // namespace

CMemPlayer::CMemPlayer() {
    // S_FALSE, for a thread that was already initialised, counts as success and needs its own
    // CoUninitialize. A thread already in another apartment model fails here and must not be
    // matched.
    m_ComReady = SUCCEEDED(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
}

CMemPlayer::~CMemPlayer() {
    ReleaseAll();
    // Only an initialisation that succeeded is matched.
    if (m_ComReady)
        ::CoUninitialize();
}

void CMemPlayer::SetOwner(HWND owner) {
    // A handle that is not a window leaves the earlier owner in place.
    if (::IsWindow(owner))
        m_Owner = owner;
}

// Replaces whatever was open with a new graph over the given bytes and starts it. The data is read
// while the graph plays, so the caller must keep it until ReleaseAll or the next successful change
// of file.
HRESULT CMemPlayer::Open(const uint8_t* data, uint64_t length, const CString& extension) {
    GUID subtype = GUID_NULL;
    if (!SubtypeGuid(MediaSubtypeForExtension(extension), &subtype)) {
        std::printf("Unknown file type: %s\n", extension.ToUtf8().c_str());
        // The value 1 passes SUCCEEDED. The return comes before ReleaseAll, so an unknown
        // extension leaves an already open file playing.
        return 1;
    }
    ReleaseAll();
    m_Reader = new CMemReaderFilter(data, length, MEDIATYPE_Stream, subtype);
    HRESULT hr = BuildGraph();
    if (FAILED(hr)) {
        std::printf("Failed to create graph and render file - HRESULT 0x%8.8lX\n", static_cast<unsigned long>(hr));
        // The reader and the partly built graph stay in the members; the next ReleaseAll lets them
        // go.
        return hr;
    }
    hr = StartPlayback();
    if (FAILED(hr))
        std::printf("Failed to play graph - HRESULT 0x%8.8lX\n", static_cast<unsigned long>(hr));
    return hr;
}

// Puts the reader into a new graph and lets DirectShow find the filters that can play its output
// pin.
HRESULT CMemPlayer::BuildGraph() {
    if (!m_Reader)
        return E_POINTER;
    HRESULT hr = ::CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IFilterGraph,
                                    reinterpret_cast<void**>(&m_Graph));
    if (FAILED(hr))
        return hr;
    hr = m_Graph->AddFilter(m_Reader, nullptr);
    if (FAILED(hr))
        return hr;
    IGraphBuilder* builder = nullptr;
    hr = m_Graph->QueryInterface(IID_IGraphBuilder, reinterpret_cast<void**>(&builder));
    if (FAILED(hr))
        return hr;
    // Render's result is what the method returns; trouble with the video window below does not
    // change it.
    hr = builder->Render(m_Reader->GetPin());
    IVideoWindow* window = nullptr;
    if (SUCCEEDED(hr) && SUCCEEDED(m_Graph->QueryInterface(IID_IVideoWindow, reinterpret_cast<void**>(&window)))) {
        // Without an owner the rectangle stays empty and the video gets no area.
        RECT client = {};
        if (m_Owner)
            ::GetClientRect(m_Owner, &client);
        // Hidden while it changes owner and style, so that it does not show as a window of its own
        // in between.
        window->put_Visible(OAFALSE);
        window->put_Owner(reinterpret_cast<OAHWND>(m_Owner));
        window->put_WindowStyle(WS_CHILD);
        window->SetWindowPosition(0, 0, client.right, client.bottom);
        // The drain passes the video window's mouse and keyboard messages to the owner.
        window->put_MessageDrain(reinterpret_cast<OAHWND>(m_Owner));
        window->put_Visible(OATRUE);
        window->Release();
    }
    builder->Release();
    return hr;
}

// Fetches the control interfaces one after the other, stopping at the first failure. Those already
// fetched stay in their members for ReleaseAll.
HRESULT CMemPlayer::StartPlayback() {
    HRESULT hr = m_Graph->QueryInterface(IID_IMediaControl, reinterpret_cast<void**>(&m_Control));
    if (SUCCEEDED(hr))
        hr = m_Graph->QueryInterface(IID_IBasicAudio, reinterpret_cast<void**>(&m_Audio));
    if (SUCCEEDED(hr))
        hr = m_Graph->QueryInterface(IID_IMediaSeeking, reinterpret_cast<void**>(&m_Seeking));
    if (SUCCEEDED(hr))
        hr = m_Graph->QueryInterface(IID_IMediaEvent, reinterpret_cast<void**>(&m_Event));
    if (SUCCEEDED(hr))
        hr = m_Graph->QueryInterface(IID_IBasicVideo, reinterpret_cast<void**>(&m_Video));
    if (FAILED(hr))
        return hr;
    // If the duration cannot be read, m_Duration keeps the 0 that ReleaseAll gave it.
    LONGLONG duration = 0;
    if (SUCCEEDED(m_Seeking->GetDuration(&duration)))
        m_Duration = duration;
    OAEVENT event = 0;
    hr = m_Event->GetEventHandle(&event);
    if (FAILED(hr))
        return hr;
    // Run may answer S_FALSE while the filters are still starting, which counts as success.
    return m_Control->Run();
}

void CMemPlayer::Play(bool run) {
    if (!m_Control)
        return;
    OAFilterState state = State_Stopped;
    // Waits at most 10 milliseconds for a change of state still under way, so the window does not
    // hang on a slow graph.
    m_Control->GetState(10, &state);
    if (run && state != State_Running)
        m_Control->Run();
    else if (!run && state != State_Paused)
        m_Control->Pause();
}

void CMemPlayer::Stop() {
    if (!m_Control)
        return;
    OAFilterState state = State_Stopped;
    m_Control->GetState(10, &state);
    if (state != State_Stopped)
        m_Control->Stop();
}

void CMemPlayer::SetPosition(int64_t position) {
    if (!m_Seeking)
        return;
    // SetPositions takes a pointer it may write through, so it gets a local copy.
    LONGLONG current = position;
    // The seek goes to a nearby key frame, so the position read afterwards can differ from the one
    // asked for. The stop position is left alone.
    m_Seeking->SetPositions(&current, AM_SEEKING_AbsolutePositioning | AM_SEEKING_SeekToKeyFrame, nullptr,
                            AM_SEEKING_NoPositioning);
}

void CMemPlayer::Seek(int perMille) {
    if (m_Seeking && m_Graph)
        SetPosition(MediaSeekPosition(perMille, m_Duration));
}

void CMemPlayer::Forward() {
    // Steps from the current position. With no file open that position is 0, and SetPosition
    // returns without doing anything.
    SetPosition(MediaStepPosition(GetPosition(), m_Duration, true));
}

void CMemPlayer::Backward() {
    SetPosition(MediaStepPosition(GetPosition(), m_Duration, false));
}

int64_t CMemPlayer::GetPosition() const {
    LONGLONG position = 0;
    if (m_Seeking)
        m_Seeking->GetCurrentPosition(&position);
    return position;
}

int CMemPlayer::GetProgress() const {
    // Without a seeking interface the answer is 0, so the window can refresh at any time.
    return m_Seeking ? MediaProgress(GetPosition(), m_Duration) : 0;
}

void CMemPlayer::SetVolume(int index) {
    if (m_Audio)
        m_Audio->put_Volume(MediaVolumeForIndex(index));
}

bool CMemPlayer::Snapshot(const char* path) {
    if (!m_Video)
        return false;
    long size = 0;
    // The first call, with no buffer, only asks for the size. An image no larger than its header
    // has no pixels and is refused.
    if (FAILED(m_Video->GetCurrentImage(&size, nullptr)) || size <= static_cast<long>(sizeof(BITMAPINFOHEADER)))
        return false;
    std::vector<uint8_t> image(static_cast<size_t>(size));
    if (FAILED(m_Video->GetCurrentImage(&size, reinterpret_cast<long*>(image.data()))))
        return false;
    BITMAPINFOHEADER header;
    std::memcpy(&header, image.data(), sizeof header);
    // Up to 8 bits per pixel a colour table follows the header: 8 bits give 256 entries of 4
    // bytes. With a 40-byte header the pixels then start at 14 + 40 + 1024 = 1078; at 24 bits
    // there is no table and they start at 54.
    const DWORD entries = header.biBitCount <= 8 ? (1u << header.biBitCount) : 0;
    BITMAPFILEHEADER file = {};
    file.bfType = 0x4D42;
    file.bfSize = static_cast<DWORD>(image.size() + sizeof file);
    file.bfOffBits = static_cast<DWORD>(sizeof file + header.biSize + entries * sizeof(RGBQUAD));
    const HANDLE out = ::CreateFileA(path, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, CREATE_NEW,
                                     FILE_ATTRIBUTE_NORMAL, nullptr);
    if (out != INVALID_HANDLE_VALUE) {
        DWORD written = 0;
        ::WriteFile(out, &file, sizeof file, &written, nullptr);
        ::WriteFile(out, image.data(), static_cast<DWORD>(image.size()), &written, nullptr);
        ::CloseHandle(out);
    }
    return true;
}

void CMemPlayer::ReleaseAll() {
    // The graph is stopped while m_Control is still there to do it, so streaming ends before the
    // reader is let go.
    Stop();
    if (m_Graph) {
        const ULONG left = m_Graph->Release();
        if (left != 0)
            TraceDebug(u"Filter graph count not 0! (was %d)", static_cast<int>(left));
        m_Graph = nullptr;
    }
    ReleaseInterface(m_Reader);
    ReleaseInterface(m_Control);
    ReleaseInterface(m_Event);
    ReleaseInterface(m_Seeking);
    ReleaseInterface(m_Audio);
    ReleaseInterface(m_Video);
    // m_Owner and the COM state are kept, so the same player can open another file.
    m_Duration = 0;
}
