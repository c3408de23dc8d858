// The memory source of the media player under Wine: exact bytes at any offset through both reads and
// a flush that ends a wait; a WAVE file played from memory through Wine's parser to a null renderer
// (the tests have no sound device), and torn down with every reference accounted for; the player
// refuses a type it does not know.
#include "app/win32/WinUtils.h"
#include "preview/win32/MemPlayer.h"
#include "preview/win32/MemReaderFilter.h"

#include <gtest/gtest.h>

#include <objbase.h>
#include <mmsystem.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

constexpr REFERENCE_TIME kUnits = 10000000;

// The system's WAVE parser (quartz) and null renderer (qedit), which mingw-w64's headers do not name.
const CLSID kWaveParser = {0xd51bd5a1, 0x7548, 0x11cf, {0xa5, 0x20, 0x00, 0x80, 0xc7, 0x7e, 0xf5, 0x8a}};
const CLSID kNullRenderer = {0xc1f400a4, 0x3f08, 0x11d3, {0x9f, 0x0b, 0x00, 0x60, 0x08, 0x03, 0x9e, 0x37}};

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

TEST(MemReaderFilter, PlaysAWaveFromMemoryToTheEndAndLetsGoOfEverything) {
    CComScope com;
    const std::vector<uint8_t> wav = ToneWave();
    auto* filter = new CMemReaderFilter(wav.data(), wav.size(), MEDIATYPE_Stream, MEDIASUBTYPE_WAVE);
    {
        CReleaser<IGraphBuilder> graph;
        ASSERT_EQ(::CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder,
                                     reinterpret_cast<void**>(&graph)),
                  S_OK);
        CReleaser<IBaseFilter> parser, sink;
        ASSERT_EQ(::CoCreateInstance(kWaveParser, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter,
                                     reinterpret_cast<void**>(&parser)),
                  S_OK);
        ASSERT_EQ(::CoCreateInstance(kNullRenderer, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter,
                                     reinterpret_cast<void**>(&sink)),
                  S_OK);
        ASSERT_EQ(graph->AddFilter(filter, L"Memory source"), S_OK);
        ASSERT_EQ(graph->AddFilter(parser.p, L"Parser"), S_OK);
        ASSERT_EQ(graph->AddFilter(sink.p, L"Sink"), S_OK);
        const auto firstPin = [](IBaseFilter* f, PIN_DIRECTION wanted) {
            IEnumPins* pins = nullptr;
            IPin* pin = nullptr;
            IPin* found = nullptr;
            f->EnumPins(&pins);
            while (!found && pins->Next(1, &pin, nullptr) == S_OK) {
                PIN_DIRECTION direction;
                pin->QueryDirection(&direction);
                if (direction == wanted)
                    found = pin;
                else
                    pin->Release();
            }
            pins->Release();
            return found;
        };
        {
            // A parser makes its output pins when its input connects and frees them when it is
            // disconnected, whatever references are held on them: every pin is let go here, before
            // the graph changes. (A pin kept past RemoveFilter is called after it is gone.)
            CReleaser<IPin> parserIn, parserOut, sinkIn;
            parserIn.p = firstPin(parser.p, PINDIR_INPUT);
            sinkIn.p = firstPin(sink.p, PINDIR_INPUT);
            ASSERT_NE(parserIn.p, nullptr);
            ASSERT_NE(sinkIn.p, nullptr);
            ASSERT_EQ(graph->ConnectDirect(filter->GetPin(), parserIn.p, nullptr), S_OK);
            // The parser has its output once it has read the file's header through our reader.
            parserOut.p = firstPin(parser.p, PINDIR_OUTPUT);
            ASSERT_NE(parserOut.p, nullptr);
            ASSERT_EQ(graph->ConnectDirect(parserOut.p, sinkIn.p, nullptr), S_OK);
        }

        CReleaser<IMediaSeeking> seeking;
        CReleaser<IMediaControl> control;
        CReleaser<IMediaEvent> events;
        ASSERT_EQ(graph->QueryInterface(IID_IMediaSeeking, reinterpret_cast<void**>(&seeking)), S_OK);
        ASSERT_EQ(graph->QueryInterface(IID_IMediaControl, reinterpret_cast<void**>(&control)), S_OK);
        ASSERT_EQ(graph->QueryInterface(IID_IMediaEvent, reinterpret_cast<void**>(&events)), S_OK);
        LONGLONG duration = 0;
        ASSERT_EQ(seeking->GetDuration(&duration), S_OK);
        EXPECT_NEAR(static_cast<double>(duration), 2.0 * kUnits, 0.01 * kUnits);

        // From the middle to the end: the renderer reports completion once every sample is through.
        LONGLONG middle = duration / 2;
        ASSERT_EQ(seeking->SetPositions(&middle, AM_SEEKING_AbsolutePositioning, nullptr, AM_SEEKING_NoPositioning),
                  S_OK);
        ASSERT_TRUE(SUCCEEDED(control->Run()));
        long code = 0;
        ASSERT_EQ(events->WaitForCompletion(20000, &code), S_OK);
        EXPECT_EQ(code, EC_COMPLETE);
        LONGLONG position = 0;
        ASSERT_EQ(seeking->GetCurrentPosition(&position), S_OK);
        EXPECT_NEAR(static_cast<double>(position), static_cast<double>(duration), 0.1 * kUnits);
        ASSERT_EQ(control->Stop(), S_OK);

        // Taking the source out disconnects it: the parser lets go of our reader and the graph of the filter.
        ASSERT_EQ(graph->RemoveFilter(filter), S_OK);
        IPin* peer = nullptr;
        EXPECT_EQ(filter->GetPin()->ConnectedTo(&peer), VFW_E_NOT_CONNECTED);
    }
    // Only the reference this test made is left.
    EXPECT_EQ(filter->Release(), 0u);
}

