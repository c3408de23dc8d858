// Every format plug-in on the sample files the real tools wrote: found, cut exactly, cut files and
// garbage told apart.
#include "CarveSamples.h"

#include "plugins/FormatList.h"
#include "support/TestSupport.h"

#include <cstring>
#include <set>

namespace {

const tagFormatPlugin& FormatOf(const tagCarveSample& s) {
    const tagFormatPlugin* f = FindFormatPlugin(s.m_Format.c_str());
    EXPECT_NE(f, nullptr) << s.m_Name << ": no plug-in for " << s.m_Format;
    return f ? *f : g_JpgFormat;
}

// The formats whose walk checks the file's own structure up to its end, so a file cut short and
// followed by other data is rejected. The others take the size their header states: for them a
// cut file is carved to that size, whatever now fills it.
bool DetectsCut(const std::string& format) {
    static const std::set<std::string> kStated = {"FILE_TYPE_BMP", "FILE_TYPE_RIFF", "FILE_TYPE_SQLITE",
                                                  "FILE_TYPE_ISO", "FILE_TYPE_PE"};
    return kStated.count(format) == 0;
}

// Where the plug-in sees a sample start: an ISO image's candidate is its primary volume descriptor,
// 0x8000 bytes in; the size it reports still counts from the image's start.
size_t CandidateStart(const tagCarveSample& s) { return s.m_Format == "FILE_TYPE_ISO" ? 0x8000 : 0; }

CByteSpan Candidate(const std::vector<uint8_t>& bytes, const tagCarveSample& s) {
    return Span(bytes).From(CandidateStart(s));
}

} // namespace

TEST(FormatPlugins, EveryFormatHasSamples) {
    DRAVOLIN_REQUIRE_CARVE_SAMPLES(image, samples);
    // A format without samples had its writing tool missing when the fixtures were made.
    std::string missing;
    for (size_t i = 0; i < g_FormatPluginCount; ++i) {
        bool found = false;
        for (const tagCarveSample& s : samples)
            found = found || s.m_Format == g_FormatPlugins[i]->m_Name;
        if (!found)
            missing += std::string(" ") + g_FormatPlugins[i]->m_Name;
    }
    if (!missing.empty())
        GTEST_SKIP() << "no samples for" << missing << " (see make-carve.log in the fixture folder)";
}

TEST(FormatPlugins, CutEachSampleToItsLengthWhateverFollows) {
    DRAVOLIN_REQUIRE_CARVE_SAMPLES(image, samples);
    const std::vector<uint8_t> random = RandomBytes(64 * 1024, 7);
    const std::vector<uint8_t> zeros(64 * 1024, 0);
    for (size_t i = 0; i < samples.size(); ++i) {
        const tagCarveSample& s = samples[i];
        const tagCarveSample& other = samples[(i + 1) % samples.size()];
        // On a disk the next file starts at a sector boundary, after the slack of the last sector.
        const CByteSpan slack(random.data(), (512 - s.m_Bytes.size() % 512) % 512);
        const struct {
            const char* m_What;
            std::vector<uint8_t> m_Bytes;
        } cases[] = {
            {"random bytes", Join({Span(s.m_Bytes), Span(random)})},
            {"zeros", Join({Span(s.m_Bytes), Span(zeros)})},
            {"another file", Join({Span(s.m_Bytes), slack, Span(other.m_Bytes), Span(random)})},
            {"the source's end", s.m_Bytes},
        };
        for (const auto& c : cases) {
            tagCarveResult r;
            ASSERT_TRUE(Analyse(FormatOf(s), Candidate(c.m_Bytes, s), &r)) << s.m_Name << " followed by " << c.m_What;
            EXPECT_EQ(r.m_Size, s.m_Bytes.size()) << s.m_Name << " followed by " << c.m_What;
            EXPECT_STREQ(r.m_Extension, s.m_Extension.c_str()) << s.m_Name;
            EXPECT_FALSE(r.m_Incomplete) << s.m_Name << " followed by " << c.m_What;
        }
    }
}

