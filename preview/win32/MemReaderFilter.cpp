// CMemReaderFilter: the filter, its output pin and the pin's reader over the buffer.
#include "preview/win32/MemReaderFilter.h"

#include <algorithm>
#include <condition_variable>
#include <cstring>

namespace {

// This one string is the pin's display name and also its identifier: QueryPinInfo and QueryId hand
// it out and FindPin compares against it, so a graph that stores the identifier can find the pin
// again.
constexpr wchar_t kPinName[] = L"Output";
constexpr REFERENCE_TIME kUnitsPerByte = 10000000; // a request's times are byte offsets times this

// {B6F0E2A4-5C1D-4E8B-9D27-3A41C8E0F701}: the class identifier the filter reports for itself.
const CLSID kMemReaderClass = {0xb6f0e2a4, 0x5c1d, 0x4e8b, {0x9d, 0x27, 0x3a, 0x41, 0xc8, 0xe0, 0xf7, 0x01}};

// The copy comes from the COM task allocator because the receiver of a pin identifier frees it
// with CoTaskMemFree. The count includes the terminator: "Output" takes 7 characters, 14 bytes.
HRESULT CopyText(const wchar_t* text, LPWSTR* out) {
    const size_t bytes = (std::wcslen(text) + 1) * sizeof(wchar_t);
    *out = static_cast<LPWSTR>(::CoTaskMemAlloc(bytes));
    if (!*out)
        return E_OUTOFMEMORY;
    std::memcpy(*out, text, bytes);
    return S_OK;
}

} // namespace

/// The output pin and its reader; its references are the filter's.
class CMemReaderFilter::CPin : public IPin, public IAsyncReader {
public:
    // The pin keeps a bare pointer to its filter and adds no reference. The filter owns the pin,
    // so a counted pointer back would form a cycle and neither would ever be deleted.
    CPin(CMemReaderFilter* filter, const uint8_t* data, uint64_t length, const GUID& major, const GUID& sub)
        : m_Filter(filter), m_Data(data), m_Length(length) {
        // Zeroing first leaves the format block and pUnk empty, so the type owns no memory and can
        // be copied member by member.
        std::memset(&m_Type, 0, sizeof m_Type);
        m_Type.majortype = major;
        m_Type.subtype = sub;
        // The stream is described as fixed samples of one byte, which lets a reader ask for a
        // range at any byte offset.
        m_Type.bFixedSizeSamples = TRUE;
        m_Type.lSampleSize = 1;
        m_Type.formattype = GUID_NULL;
    }
    // This runs from the filter's destructor, and drops the downstream pin if nobody called
    // Disconnect before.
    virtual ~CPin() {
        if (m_Connected)
            m_Connected->Release();
    }

    // A null type, or GUID_NULL in either field, counts as a wildcard. A type with the right major
    // type and GUID_NULL as subtype passes; the right major type with another concrete subtype
    // does not.
    bool Accepts(const AM_MEDIA_TYPE* type) const {
        if (!type)
            return true;
        return (type->majortype == GUID_NULL || type->majortype == m_Type.majortype) &&
               (type->subtype == GUID_NULL || type->subtype == m_Type.subtype);
    }
    HRESULT CopyType(AM_MEDIA_TYPE* out) const {
        *out = m_Type;
        // The copy must not claim anything the pin owns: with these fields empty, a caller that
        // frees the type's format block and pUnk touches nothing of the pin's.
        out->pUnk = nullptr;
        out->cbFormat = 0;
        out->pbFormat = nullptr;
        return S_OK;
    }

