// Helpers of the deep-scan tests: an owner that keeps the hits, and images of real sample files.
#pragma once

#include "engine/scan/ScanHandOver.h"
#include "support/TestSupport.h"

#include <cstdint>
#include <string>
#include <vector>

/// Keeps hits and message boxes; progress reports are dropped.
class CHitOwner : public CScanHandOver {
public:
    EPostResult PostOwnerMessage(uint32_t, uintptr_t, intptr_t) override { return EPostResult::kPosted; }
    EPostResult PostScanProgress(std::unique_ptr<tagScanProgress>, intptr_t) override { return EPostResult::kPosted; }
    EPostResult SendScanProgress(std::unique_ptr<tagScanProgress>, intptr_t) override { return EPostResult::kPosted; }
};

/// One sample file made by a real tool (tests/fixtures/make-carve).
struct tagSample {
    std::string m_Name;
    std::string m_Extension;
    std::vector<uint8_t> m_Bytes;
};

/// The samples of at least minSize bytes; false (why set) when the fixture is missing.
bool LoadSamples(uint64_t minSize, std::vector<tagSample>* samples, std::string* why);
/// Deterministic pseudo-random bytes.
std::vector<uint8_t> NoiseBytes(size_t size, uint32_t seed);
/// Copies bytes into image at offset, growing it as needed.
void PlaceAt(std::vector<uint8_t>* image, uint64_t offset, const std::vector<uint8_t>& bytes);