TEST(MemPlayer, PlaysAWaveFromMemoryThroughTheSystemsRenderer) {
    // The tests' Wine runs have ALSA's null device for a sound card (tests/win/alsa-null.conf).
    ASSERT_GT(::waveOutGetNumDevs(), 0u) << "no sound device: ALSA_CONFIG_PATH is not the tests' null device";
    const std::vector<uint8_t> wav = ToneWave();
    CMemPlayer player;
    // Run may answer S_FALSE while the graph is still on its way to running.
    ASSERT_TRUE(SUCCEEDED(player.Open(wav.data(), wav.size(), u"WAV")));
    EXPECT_NEAR(static_cast<double>(player.GetDuration()), 2.0 * kUnits, 0.01 * kUnits);
    player.Play(false);
    player.Seek(500);
    EXPECT_NEAR(static_cast<double>(player.GetPosition()), 1.0 * kUnits, 0.05 * kUnits);
    EXPECT_EQ(player.GetProgress(), 500);
    player.Forward();
    EXPECT_EQ(player.GetPosition(), player.GetDuration());
    player.Backward();
    EXPECT_NEAR(static_cast<double>(player.GetPosition()), 0.0, 0.05 * kUnits);
    // The slider's end asks for 1001 per mille: the player stays at the end.
    player.Seek(1001);
    EXPECT_EQ(player.GetPosition(), player.GetDuration());
    player.SetVolume(150);
    player.ReleaseAll();
    EXPECT_EQ(player.GetDuration(), 0);
    EXPECT_EQ(player.GetPosition(), 0);
}

TEST(MemPlayer, ReportsADamagedFileWithAFailingCodeAndItsDescription) {
    // A WAVE whose header is cut off inside its format chunk, then bytes that are no sound at all.
    std::vector<uint8_t> damaged = ToneWave();
    damaged.resize(30);
    const std::vector<uint8_t> noise = Pattern(4096);
    damaged.insert(damaged.end(), noise.begin(), noise.end());
    CMemPlayer player;
    const HRESULT hr = player.Open(damaged.data(), damaged.size(), u"wav");
    EXPECT_TRUE(FAILED(hr)) << std::hex << hr;
    EXPECT_FALSE(GetDirectShowErrorText(hr).IsEmpty());
    EXPECT_EQ(player.GetDuration(), 0);
    player.ReleaseAll();
}

TEST(MemPlayer, RefusesATypeItDoesNotKnowWithoutBuildingAGraph) {
    const std::vector<uint8_t> wav = ToneWave();
    CMemPlayer player;
    EXPECT_EQ(player.Open(wav.data(), wav.size(), u"ogg"), 1);
    EXPECT_EQ(player.GetDuration(), 0);
    EXPECT_EQ(player.GetProgress(), 0);
    player.Seek(500);
    player.Forward();
    EXPECT_EQ(player.GetPosition(), 0);
}
