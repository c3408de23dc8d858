// Our compound-file reader against the system's structured storage: files the system wrote, and the
// language files our tool wrote read through both.
#include "app/CompoundFile.h"
#include "app/LangFile.h"
#include "platform/StructuredStorage.h"
#include "support/TestSupport.h"

#include <windows.h>
#include <objbase.h>

#include <algorithm>
#include <map>

namespace {

// Writes compound files through the system's structured storage and reads them back with
// CCompoundFile, once with 512-byte and once with 4096-byte sectors, then reads ready-made
// language files through both readers and compares the bytes. SampleStreams supplies the contents,
// Fill writes them, and ExpectOurReaderReads checks names, bytes and failing lookups. The system's
// storage must be released before our reader opens the path, because it is held exclusively.
std::vector<uint8_t> Bytes(size_t size, unsigned seed) {
    std::vector<uint8_t> v(size);
    // k * 31 alone repeats every 256 bytes, which would make all 512-byte sectors equal. The part
    // k >> 9 changes with each sector, so sectors read in the wrong order show up as a difference.
    for (size_t k = 0; k < size; ++k)
        v[k] = static_cast<uint8_t>((k * 31 + seed * 7) ^ (k >> 9));
    return v;
}

bool WriteStream(IStorage* storage, const CString& name, const std::vector<uint8_t>& bytes) {
    IStream* stream = nullptr;
    if (FAILED(
            storage->CreateStream(name.W(), STGM_CREATE | STGM_WRITE | STGM_SHARE_EXCLUSIVE, 0, 0, &stream)))
        return false;
    ULONG written = 0;
    // An empty stream is created but not written to, and `written` stays 0, which matches its
    // size.
    const HRESULT hr =
        bytes.empty() ? S_OK : stream->Write(bytes.data(), static_cast<ULONG>(bytes.size()), &written);
    // Released before the result is judged, so a failed write does not leave the stream open.
    stream->Release();
    return SUCCEEDED(hr) && written == bytes.size();
}

/// Fills a storage the system created: the given streams at the root, and one stream inside a
/// sub-storage, which a lookup under the root must not find.
bool Fill(IStorage* root, const std::map<CString, std::vector<uint8_t>>& streams) {
    for (const auto& s : streams) {
        if (!WriteStream(root, s.first, s.second))
            return false;
    }
    IStorage* folder = nullptr;
    if (FAILED(root->CreateStorage(L"Folder", STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, 0,
                                   &folder)))
        return false;
    // The commit is tried only after the inner stream was written. The folder is released in
    // either case, before the root is committed.
    const bool ok = WriteStream(folder, u"Inner", Bytes(300, 99)) && SUCCEEDED(folder->Commit(STGC_DEFAULT));
    folder->Release();
    return ok && SUCCEEDED(root->Commit(STGC_DEFAULT));
}

// The 29 streams, the folder, its inner stream and the root make 32 directory entries of 128
// bytes: 4096 bytes, so the directory spans several 512-byte sectors. Streams below 4096 bytes are
// kept in the mini stream, hence the sizes on both sides of that limit.
std::map<CString, std::vector<uint8_t>> SampleStreams() {
    std::map<CString, std::vector<uint8_t>> streams;
    streams[u"Small"] = Bytes(100, 1);      // the mini stream
    streams[u"Mini4095"] = Bytes(4095, 2);  // the largest mini stream
    streams[u"Exact4096"] = Bytes(4096, 3); // the smallest regular stream
    streams[u"Large"] = Bytes(70000, 4);    // many regular sectors
    streams[u"Empty"] = {};
    // Enough names for the system to build a tree of several levels.
    for (int k = 0; k < 24; ++k)
        streams[CString(u"S") + CString::FromLatin1(std::to_string(k))] =
            Bytes(static_cast<size_t>(50 + 37 * k), 10 + k);
    return streams;
}

// It returns void because the fatal ASSERT macros need that; they leave this function only, not
// the calling test.
void ExpectOurReaderReads(const CString& path, uint16_t version,
                          const std::map<CString, std::vector<uint8_t>>& streams) {
    CCompoundFile file;
    ASSERT_TRUE(file.Open(path));
    EXPECT_EQ(file.GetMajorVersion(), version);
    std::vector<CString> names;
    ASSERT_TRUE(file.ListStreams(&names));
    // The directory tree orders names by length first, so both lists are sorted before they are
    // compared.
    std::sort(names.begin(), names.end());
    std::vector<CString> expected;
    for (const auto& s : streams)
        expected.push_back(s.first);
    EXPECT_TRUE(names == expected);
    for (const auto& s : streams) {
        SCOPED_TRACE(s.first.ToUtf8());
        std::vector<uint8_t> data;
        ASSERT_TRUE(file.ReadStream(s.first, SIZE_MAX, &data));
        EXPECT_TRUE(data == s.second);
    }
    std::vector<uint8_t> data;
    // Inner lies inside the sub-storage, and Folder is a storage, not a stream; neither may be
    // read as a stream of the root.
    EXPECT_FALSE(file.ReadStream(u"Inner", SIZE_MAX, &data));
    EXPECT_FALSE(file.ReadStream(u"Folder", SIZE_MAX, &data));
    // Names match without regard to case, and the limit shortens the result instead of failing:
    // 5000 of the 70000 bytes.
    ASSERT_TRUE(file.ReadStream(u"LARGE", 5000, &data));
    EXPECT_EQ(data.size(), 5000u);
}

} // namespace

