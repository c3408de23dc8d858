// The sample files of the format plug-ins' tests, as tests/fixtures/make-carve wrote them.
#pragma once

#include "plugins/FormatPlugin.h"
#include "plugins/MemorySource.h"

#include <cstdint>
#include <string>
#include <vector>

/// One sample file: what its plug-in should say about it, and where it lies in carve.img.
struct tagCarveSample {
    std::string m_Name;
    std::string m_Format;
    std::string m_Extension;
    uint64_t m_Offset = 0;
    std::vector<uint8_t> m_Bytes;
};

/// The image and its samples; false (with the reason) when the fixture is missing or damaged.
bool LoadCarveSamples(std::vector<uint8_t>* image, std::vector<tagCarveSample>* samples, std::string* why);

/// Skips the test with the reason when the samples are missing.
#define DRAVOLIN_REQUIRE_CARVE_SAMPLES(image, samples)                                                   \
    std::vector<uint8_t> image;                                                                          \
    std::vector<tagCarveSample> samples;                                                                 \
    {                                                                                                    \
        std::string why_;                                                                                \
        if (!LoadCarveSamples(&image, &samples, &why_))                                                  \
            GTEST_SKIP() << why_;                                                                        \
    }

/// Deterministic pseudo-random bytes.
std::vector<uint8_t> RandomBytes(size_t size, uint32_t seed);
/// The parts one after the other.
std::vector<uint8_t> Join(std::initializer_list<CByteSpan> parts);
inline CByteSpan Span(const std::vector<uint8_t>& v) { return CByteSpan(v.data(), v.size()); }

/// A memory source that remembers how far into the candidate it was asked to read.
class CCountingSource : public IByteSource {
public:
    explicit CCountingSource(CByteSpan bytes) : m_Inner(bytes) {}
    uint64_t Size() const override { return m_Inner.Size(); }
    [[nodiscard]] bool Read(uint64_t offset, size_t length, CByteSpan* out) override {
        const bool ok = m_Inner.Read(offset, length, out);
        if (ok && offset + out->Size() > m_Furthest)
            m_Furthest = offset + out->Size();
        return ok;
    }
    uint64_t Furthest() const { return m_Furthest; }

private:
    CMemorySource m_Inner;
    uint64_t m_Furthest = 0;
};

/// The analysis of bytes as a candidate of a format; false when it is rejected.
bool Analyse(const tagFormatPlugin& format, CByteSpan bytes, tagCarveResult* out);
