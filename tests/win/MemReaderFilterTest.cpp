// The memory source of the media player under Wine: exact bytes at any offset through both reads,
// a flush that ends a wait, and a WAV built in memory played through Wine's parser to a null renderer.
#include "preview/win32/MemReaderFilter.h"

#include <gtest/gtest.h>

#include <objbase.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

constexpr REFERENCE_TIME kUnits = 10000000;
// The null renderer of the editing services (qedit), which takes any stream and shows nothing.
const CLSID kNullRenderer = {0xc1f400a4, 0x3f08, 0x11d3, {0x9f, 0x0b, 0x00, 0x60, 0x08, 0x03, 0x9e, 0x37}};
// The system's WAVE parser.
const CLSID kWaveParser = {0xd51bd5a1, 0x7548, 0x11cf, {0xa5, 0x20, 0x00, 0x80, 0xc7, 0x7e, 0xf5, 0x8a}};

class CComScope {
public:
    CComScope() { ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED); }
    ~CComScope() { ::CoUninitialize(); }
};

template <class T> struct CReleaser {
    T* p = nullptr;
    ~CReleaser() {
        if (p)
            p->Release();
    }
    T** operator&() { return &p; }
    T* operator->() const { return p; }
};

std::vector<uint8_t> Pattern(size_t size) {
    std::vector<uint8_t> bytes(size);
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<uint8_t>((i * 131 + (i >> 8)) & 0xFF);
    return bytes;
}

void Put32(std::vector<uint8_t>* out, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out->push_back(static_cast<uint8_t>(v >> (8 * i)));
}

void Put16(std::vector<uint8_t>* out, uint16_t v) {
    out->push_back(static_cast<uint8_t>(v));
    out->push_back(static_cast<uint8_t>(v >> 8));
}

/// Two seconds of a 440 Hz tone, 22050 Hz, 16-bit mono, as a RIFF WAVE file.
std::vector<uint8_t> ToneWave() {
    const uint32_t rate = 22050, samples = rate * 2;
    std::vector<uint8_t> wav;
    const char* riff = "RIFF";
    wav.insert(wav.end(), riff, riff + 4);
    Put32(&wav, 36 + samples * 2);
    const char* format = "WAVEfmt ";
    wav.insert(wav.end(), format, format + 8);
    Put32(&wav, 16);
    Put16(&wav, 1);
    Put16(&wav, 1);
    Put32(&wav, rate);
    Put32(&wav, rate * 2);
    Put16(&wav, 2);
    Put16(&wav, 16);
    const char* data = "data";
    wav.insert(wav.end(), data, data + 4);
    Put32(&wav, samples * 2);
    for (uint32_t i = 0; i < samples; ++i)
        Put16(&wav, static_cast<uint16_t>(static_cast<int16_t>(8000 * std::sin(i * 2 * 3.14159265 * 440 / rate))));
    return wav;
}

} // namespace

TEST(MemReaderFilter, ReadsExactBytesAtAnyOffsetAndCutsAtTheEnd) {
    CComScope com;
    const std::vector<uint8_t> data = Pattern(100000);
    CReleaser<CMemReaderFilter> filter;
    filter.p = new CMemReaderFilter(data.data(), data.size(), MEDIATYPE_Stream, MEDIASUBTYPE_WAVE);
    CReleaser<IAsyncReader> reader;
    reader.p = filter->GetReader();

    LONGLONG total = 0, available = 0;
    ASSERT_EQ(reader->Length(&total, &available), S_OK);
    EXPECT_EQ(total, 100000);
    EXPECT_EQ(available, 100000);
    const std::pair<LONGLONG, LONG> reads[] = {{0, 1}, {1, 4095}, {4097, 3}, {65535, 4096}, {99999, 1}, {0, 100000}};
    for (const auto& [at, length] : reads) {
        std::vector<uint8_t> got(static_cast<size_t>(length), 0xEE);
        EXPECT_EQ(reader->SyncRead(at, length, got.data()), S_OK) << at;
        EXPECT_EQ(std::memcmp(got.data(), data.data() + at, got.size()), 0) << at;
    }
    std::vector<uint8_t> tail(100, 0);
    EXPECT_EQ(reader->SyncRead(99950, 100, tail.data()), S_FALSE);
    EXPECT_EQ(std::memcmp(tail.data(), data.data() + 99950, 50), 0);
    EXPECT_EQ(reader->SyncRead(200000, 10, tail.data()), S_FALSE);
    EXPECT_EQ(reader->SyncRead(-1, 10, tail.data()), E_INVALIDARG);

    ALLOCATOR_PROPERTIES props = {2, 8192, 1, 0};
    CReleaser<IMemAllocator> allocator;
    ASSERT_EQ(reader->RequestAllocator(nullptr, &props, &allocator), S_OK);
    ASSERT_EQ(allocator->Commit(), S_OK);
    const std::pair<LONGLONG, LONG> requests[] = {{12345, 777}, {99000, 1000}, {99500, 1000}};
    for (const auto& [at, length] : requests) {
        IMediaSample* sample = nullptr;
        ASSERT_EQ(allocator->GetBuffer(&sample, nullptr, nullptr, 0), S_OK);
        REFERENCE_TIME start = at * kUnits, stop = (at + length) * kUnits;
        sample->SetTime(&start, &stop);
        ASSERT_EQ(reader->Request(sample, 7), S_OK);
        sample->Release();
        IMediaSample* done = nullptr;
        DWORD_PTR user = 0;
        const HRESULT hr = reader->WaitForNext(1000, &done, &user);
        ASSERT_NE(done, nullptr);
        EXPECT_EQ(user, 7u);
        const LONG expected = static_cast<LONG>(std::min<LONGLONG>(length, 100000 - at));
        EXPECT_EQ(hr, expected == length ? S_OK : S_FALSE) << at;
        EXPECT_EQ(done->GetActualDataLength(), expected) << at;
        BYTE* bytes = nullptr;
        done->GetPointer(&bytes);
        EXPECT_EQ(std::memcmp(bytes, data.data() + at, static_cast<size_t>(expected)), 0) << at;
        done->Release();
    }
    // Nothing queued: a wait times out, and a flush ends it at once.
    IMediaSample* none = nullptr;
    DWORD_PTR user = 0;
    EXPECT_EQ(reader->WaitForNext(50, &none, &user), VFW_E_TIMEOUT);
    ASSERT_EQ(reader->BeginFlush(), S_OK);
    EXPECT_EQ(reader->WaitForNext(INFINITE, &none, &user), VFW_E_WRONG_STATE);
    EXPECT_EQ(none, nullptr);
    ASSERT_EQ(reader->EndFlush(), S_OK);
    allocator->Decommit();
}