TEST(CompoundFileSystem, ReadsAFileTheSystemWrote) {
    CTempFolder temp;
    const CString path = temp.Join(u"system.dat");
    IStorage* root = nullptr;
    ASSERT_HRESULT_SUCCEEDED(
        ::StgCreateDocfile(path.W(), STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, &root));
    const auto streams = SampleStreams();
    const bool filled = Fill(root, streams);
    // Released before the assertion, which would otherwise leave the test with the file still
    // open, and before our reader opens the same path.
    root->Release();
    ASSERT_TRUE(filled);
    ExpectOurReaderReads(path, 3, streams);
}

TEST(CompoundFileSystem, ReadsAVersion4FileTheSystemWrote) {
    CTempFolder temp;
    const CString path = temp.Join(u"system4.dat");
    STGOPTIONS options = {};
    options.usVersion = 1;
    // The 4096-byte sectors are what make this a version 4 file; StgCreateDocfile above writes
    // version 3.
    options.ulSectorSize = 4096;
    IStorage* root = nullptr;
    const HRESULT hr =
        ::StgCreateStorageEx(path.W(), STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, STGFMT_DOCFILE, 0,
                             &options, nullptr, IID_IStorage, reinterpret_cast<void**>(&root));
    // A system that refuses this sector size says nothing about our reader, so the test is
    // skipped, not failed.
    if (FAILED(hr))
        GTEST_SKIP() << "the system cannot write compound files of 4096-byte sectors here (hr " << std::hex
                     << hr << ")";
    const auto streams = SampleStreams();
    const bool filled = Fill(root, streams);
    root->Release();
    ASSERT_TRUE(filled);
    ExpectOurReaderReads(path, 4, streams);
}

TEST(CompoundFileSystem, BothReadersAgreeOnTheLanguageFiles) {
    ASSERT_TRUE(HasSystemStorage());
    const char* files[] = {"language/cn.dat", "testdata/lang/edge.dat", "testdata/lang/limit.dat",
                           "testdata/lang/short.dat", "testdata/lang/indirect.dat"};
    for (const char* name : files) {
        SCOPED_TRACE(name);
        const CString path = BuildPath(name);
        CCompoundFile file;
        ASSERT_TRUE(file.Open(path));
        std::vector<CString> streams;
        ASSERT_TRUE(file.ListStreams(&streams));
        // Without a stream the loop below would compare nothing and still pass.
        ASSERT_FALSE(streams.empty());
        for (const CString& stream : streams) {
            SCOPED_TRACE(stream.ToUtf8());
            std::vector<uint8_t> ours, system;
            // Both readers get the same limit, so a stream longer than it must be cut at the same
            // byte by both.
            ASSERT_TRUE(file.ReadStream(stream, kLangReadLimit, &ours));
            ASSERT_TRUE(ReadSystemStorageStream(path, stream, kLangReadLimit, &system));
            EXPECT_TRUE(ours == system);
        }
        std::vector<uint8_t> none;
        // The readers have to agree on failure too: a missing name is an error, not an empty
        // stream.
        EXPECT_FALSE(file.ReadStream(u"Absent", kLangReadLimit, &none));
        EXPECT_FALSE(ReadSystemStorageStream(path, u"Absent", kLangReadLimit, &none));
    }
}
