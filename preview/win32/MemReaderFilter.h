// CMemReaderFilter: a DirectShow source filter whose one output pin serves a byte buffer in memory.
#pragma once

#include <windows.h>
#include <dshow.h>

#include <cstdint>
#include <deque>
#include <mutex>

/// Our own asynchronous-reader source (the published sample classes are not here): the pin offers one
/// media type, connects to a parser's input, and answers the parser's IAsyncReader calls from the
/// buffer, which belongs to the caller and must outlive the filter. Requests are served at once and
/// queued for WaitForNext, which hands each sample back with the caller's own reference; a flush
/// ends every wait and hands the queued ones back as aborted.
class CMemReaderFilter : public IBaseFilter {
public:
    /// A filter with one reference, over data[0, length), offering the major and minor type given.
    CMemReaderFilter(const uint8_t* data, uint64_t length, const GUID& majorType, const GUID& subtype);

    // IUnknown
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;
    // IPersist
    HRESULT STDMETHODCALLTYPE GetClassID(CLSID* id) override;
    // IMediaFilter
    HRESULT STDMETHODCALLTYPE Stop() override;
    HRESULT STDMETHODCALLTYPE Pause() override;
    HRESULT STDMETHODCALLTYPE Run(REFERENCE_TIME start) override;
    HRESULT STDMETHODCALLTYPE GetState(DWORD timeout, FILTER_STATE* state) override;
    HRESULT STDMETHODCALLTYPE SetSyncSource(IReferenceClock* clock) override;
    HRESULT STDMETHODCALLTYPE GetSyncSource(IReferenceClock** clock) override;
    // IBaseFilter
    HRESULT STDMETHODCALLTYPE EnumPins(IEnumPins** pins) override;
    HRESULT STDMETHODCALLTYPE FindPin(LPCWSTR id, IPin** pin) override;
    HRESULT STDMETHODCALLTYPE QueryFilterInfo(FILTER_INFO* info) override;
    HRESULT STDMETHODCALLTYPE JoinFilterGraph(IFilterGraph* graph, LPCWSTR name) override;
    HRESULT STDMETHODCALLTYPE QueryVendorInfo(LPWSTR* info) override;

    /// The output pin (not referenced).
    IPin* GetPin();
    /// The reader interface of the pin, as a parser sees it (referenced).
    IAsyncReader* GetReader();

private:
    class CPin;
    virtual ~CMemReaderFilter();
    /// The enumerators' items: the pin (referenced), the pin's media type (allocated).
    static HRESULT MakePin(CMemReaderFilter* filter, IPin** out);
    static HRESULT MakeMediaType(CMemReaderFilter* filter, AM_MEDIA_TYPE** out);

    LONG m_Refs = 1;
    FILTER_STATE m_State = State_Stopped;
    IFilterGraph* m_Graph = nullptr; ///< not referenced: the graph holds the filter
    CPin* m_Pin;
};