    // IUnknown
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (!out)
            return E_POINTER;
        *out = nullptr;
        // The two base interfaces lie at different addresses inside the object, so each cast picks
        // its own. IUnknown is answered through IPin every time, because COM compares that pointer
        // to decide whether two interfaces are the same object.
        if (iid == IID_IUnknown || iid == IID_IPin)
            *out = static_cast<IPin*>(this);
        else if (iid == IID_IAsyncReader)
            *out = static_cast<IAsyncReader*>(this);
        if (!*out)
            return E_NOINTERFACE;
        AddRef();
        return S_OK;
    }
    // Counting goes to the filter, so a parser holding only the pin or its reader still keeps the
    // filter, and with it this pin, alive.
    ULONG STDMETHODCALLTYPE AddRef() override { return m_Filter->AddRef(); }
    ULONG STDMETHODCALLTYPE Release() override { return m_Filter->Release(); }

    // IPin
    HRESULT STDMETHODCALLTYPE Connect(IPin* receive, const AM_MEDIA_TYPE* type) override {
        if (!receive)
            return E_POINTER;
        if (m_Connected)
            return VFW_E_ALREADY_CONNECTED;
        if (!Accepts(type))
            return VFW_E_TYPE_NOT_ACCEPTED;
        // The other side gets the pin's full type, not the caller's, which may be null or hold
        // wildcards. A parser may already query IAsyncReader and read from the buffer inside this
        // call, so the pin has to be ready to serve before m_Connected is set.
        const HRESULT hr = receive->ReceiveConnection(this, &m_Type);
        if (FAILED(hr))
            return hr;
        // The peer is stored and referenced only after it accepted, so a refused attempt leaves
        // the pin unconnected and free for the next try.
        m_Connected = receive;
        m_Connected->AddRef();
        return S_OK;
    }
    // An output pin starts connections itself; this call belongs to input pins, as does
    // EndOfStream below.
    HRESULT STDMETHODCALLTYPE ReceiveConnection(IPin*, const AM_MEDIA_TYPE*) override { return E_UNEXPECTED; }
    HRESULT STDMETHODCALLTYPE Disconnect() override {
        // S_FALSE tells the graph there was nothing to undo. The graph disconnects both ends
        // separately, so the peer is only released here and not called to disconnect.
        if (!m_Connected)
            return S_FALSE;
        m_Connected->Release();
        m_Connected = nullptr;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE ConnectedTo(IPin** pin) override {
        if (!pin)
            return E_POINTER;
        *pin = m_Connected;
        if (!m_Connected)
            return VFW_E_NOT_CONNECTED;
        // The returned pin carries a reference that the caller must release.
        m_Connected->AddRef();
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE ConnectionMediaType(AM_MEDIA_TYPE* type) override {
        if (!type)
            return E_POINTER;
        if (!m_Connected) {
            std::memset(type, 0, sizeof *type);
            return VFW_E_NOT_CONNECTED;
        }
        return CopyType(type);
    }
    HRESULT STDMETHODCALLTYPE QueryPinInfo(PIN_INFO* info) override {
        if (!info)
            return E_POINTER;
        // The filter pointer in the structure is counted, and whoever asked for the information
        // releases it.
        info->pFilter = m_Filter;
        m_Filter->AddRef();
        info->dir = PINDIR_OUTPUT;
        std::wcsncpy(info->achName, kPinName, MAX_PIN_NAME - 1);
        info->achName[MAX_PIN_NAME - 1] = 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE QueryDirection(PIN_DIRECTION* direction) override {
        if (!direction)
            return E_POINTER;
        *direction = PINDIR_OUTPUT;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE QueryId(LPWSTR* id) override { return id ? CopyText(kPinName, id) : E_POINTER; }
    HRESULT STDMETHODCALLTYPE QueryAccept(const AM_MEDIA_TYPE* type) override { return Accepts(type) ? S_OK : S_FALSE; }
    HRESULT STDMETHODCALLTYPE EnumMediaTypes(IEnumMediaTypes** types) override;
    HRESULT STDMETHODCALLTYPE QueryInternalConnections(IPin**, ULONG*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE EndOfStream() override { return E_UNEXPECTED; }
    HRESULT STDMETHODCALLTYPE NewSegment(REFERENCE_TIME, REFERENCE_TIME, double) override { return S_OK; }

    // IAsyncReader
    HRESULT STDMETHODCALLTYPE RequestAllocator(IMemAllocator* preferred, ALLOCATOR_PROPERTIES* props,
                                               IMemAllocator** actual) override {
        if (!props || !actual)
            return E_POINTER;
        *actual = nullptr;
        // The work is done on a copy, so the caller's properties stay as they were. An alignment
        // or buffer count below 1 is raised to 1; the buffer size is passed on as asked.
        ALLOCATOR_PROPERTIES wanted = *props;
        wanted.cbAlign = std::max<LONG>(wanted.cbAlign, 1);
        wanted.cBuffers = std::max<LONG>(wanted.cBuffers, 1);
        ALLOCATOR_PROPERTIES got = {};
        // The caller's allocator wins if it takes the properties. It gets its own reference for
        // the out parameter, so both branches hand back an allocator the caller has to release.
        if (preferred && SUCCEEDED(preferred->SetProperties(&wanted, &got))) {
            preferred->AddRef();
            *actual = preferred;
            return S_OK;
        }
        IMemAllocator* allocator = nullptr;
        // The fallback is the system's standard memory allocator. It is created through COM, so
        // the calling thread needs COM initialised.
        HRESULT hr = ::CoCreateInstance(CLSID_MemoryAllocator, nullptr, CLSCTX_INPROC_SERVER, IID_IMemAllocator,
                                        reinterpret_cast<void**>(&allocator));
        if (FAILED(hr))
            return hr;
        hr = allocator->SetProperties(&wanted, &got);
        if (FAILED(hr)) {
            allocator->Release();
            return hr;
        }
        *actual = allocator;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Request(IMediaSample* sample, DWORD_PTR user) override {
        if (!sample)
            return E_POINTER;
        {
            // The lock covers only the test of the flag. Copying happens outside it, so a large
            // request does not hold up a thread in WaitForNext or BeginFlush.
            std::lock_guard<std::mutex> lock(m_Lock);
            if (m_Flushing)
                return VFW_E_WRONG_STATE;
        }
        // The data is copied on the caller's thread before Request returns; the queue only
        // preserves the request and completion pattern that IAsyncReader promises. A request that
        // fails here is not queued, so the caller keeps the sample and gets the error directly.
        const HRESULT hr = FillSample(sample);
        if (FAILED(hr))
            return hr;
        // The caller's reference travels with the request and comes back with WaitForNext.
        {
            std::lock_guard<std::mutex> lock(m_Lock);
            // hr may be S_FALSE for a sample cut short by the end of the buffer; it is stored so
            // that WaitForNext can report it.
            m_Done.push_back({sample, user, hr});
        }
        m_Ready.notify_all();
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE WaitForNext(DWORD timeout, IMediaSample** sample, DWORD_PTR* user) override {
        if (!sample || !user)
            return E_POINTER;
        *sample = nullptr;
        *user = 0;
        std::unique_lock<std::mutex> lock(m_Lock);
        // The predicate guards against spurious wake-ups and also lets a wait return at once when
        // a request was queued before it began.
        const auto ready = [this] { return !m_Done.empty() || m_Flushing; };
        if (timeout == INFINITE)
            m_Ready.wait(lock, ready);
        else if (!m_Ready.wait_for(lock, std::chrono::milliseconds(timeout), ready))
            return VFW_E_TIMEOUT;
        // An empty queue after the wait means a flush ended it, so there is no sample to hand
        // over.
        if (m_Done.empty())
            return VFW_E_WRONG_STATE;
        const tagDone done = m_Done.front();
        m_Done.pop_front();
        *sample = done.sample;
        *user = done.user;
        // During a flush the sample still goes back to the caller, who must release it, but the
        // result marks it as aborted. Calling until the sample comes back null drains the queue.
        return m_Flushing ? VFW_E_WRONG_STATE : done.result;
    }
    HRESULT STDMETHODCALLTYPE SyncReadAligned(IMediaSample* sample) override {
        return sample ? FillSample(sample) : E_POINTER;
    }
    HRESULT STDMETHODCALLTYPE SyncRead(LONGLONG position, LONG length, BYTE* buffer) override {
        // A null buffer is accepted for a length of 0, which copies nothing and returns S_OK.
        if (!buffer && length > 0)
            return E_POINTER;
        if (position < 0 || length < 0)
            return E_INVALIDARG;
        const LONG done = Copy(static_cast<uint64_t>(position), length, buffer);
        // S_FALSE reports a short read. With 100 bytes in the buffer, 20 bytes asked at position
        // 90 copy 10 and return S_FALSE.
        return done == length ? S_OK : S_FALSE;
    }
    HRESULT STDMETHODCALLTYPE Length(LONGLONG* total, LONGLONG* available) override {
        if (!total || !available)
            return E_POINTER;
        *total = *available = static_cast<LONGLONG>(m_Length);
        return S_OK;
    }
    // IPin and IAsyncReader both name BeginFlush and EndFlush; one pair serves both: a flush ends
    // every wait and hands the queued requests back.
    HRESULT STDMETHODCALLTYPE BeginFlush() override {
        {
            std::lock_guard<std::mutex> lock(m_Lock);
            // The flag is set under the lock so that a waiter cannot test it, miss the change and
            // then sleep through the notification that follows.
            m_Flushing = true;
        }
        m_Ready.notify_all();
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE EndFlush() override {
        std::lock_guard<std::mutex> lock(m_Lock);
        // From here Request accepts work again. The queue is left untouched: a request not
        // collected during the flush comes out later with its own result.
        m_Flushing = false;
        return S_OK;
    }

private:
    struct tagDone {
        IMediaSample* sample;
        DWORD_PTR user;
        HRESULT result;
    };

    /// Copies up to length bytes at position; the count copied (0 past the end).
    LONG Copy(uint64_t position, LONG length, BYTE* buffer) const {
        if (position >= m_Length || length <= 0)
            return 0;
        // Position is below m_Length here, so the subtraction cannot wrap, whereas adding position
        // and length could.
        const uint64_t count = std::min<uint64_t>(static_cast<uint64_t>(length), m_Length - position);
        std::memcpy(buffer, m_Data + position, static_cast<size_t>(count));
        return static_cast<LONG>(count);
    }
    HRESULT FillSample(IMediaSample* sample) const {
        REFERENCE_TIME start = 0, stop = 0;
        HRESULT hr = sample->GetTime(&start, &stop);
        if (FAILED(hr))
            return hr;
        if (start < 0 || stop < start)
            return E_INVALIDARG;
        // Times become bytes by division: start 40960000000 and stop 81920000000 give position
        // 4096 and 4096 bytes wanted.
        const LONGLONG position = start / kUnitsPerByte;
        const LONGLONG wanted = (stop - start) / kUnitsPerByte;
        BYTE* buffer = nullptr;
        hr = sample->GetPointer(&buffer);
        if (FAILED(hr))
            return hr;
        // This test must come before the cast to LONG below: GetSize returns a long, so a count
        // that passes it fits, and the copy cannot run past the sample's memory.
        if (wanted > sample->GetSize())
            return E_INVALIDARG;
        const LONG done = Copy(static_cast<uint64_t>(position), static_cast<LONG>(wanted), buffer);
        // The length is set to what was copied, 0 at or past the end, so the reader does not take
        // stale bytes in the sample for data.
        sample->SetActualDataLength(done);
        return done == wanted ? S_OK : S_FALSE;
    }

    CMemReaderFilter* m_Filter;
    const uint8_t* m_Data;
    uint64_t m_Length;
    AM_MEDIA_TYPE m_Type;
    IPin* m_Connected = nullptr;
    // m_Lock guards m_Done and m_Flushing. The buffer pointer, its length and the media type do
    // not change after construction and are read without it.
    std::mutex m_Lock;
    std::condition_variable m_Ready;
    std::deque<tagDone> m_Done;
    bool m_Flushing = false;
};

/// An enumerator of the one item the filter has of a kind: its pin, or the pin's media type. It holds
/// a reference on the filter; Make hands out a new item (a referenced pin, an allocated type).
template <class TEnum, class TItem, const IID& kIid>
class CEnumOne : public TEnum {
public:
    using Make = HRESULT (*)(CMemReaderFilter* filter, TItem* out);
    // The new enumerator starts with one reference, the caller's. Its own reference on the filter
    // keeps the pin valid for Make even when the caller has let the filter go.
    CEnumOne(CMemReaderFilter* filter, Make make, ULONG position) : m_Filter(filter), m_Make(make), m_Position(position) {
        m_Filter->AddRef();
    }
    virtual ~CEnumOne() { m_Filter->Release(); }
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (iid == IID_IUnknown || iid == kIid) {
            *out = this;
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ::InterlockedIncrement(&m_Refs); }
    ULONG STDMETHODCALLTYPE Release() override {
        const LONG left = ::InterlockedDecrement(&m_Refs);
        if (!left)
            delete this;
        return left;
    }
    HRESULT STDMETHODCALLTYPE Next(ULONG count, TItem* items, ULONG* fetched) override {
        if (!items)
            return E_POINTER;
        ULONG given = 0;
        if (count > 0 && m_Position == 0) {
            // The item is made before the position moves, so after a failure, such as no memory
            // for a media type, the next call can try again.
            const HRESULT hr = m_Make(m_Filter, &items[0]);
            if (FAILED(hr))
                return hr;
            given = 1;
            m_Position = 1;
        }
        if (fetched)
            *fetched = given;
        // S_OK means the full count was delivered. Asking for 3 at the start yields 1 item and
        // S_FALSE; asking again yields 0 and S_FALSE.
        return given == count ? S_OK : S_FALSE;
    }
    HRESULT STDMETHODCALLTYPE Skip(ULONG count) override {
        const ULONG left = 1 - m_Position;
        m_Position = std::min<ULONG>(1, m_Position + count);
        return count > left ? S_FALSE : S_OK;
    }
    HRESULT STDMETHODCALLTYPE Reset() override {
        m_Position = 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Clone(TEnum** out) override {
        if (!out)
            return E_POINTER;
        *out = new CEnumOne(m_Filter, m_Make, m_Position);
        return S_OK;
    }

private:
    // Starts at 1 for whoever called new, so neither EnumPins nor Clone adds a reference before
    // handing the object out.
    LONG m_Refs = 1;
    CMemReaderFilter* m_Filter;
    Make m_Make;
    ULONG m_Position;
};

HRESULT CMemReaderFilter::MakePin(CMemReaderFilter* filter, IPin** out) {
    *out = filter->m_Pin;
    filter->m_Pin->AddRef();
    return S_OK;
}

HRESULT CMemReaderFilter::MakeMediaType(CMemReaderFilter* filter, AM_MEDIA_TYPE** out) {
    *out = static_cast<AM_MEDIA_TYPE*>(::CoTaskMemAlloc(sizeof(AM_MEDIA_TYPE)));
    if (!*out)
        return E_OUTOFMEMORY;
    // The structure itself is the caller's to free with CoTaskMemFree, following the rule for
    // items from IEnumMediaTypes.
    return filter->m_Pin->CopyType(*out);
}

HRESULT CMemReaderFilter::CPin::EnumMediaTypes(IEnumMediaTypes** types) {
    if (!types)
        return E_POINTER;
    *types = new CEnumOne<IEnumMediaTypes, AM_MEDIA_TYPE*, IID_IEnumMediaTypes>(m_Filter, &CMemReaderFilter::MakeMediaType, 0);
    return S_OK;
}

CMemReaderFilter::CMemReaderFilter(const uint8_t* data, uint64_t length, const GUID& majorType, const GUID& subtype)
    : m_Pin(new CPin(this, data, length, majorType, subtype)) {}

CMemReaderFilter::~CMemReaderFilter() {
    // The pin has no count of its own and is deleted directly; by now no reference on the filter,
    // the pin or the reader is left.
    delete m_Pin;
}

IPin* CMemReaderFilter::GetPin() {
    return m_Pin;
}

IAsyncReader* CMemReaderFilter::GetReader() {
    m_Pin->AddRef();
    return m_Pin;
}

HRESULT CMemReaderFilter::QueryInterface(REFIID iid, void** out) {
    if (!out)
        return E_POINTER;
    *out = nullptr;
    // These interfaces derive from one another in a single line, so one pointer answers for all of
    // them.
    if (iid == IID_IUnknown || iid == IID_IPersist || iid == IID_IMediaFilter || iid == IID_IBaseFilter)
        *out = static_cast<IBaseFilter*>(this);
    if (!*out)
        return E_NOINTERFACE;
    AddRef();
    return S_OK;
}

ULONG CMemReaderFilter::AddRef() {
    return ::InterlockedIncrement(&m_Refs);
}

ULONG CMemReaderFilter::Release() {
    // The new count is kept in a local because after the delete no member may be read.
    const LONG left = ::InterlockedDecrement(&m_Refs);
    if (!left)
        delete this;
    return left;
}

HRESULT CMemReaderFilter::GetClassID(CLSID* id) {
    if (!id)
        return E_POINTER;
    *id = kMemReaderClass;
    return S_OK;
}

HRESULT CMemReaderFilter::Stop() {
    // The state is only recorded. The filter runs no thread and pushes no data: the parser pulls
    // what it needs through the reader, so each transition is complete when the call returns.
    m_State = State_Stopped;
    return S_OK;
}

HRESULT CMemReaderFilter::Pause() {
    m_State = State_Paused;
    return S_OK;
}

HRESULT CMemReaderFilter::Run(REFERENCE_TIME) {
    m_State = State_Running;
    return S_OK;
}

// The timeout is ignored because no transition is ever pending.
HRESULT CMemReaderFilter::GetState(DWORD, FILTER_STATE* state) {
    if (!state)
        return E_POINTER;
    *state = m_State;
    return S_OK;
}

HRESULT CMemReaderFilter::SetSyncSource(IReferenceClock*) {
    // The clock is accepted and dropped: serving bytes on request needs no timing, and
    // GetSyncSource reports none.
    return S_OK;
}

HRESULT CMemReaderFilter::GetSyncSource(IReferenceClock** clock) {
    if (!clock)
        return E_POINTER;
    *clock = nullptr;
    return S_OK;
}

HRESULT CMemReaderFilter::EnumPins(IEnumPins** pins) {
    if (!pins)
        return E_POINTER;
    *pins = new CEnumOne<IEnumPins, IPin*, IID_IEnumPins>(this, &CMemReaderFilter::MakePin, 0);
    return S_OK;
}

HRESULT CMemReaderFilter::FindPin(LPCWSTR id, IPin** pin) {
    if (!id || !pin)
        return E_POINTER;
    *pin = nullptr;
    if (std::wcscmp(id, kPinName) != 0)
        return VFW_E_NOT_FOUND;
    *pin = m_Pin;
    m_Pin->AddRef();
    return S_OK;
}

HRESULT CMemReaderFilter::QueryFilterInfo(FILTER_INFO* info) {
    if (!info)
        return E_POINTER;
    std::wcsncpy(info->achName, L"Memory source", MAX_FILTER_NAME - 1);
    info->achName[MAX_FILTER_NAME - 1] = 0;
    info->pGraph = m_Graph;
    // The graph pointer handed out is counted for the caller, although the filter's own m_Graph is
    // not.
    if (m_Graph)
        m_Graph->AddRef();
    return S_OK;
}

HRESULT CMemReaderFilter::JoinFilterGraph(IFilterGraph* graph, LPCWSTR) {
    // The graph passes null when it removes the filter, which clears the pointer. Adding a
    // reference here would tie graph and filter in a cycle.
    m_Graph = graph;
    return S_OK;
}

HRESULT CMemReaderFilter::QueryVendorInfo(LPWSTR* info) {
    if (info)
        *info = nullptr;
    return E_NOTIMPL;
}
