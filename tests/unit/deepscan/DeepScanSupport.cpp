// Helpers of the deep-scan tests.
#include "DeepScanSupport.h"

#include "platform/System.h"

#include <sstream>

// Appends every manifest entry of at least minSize bytes, with its content read from the "carve"
// folder. On failure it returns false with the reason in why, and samples may already hold the
// entries read before the bad one.
bool LoadSamples(uint64_t minSize, std::vector<tagSample>* samples, std::string* why) {
    const CString image = FixturePath("carve.img");
    std::vector<tagManifestEntry> entries;
    if (image.IsEmpty() || !ReadManifest(image, &entries)) {
        *why = "fixture carve.img is missing (tests/fixtures/make-carve)";
        return false;
    }
    for (const tagManifestEntry& e : entries) {
        if (e.size < minSize)
            continue;
        // extra: format, extension, offset
        std::istringstream fields(e.extra);
        std::string format;
        std::string extension;
        std::getline(fields, format, '\t');
        std::getline(fields, extension, '\t');
        tagSample s;
        s.m_Name = e.path;
        s.m_Extension = extension;
        s.m_Bytes = ReadBytes(FixtureFolder() + PathSeparator() + CString(u"carve") + PathSeparator() +
                              CString::FromUtf8(e.path));
        // Checks size and hash, so that a stale or damaged sample is reported here and not as a
        // carving error later.
        if (s.m_Bytes.size() != e.size || Sha256Hex(s.m_Bytes) != e.sha256) {
            *why = "sample " + e.path + " does not match its manifest";
            return false;
        }
        samples->push_back(std::move(s));
    }
    // Also reached when every entry is smaller than minSize.
    if (samples->empty()) {
        *why = "carve.img.manifest lists no sample";
        return false;
    }
    return true;
}

std::vector<uint8_t> NoiseBytes(size_t size, uint32_t seed) {
    std::vector<uint8_t> out(size);
    // The same seed gives the same bytes, so failures can be repeated. The added 1 matters for
    // seed 0: a zero state would stay zero through the shifts below.
    uint32_t x = seed * 2654435761u + 1;
    for (auto& b : out) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        b = static_cast<uint8_t>(x >> 24);
    }
    return out;
}

void PlaceAt(std::vector<uint8_t>* image, uint64_t offset, const std::vector<uint8_t>& bytes) {
    // Grows the image when needed and fills any gap with zeros; bytes already in the range are
    // overwritten.
    if (image->size() < offset + bytes.size())
        image->resize(offset + bytes.size());
    std::copy(bytes.begin(), bytes.end(), image->begin() + static_cast<std::ptrdiff_t>(offset));
}
