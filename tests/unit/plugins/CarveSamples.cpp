// The sample files of the format plug-ins' tests.
#include "CarveSamples.h"

#include "support/TestSupport.h"

#include <random>

// Turns carve.img and its manifest into samples that the plug-in tests can compare against, and
// gives those tests their byte builders. Loading cuts each entry's bytes out of the image and
// checks their SHA-256, so a stale or damaged fixture stops at the first bad entry with a reason.
// Samples stored before that entry stay in the vector.
bool LoadCarveSamples(std::vector<uint8_t>* image, std::vector<tagCarveSample>* samples, std::string* why) {
    const CString path = FixturePath("carve.img");
    if (path.IsEmpty()) {
        *why = "fixture carve.img is missing in " + FixtureFolder().ToUtf8() + " (tests/fixtures/make-carve makes it)";
        return false;
    }
    std::vector<tagManifestEntry> entries;
    if (!ReadManifest(path, &entries) || entries.empty()) {
        *why = "carve.img.manifest is missing or empty";
        return false;
    }
    *image = ReadBytes(path);
    for (const tagManifestEntry& e : entries) {
        tagCarveSample s;
        s.m_Name = e.path;
        const size_t tab1 = e.extra.find('\t');
        // Without a first tab this stays npos, so the test below covers both; npos + 1 would wrap
        // to 0 and search from the start.
        const size_t tab2 = tab1 == std::string::npos ? tab1 : e.extra.find('\t', tab1 + 1);
        if (tab2 == std::string::npos) {
            *why = "carve.img.manifest: no format, extension and offset for " + e.path;
            return false;
        }
        s.m_Format = e.extra.substr(0, tab1);
        s.m_Extension = e.extra.substr(tab1 + 1, tab2 - tab1 - 1);
        s.m_Offset = std::stoull(e.extra.substr(tab2 + 1));
        // The offset is checked first so that the subtraction cannot wrap, and a huge size cannot
        // overflow a sum.
        if (s.m_Offset > image->size() || e.size > image->size() - s.m_Offset) {
            *why = "carve.img is shorter than its manifest says";
            return false;
        }
        s.m_Bytes.assign(image->begin() + static_cast<std::ptrdiff_t>(s.m_Offset),
                         image->begin() + static_cast<std::ptrdiff_t>(s.m_Offset + e.size));
        if (Sha256Hex(s.m_Bytes) != e.sha256) {
            *why = "carve.img does not hold " + e.path + " as its manifest says";
            return false;
        }
        samples->push_back(std::move(s));
    }
    return true;
}

std::vector<uint8_t> RandomBytes(size_t size, uint32_t seed) {
    // The standard fixes this generator's sequence, so a seed gives the same bytes on every
    // platform.
    std::mt19937 gen(seed);
    std::vector<uint8_t> v(size);
    for (auto& b : v)
        b = static_cast<uint8_t>(gen() >> 24);
    return v;
}

std::vector<uint8_t> Join(std::initializer_list<CByteSpan> parts) {
    std::vector<uint8_t> v;
    for (const CByteSpan& p : parts)
        v.insert(v.end(), p.Data(), p.Data() + p.Size());
    return v;
}

bool Analyse(const tagFormatPlugin& format, CByteSpan bytes, tagCarveResult* out) {
    CMemorySource source(bytes);
    return AnalyseCandidate(format, source, out);
}
