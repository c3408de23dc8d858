// Helpers shared by the tests: a temporary folder per test, and the paths of fixtures and build outputs.
#pragma once

#include "platform/String.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

/// A fresh folder for one test, removed with its contents at the end.
class CTempFolder {
public:
    CTempFolder();
    ~CTempFolder();
    CTempFolder(const CTempFolder&) = delete;
    CTempFolder& operator=(const CTempFolder&) = delete;
    /// The folder in the program's path form (backslashes on Windows).
    const CString& Path() const { return m_Path; }
    /// A path inside the folder.
    CString Join(const CString& name) const;

private:
    CString m_Path;
};

/// The folder of the fixture images made by tests/fixtures, in the program's path form.
CString FixtureFolder();
/// The path of a fixture file; empty when it is missing (the caller then skips with the reason).
CString FixturePath(const char* name);
/// A path in the source tree or in the build folder.
CString SourcePath(const char* relative);
CString BuildPath(const char* relative);
/// A Linux path as the test program sees it: unchanged natively, "Z:\..." under Wine.
CString HostPath(const std::string& linuxPath);

bool WriteBytes(const CString& path, const std::vector<uint8_t>& bytes);
std::vector<uint8_t> ReadBytes(const CString& path);
/// SHA-256 of bytes as lower-case hex.
std::string Sha256Hex(const uint8_t* data, size_t size);
inline std::string Sha256Hex(const std::vector<uint8_t>& v) { return Sha256Hex(v.data(), v.size()); }

/// One line of a fixture manifest: a file that was written into an image.
struct tagManifestEntry {
    std::string path;   ///< inside the volume, "/" separated, UTF-8
    uint64_t size = 0;
    std::string sha256;
    bool deleted = false;
    std::string extra;  ///< further tab-separated fields, as the script wrote them
};
/// The tab-separated fields of every line of a fixture's side file (manifest, layout, oracle),
/// blank lines and "#" comments left out; empty when the file is missing.
std::vector<std::vector<std::string>> ReadTabbedLines(const CString& path);
/// Reads "IMAGE.manifest" beside an image; false when missing or malformed.
bool ReadManifest(const CString& imagePath, std::vector<tagManifestEntry>* entries);

/// Skips the current test with a reason when the named fixture image is missing.
#define DRAVOLIN_REQUIRE_FIXTURE(var, name)                                                               \
    const CString var = FixturePath(name);                                                                \
    if (var.IsEmpty())                                                                                    \
    GTEST_SKIP() << "fixture " << name << " is missing in " << FixtureFolder().ToUtf8()                   \
                 << " (tests/fixtures/make-all needs root and FUSE; see its log)"