// A scan as the deep scan makes it: every sector of the image offered to every plug-in, skipping
// past accepted files only, an "iso" hit moved back to the image's start.
TEST(FormatPlugins, FindEveryFileOfTheImageAtItsSectorAndNothingElse) {
    DRAVOLIN_REQUIRE_CARVE_SAMPLES(image, samples);
    struct tagHit {
        uint64_t m_Start, m_Size;
        std::string m_Extension;
    };
    std::vector<tagHit> hits;
    const CByteSpan all = Span(image);
    for (uint64_t pos = 0; pos < image.size(); pos += 512) {
        // The engine's margin: kPluginHeadBytes readable, zero past the source's end.
        uint8_t head[kPluginHeadBytes] = {};
        const size_t headBytes = std::min<uint64_t>(kPluginHeadBytes, image.size() - pos);
        std::memcpy(head, image.data() + pos, headBytes);
        for (size_t f = 0; f < g_FormatPluginCount; ++f) {
            const tagFormatPlugin& format = *g_FormatPlugins[f];
            tagCarveResult r;
            if (!MatchesHead(format, CByteSpan(head, sizeof(head))) ||
                !Analyse(format, all.From(static_cast<size_t>(pos)), &r))
                continue;
            const uint64_t start = std::strcmp(r.m_Extension, "iso") == 0 ? pos - 0x8000 : pos;
            hits.push_back({start, r.m_Size, r.m_Extension});
            pos = (start + r.m_Size + 511) / 512 * 512 - 512;
            break;
        }
    }
    ASSERT_EQ(hits.size(), samples.size());
    for (size_t i = 0; i < samples.size(); ++i) {
        EXPECT_EQ(hits[i].m_Start, samples[i].m_Offset) << samples[i].m_Name;
        EXPECT_EQ(hits[i].m_Size, samples[i].m_Bytes.size()) << samples[i].m_Name;
        EXPECT_EQ(hits[i].m_Extension, samples[i].m_Extension) << samples[i].m_Name;
    }
}

TEST(FormatPlugins, ReportAFileCutByTheSourceEndAsIncomplete) {
    DRAVOLIN_REQUIRE_CARVE_SAMPLES(image, samples);
    for (const tagCarveSample& s : samples) {
        for (const double part : {0.4, 0.9}) {
            const size_t cut = static_cast<size_t>(s.m_Bytes.size() * part);
            if (s.m_Format == "FILE_TYPE_ISO")
                continue; // the image's start lies before the candidate: below
            tagCarveResult r;
            ASSERT_TRUE(Analyse(FormatOf(s), CByteSpan(s.m_Bytes.data(), cut), &r)) << s.m_Name << " cut at " << cut;
            EXPECT_TRUE(r.m_Incomplete) << s.m_Name << " cut at " << cut;
            EXPECT_EQ(r.m_Size, cut) << s.m_Name;
        }
    }
}

TEST(FormatPlugins, ReportAnImageCutByTheSourceEndFromItsStart) {
    DRAVOLIN_REQUIRE_CARVE_SAMPLES(image, samples);
    for (const tagCarveSample& s : samples) {
        if (s.m_Format != "FILE_TYPE_ISO")
            continue;
        const size_t cut = s.m_Bytes.size() / 2;
        tagCarveResult r;
        // The candidate is the primary volume descriptor, 0x8000 bytes into the image.
        ASSERT_TRUE(Analyse(g_IsoFormat, CByteSpan(s.m_Bytes.data() + 0x8000, cut - 0x8000), &r)) << s.m_Name;
        EXPECT_TRUE(r.m_Incomplete);
        EXPECT_EQ(r.m_Size, cut);
    }
}