TEST(MemReaderFilter, PlaysAWaveHeldInMemoryThroughTheGraph) {
    CComScope com;
    const std::vector<uint8_t> wav = ToneWave();
    CReleaser<IGraphBuilder> graph;
    ASSERT_EQ(::CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder,
                                 reinterpret_cast<void**>(&graph)),
              S_OK);
    CReleaser<CMemReaderFilter> source;
    source.p = new CMemReaderFilter(wav.data(), wav.size(), MEDIATYPE_Stream, MEDIASUBTYPE_WAVE);
    ASSERT_EQ(graph->AddFilter(source.p, nullptr), S_OK);
    // The system's WAVE parser reads the file from the source; with no sound device here its
    // output goes to a null renderer instead of the speakers. (The null renderer would take the raw
    // stream itself, so the parser is put in by hand.)
    CReleaser<IBaseFilter> parser;
    ASSERT_EQ(::CoCreateInstance(kWaveParser, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter,
                                 reinterpret_cast<void**>(&parser)),
              S_OK);
    ASSERT_EQ(graph->AddFilter(parser.p, L"Parser"), S_OK);
    CReleaser<IBaseFilter> sink;
    ASSERT_EQ(::CoCreateInstance(kNullRenderer, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter,
                                 reinterpret_cast<void**>(&sink)),
              S_OK);
    ASSERT_EQ(graph->AddFilter(sink.p, L"Null"), S_OK);
    auto firstPin = [](IBaseFilter* f, PIN_DIRECTION wanted) {
        IEnumPins* pins = nullptr;
        IPin* found = nullptr;
        if (SUCCEEDED(f->EnumPins(&pins))) {
            IPin* pin = nullptr;
            while (!found && pins->Next(1, &pin, nullptr) == S_OK) {
                PIN_DIRECTION direction = PINDIR_INPUT;
                pin->QueryDirection(&direction);
                if (direction == wanted)
                    found = pin;
                else
                    pin->Release();
            }
            pins->Release();
        }
        return found;
    };
    CReleaser<IPin> parserIn, parserOut, input;
    parserIn.p = firstPin(parser.p, PINDIR_INPUT);
    ASSERT_NE(parserIn.p, nullptr);
    ASSERT_EQ(graph->ConnectDirect(source->GetPin(), parserIn.p, nullptr), S_OK);
    parserOut.p = firstPin(parser.p, PINDIR_OUTPUT);
    ASSERT_NE(parserOut.p, nullptr);
    input.p = firstPin(sink.p, PINDIR_INPUT);
    ASSERT_NE(input.p, nullptr);
    ASSERT_EQ(graph->Connect(parserOut.p, input.p), S_OK);

    // A filter the graph put between them (Wine's parser) tells the length from the bytes it read.
    LONGLONG duration = 0;
    CReleaser<IEnumFilters> filters;
    ASSERT_EQ(graph->EnumFilters(&filters), S_OK);
    IBaseFilter* filter = nullptr;
    while (duration == 0 && filters->Next(1, &filter, nullptr) == S_OK) {
        IMediaSeeking* seeking = nullptr;
        IEnumPins* filterPins = nullptr;
        if (SUCCEEDED(filter->EnumPins(&filterPins))) {
            IPin* pin = nullptr;
            while (duration == 0 && filterPins->Next(1, &pin, nullptr) == S_OK) {
                PIN_DIRECTION direction = PINDIR_INPUT;
                pin->QueryDirection(&direction);
                if (direction == PINDIR_OUTPUT &&
                    SUCCEEDED(pin->QueryInterface(IID_IMediaSeeking, reinterpret_cast<void**>(&seeking)))) {
                    seeking->GetDuration(&duration);
                    seeking->Release();
                }
                pin->Release();
            }
            filterPins->Release();
        }
        filter->Release();
    }
    EXPECT_NEAR(static_cast<double>(duration), 2.0 * kUnits, 0.05 * kUnits);

    CReleaser<IMediaControl> control;
    ASSERT_EQ(graph->QueryInterface(IID_IMediaControl, reinterpret_cast<void**>(&control)), S_OK);
    CReleaser<IMediaEvent> events;
    ASSERT_EQ(graph->QueryInterface(IID_IMediaEvent, reinterpret_cast<void**>(&events)), S_OK);
    ASSERT_TRUE(SUCCEEDED(control->Run()));
    // The whole file streams to its end: the graph reports completion after its two seconds.
    LONG code = 0;
    EXPECT_EQ(events->WaitForCompletion(20000, &code), S_OK);
    EXPECT_EQ(code, EC_COMPLETE);
    control->Stop();
    graph->RemoveFilter(source.p);
}
