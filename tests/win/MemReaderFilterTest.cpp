// The memory source of the media player under Wine: exact bytes at any offset through both reads and
// a flush that ends a wait; the player refuses a type it does not know.
#include "preview/win32/MemPlayer.h"
#include "preview/win32/MemReaderFilter.h"

#include <gtest/gtest.h>

#include <objbase.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

constexpr REFERENCE_TIME kUnits = 10000000;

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