TEST(FormatPlugins, RejectAFileCutShortInsideOtherData) {
    DRAVOLIN_REQUIRE_CARVE_SAMPLES(image, samples);
    const std::vector<uint8_t> random = RandomBytes(256 * 1024, 11);
    const std::vector<uint8_t> zeros(64 * 1024, 0);
    for (const tagCarveSample& s : samples) {
        for (const double part : {0.3, 0.7}) {
            const size_t cut = static_cast<size_t>(s.m_Bytes.size() * part);
            const std::vector<uint8_t> bytes = Join({CByteSpan(s.m_Bytes.data(), cut), Span(random), Span(zeros)});
            tagCarveResult r;
            const bool accepted = Analyse(FormatOf(s), Candidate(bytes, s), &r);
            if (DetectsCut(s.m_Format)) {
                EXPECT_FALSE(accepted) << s.m_Name << " cut at " << cut << " was taken as " << r.m_Size << " bytes";
            } else if (accepted && !r.m_Incomplete) {
                EXPECT_EQ(r.m_Size, s.m_Bytes.size()) << s.m_Name << ": the size its header states";
            } else if (accepted) {
                EXPECT_GT(s.m_Bytes.size(), bytes.size()) << s.m_Name << ": incomplete only when it is";
                EXPECT_EQ(r.m_Size, bytes.size()) << s.m_Name;
            }
        }
    }
}

TEST(FormatPlugins, RejectGarbageAfterAHeaderReadingLittle) {
    DRAVOLIN_REQUIRE_CARVE_SAMPLES(image, samples);
    // Garbage, then an empty stretch and more garbage: only a format without an end marker of its
    // own (PDF) reads as far as the empty stretch.
    const std::vector<uint8_t> garbage = RandomBytes(1 << 20, 13);
    const std::vector<uint8_t> zeros(64 * 1024, 0);
    const std::vector<uint8_t> more = RandomBytes(6 << 20, 17);
    for (const tagCarveSample& s : samples) {
        const tagFormatPlugin& format = FormatOf(s);
        const size_t start = CandidateStart(s);
        // The signature alone, and the first 64 bytes, of a real file.
        for (const size_t keep : {format.m_SignatureLength, size_t{64}}) {
            if (keep == 64 && !DetectsCut(s.m_Format))
                continue; // a header that states the size is believed when it is kept whole
            const std::vector<uint8_t> bytes =
                Join({CByteSpan(s.m_Bytes.data() + start, keep), Span(garbage), Span(zeros), Span(more)});
            CCountingSource source(Span(bytes));
            tagCarveResult r;
            EXPECT_FALSE(AnalyseCandidate(format, source, &r)) << s.m_Name << " kept " << keep << " bytes";
            EXPECT_LE(source.Furthest(), garbage.size() + zeros.size() + kMaxSourceRead)
                << s.m_Name << " kept " << keep << " bytes";
        }
    }
}

TEST(FormatPlugins, MatchersAndSizesFromTheHeadAgreeWithTheAnalysis) {
    DRAVOLIN_REQUIRE_CARVE_SAMPLES(image, samples);
    for (const tagCarveSample& s : samples) {
        const tagFormatPlugin& format = FormatOf(s);
        const size_t start = CandidateStart(s);
        uint8_t head[kPluginHeadBytes] = {};
        std::memcpy(head, s.m_Bytes.data() + start, std::min(sizeof(head), s.m_Bytes.size() - start));
        EXPECT_TRUE(MatchesHead(format, CByteSpan(head, sizeof(head)))) << s.m_Name;
        if (format.m_SizeFromHeader) {
            EXPECT_EQ(format.m_SizeFromHeader(CByteSpan(head, sizeof(head))), s.m_Bytes.size()) << s.m_Name;
        }
        // No other format claims the sample's start.
        for (size_t f = 0; f < g_FormatPluginCount; ++f) {
            if (g_FormatPlugins[f] != &format) {
                EXPECT_FALSE(MatchesHead(*g_FormatPlugins[f], CByteSpan(head, sizeof(head))))
                    << s.m_Name << " is also claimed by " << g_FormatPlugins[f]->m_Name;
            }
        }
    }
}
