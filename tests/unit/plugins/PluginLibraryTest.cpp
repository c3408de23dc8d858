// The plug-in libraries as the deep scan loads them: their exports, and an analysis through the
// program's window reader.
#include "CarveSamples.h"

#include "engine/deepscan/TypePluginAbi.h"
#include "platform/Library.h"
#include "platform/System.h"
#include "plugins/FormatList.h"
#include "plugins/PreviewText.h"
#include "support/TestSupport.h"

#include <cstring>

#if __has_include("disk/DiskMappingPointer.h")
#include "disk/DiskMappingPointer.h"
// Set only where the reader's header can be found, so a build without it drops the two tests at
// the end and keeps the rest.
#define DRAVOLIN_HAVE_READER 1
#endif

namespace {

// The libraries lie in the build's type folder under a fixed pattern: an m_Library of "zip" would
// give type/file_zip.so, or file_zip.dll on Windows.
CString LibraryPath(const tagFormatPlugin& format) {
#ifdef _WIN32
    const char* suffix = ".dll";
#else
    const char* suffix = ".so";
#endif
    return BuildPath("type") + PathSeparator() + CString::FromUtf8(std::string("file_") + format.m_Library + suffix);
}

/// One loaded plug-in with its exports looked up.
struct tagLoadedPlugin {
    // The pointers below lead into this library's image, so they may be used only while it stays
    // loaded.
    CLibrary m_Library;
    PFN_GetSupportFormat m_GetSupportFormat = nullptr;
    // This export is a variable, not a function: what gets resolved is the address of an int,
    // which the tests dereference. The other const int* members work the same way.
    const int* m_IsFileSigSimple = nullptr;
    const int* m_CanGetFileLenImmediately = nullptr;
    PFN_GetFileSizeAtOnce m_GetFileSizeAtOnce = nullptr;
    PFN_GetFileSign m_GetFileSign = nullptr;
    PFN_GetRawFileInfo m_GetRawFileInfo = nullptr;
    const int* m_HasThumbnail = nullptr;
    const int* m_HasThumbnailBitmap = nullptr;
};

// The ASSERT macros only return from this function, not from the test, so callers wrap the call in
// ASSERT_NO_FATAL_FAILURE. Without that, a test would go on to call null pointers.
void Load(const tagFormatPlugin& format, tagLoadedPlugin* p) {
    ASSERT_EQ(p->m_Library.Load(LibraryPath(format)), 0u) << LibraryPath(format).ToUtf8();
    p->m_GetSupportFormat = p->m_Library.ResolveAs<PFN_GetSupportFormat>(kExportGetSupportFormat);
    p->m_IsFileSigSimple = p->m_Library.ResolveAs<const int*>(kExportIsFileSigSimple);
    p->m_CanGetFileLenImmediately = p->m_Library.ResolveAs<const int*>(kExportCanGetFileLenImmediately);
    p->m_GetFileSizeAtOnce = p->m_Library.ResolveAs<PFN_GetFileSizeAtOnce>(kExportGetFileSizeAtOnce);
    p->m_GetFileSign = p->m_Library.ResolveAs<PFN_GetFileSign>(kExportGetFileSign);
    p->m_GetRawFileInfo = p->m_Library.ResolveAs<PFN_GetRawFileInfo>(kExportGetRawFileInfo);
    p->m_HasThumbnail = p->m_Library.ResolveAs<const int*>(kExportHasThumbnail);
    p->m_HasThumbnailBitmap = p->m_Library.ResolveAs<const int*>(kExportHasThumbnailBitmap);
    // Checking all the exports here lets the tests call and dereference them with no null checks
    // of their own.
    ASSERT_TRUE(p->m_GetSupportFormat && p->m_IsFileSigSimple && p->m_CanGetFileLenImmediately &&
                p->m_GetFileSizeAtOnce && p->m_GetFileSign && p->m_GetRawFileInfo && p->m_HasThumbnail &&
                p->m_HasThumbnailBitmap)
        << format.m_Name << " lacks an export";
}

// Returns a pointer into the caller's vector, or nullptr when the image holds no sample of the
// format.
const tagCarveSample* FirstSampleOf(const std::vector<tagCarveSample>& samples, const tagFormatPlugin& format) {
    for (const tagCarveSample& s : samples) {
        if (s.m_Format == format.m_Name)
            return &s;
    }
    return nullptr;
}

} // namespace

TEST(PluginLibrary, EveryLibraryLoadsAndDescribesItsFormat) {
    for (size_t i = 0; i < g_FormatPluginCount; ++i) {
        const tagFormatPlugin& format = *g_FormatPlugins[i];
        tagLoadedPlugin p;
        ASSERT_NO_FATAL_FAILURE(Load(format, &p));
        char name[kFormatNameBytes] = {};
        p.m_GetSupportFormat(name);
        EXPECT_STREQ(name, format.m_Name);
        EXPECT_EQ(*p.m_IsFileSigSimple != 0, format.m_Simple) << format.m_Name;
        // The exported flag has to agree with the format table: it is nonzero exactly when the
        // format has a function that takes the size from the header.
        EXPECT_EQ(*p.m_CanGetFileLenImmediately != 0, format.m_SizeFromHeader != nullptr) << format.m_Name;
        EXPECT_EQ(*p.m_HasThumbnail != 0, HasPreviewText(format)) << format.m_Name;
#ifndef _WIN32
        EXPECT_EQ(*p.m_HasThumbnailBitmap, 0) << format.m_Name;
#endif
        // GetFileSign fills a different thing for each kind of format: a simple one gets a
        // tagFileSign with the bytes to look for, the others get a pointer to a matcher function.
        // The caller must choose the argument by this flag, since the export writes through
        // whatever address it is given.
        if (format.m_Simple) {
            tagFileSign sign;
            // The fill is not zero, so a length the plug-in forgets to set shows up as a mismatch.
            std::memset(&sign, 0xCC, sizeof(sign));
            ASSERT_NE(p.m_GetFileSign(&sign), 0) << format.m_Name;
            // This must stop the test on a mismatch, because the comparison below reads
            // m_SignatureLength bytes of the pattern.
            ASSERT_EQ(static_cast<size_t>(sign.m_Length), format.m_SignatureLength) << format.m_Name;
            EXPECT_EQ(std::memcmp(sign.m_Pattern, format.m_Signature, format.m_SignatureLength), 0) << format.m_Name;
        } else {
            PFN_FileMatcher matcher = nullptr;
            ASSERT_NE(p.m_GetFileSign(&matcher), 0) << format.m_Name;
            ASSERT_NE(matcher, nullptr) << format.m_Name;
            // A matcher is told no length, so it has to be handed a full head of kPluginHeadBytes.
            // An empty head must not match.
            const uint8_t zeros[kPluginHeadBytes] = {};
            EXPECT_EQ(matcher(zeros), 0) << format.m_Name;
        }
    }
}

TEST(PluginLibrary, MatchersAndSizesAtOnceReadTheSamplesHeads) {
    DRAVOLIN_REQUIRE_CARVE_SAMPLES(image, samples);
    for (size_t i = 0; i < g_FormatPluginCount; ++i) {
        const tagFormatPlugin& format = *g_FormatPlugins[i];
        const tagCarveSample* s = FirstSampleOf(samples, format);
        // An ISO image is recognised 0x8000 bytes into the sample, so the sample's first bytes are
        // not the head its plug-in expects.
        if (!s || s->m_Format == "FILE_TYPE_ISO")
            continue;
        tagLoadedPlugin p;
        ASSERT_NO_FATAL_FAILURE(Load(format, &p));
        uint8_t head[kPluginHeadBytes] = {};
        // A sample shorter than the head leaves zeros behind it, and the minimum keeps the copy
        // within the sample.
        std::memcpy(head, s->m_Bytes.data(), std::min(sizeof(head), s->m_Bytes.size()));
        if (!format.m_Simple) {
            PFN_FileMatcher matcher = nullptr;
            ASSERT_NE(p.m_GetFileSign(&matcher), 0);
            EXPECT_NE(matcher(head), 0) << s->m_Name;
        }
        // A size given at once comes from the head alone, yet it must equal the length of the
        // whole sample.
        if (*p.m_CanGetFileLenImmediately) {
            EXPECT_EQ(p.m_GetFileSizeAtOnce(head), static_cast<int64_t>(s->m_Bytes.size())) << s->m_Name;
        }
        const uint8_t zeros[kPluginHeadBytes] = {};
        // This is called whatever the flag says: a format that cannot give its size from the head
        // must still answer 0.
        EXPECT_EQ(p.m_GetFileSizeAtOnce(zeros), 0) << format.m_Name;
    }
}

#ifdef DRAVOLIN_HAVE_READER

TEST(PluginLibrary, AnalyseEverySampleThroughTheProgramsReader) {
    DRAVOLIN_REQUIRE_CARVE_SAMPLES(image, samples);
    const CString path = FixturePath("carve.img");
    // One reader serves all the plug-ins and samples, so its position has to be set before each
    // analysis.
    CDiskMappingPointer reader(path, 0, false, 0, 512, 0);
    ASSERT_EQ(reader.GetReadError(), 0u);
    for (size_t i = 0; i < g_FormatPluginCount; ++i) {
        const tagFormatPlugin& format = *g_FormatPlugins[i];
        tagLoadedPlugin p;
        ASSERT_NO_FATAL_FAILURE(Load(format, &p));
        for (const tagCarveSample& s : samples) {
            if (s.m_Format != format.m_Name)
                continue;
            // The analysis starts where the signature is, not always where the file begins: an ISO
            // sample at 0x10000 is analysed from 0x18000. The size expected below still counts
            // from the start of the sample.
            const uint64_t candidate = s.m_Offset + (s.m_Format == "FILE_TYPE_ISO" ? 0x8000 : 0);
            ASSERT_EQ(reader.SetPos(candidate), 1);
            tagRawFileInfo info;
            std::memset(&info, 0, sizeof(info));
            info.m_Tag = kRawFileInfoTag;
            ASSERT_NE(p.m_GetRawFileInfo(&reader, &info), 0) << s.m_Name;
            EXPECT_EQ(info.m_Tag, kRawFileInfoTag);
            // Compared as a whole, so a plug-in that sets a further flag fails too. This goes with
            // the name staying empty below.
            EXPECT_EQ(info.m_Flags, kRawInfoSize | kRawInfoExtension | kRawInfoStatus) << s.m_Name;
            EXPECT_EQ(info.m_Size, static_cast<int64_t>(s.m_Bytes.size())) << s.m_Name;
            EXPECT_STREQ(info.m_Extension, s.m_Extension.c_str()) << s.m_Name;
            EXPECT_EQ(info.m_Status, kRawStatusComplete) << s.m_Name;
            EXPECT_EQ(info.m_Name[0], '\0');
        }
        // The random bytes before the first sample are no file: the record stays as it was.
        ASSERT_EQ(reader.SetPos(0), 1);
        tagRawFileInfo info;
        std::memset(&info, 0, sizeof(info));
        info.m_Tag = kRawFileInfoTag;
        EXPECT_EQ(p.m_GetRawFileInfo(&reader, &info), 0) << format.m_Name;
        EXPECT_EQ(info.m_Flags, 0) << format.m_Name;
    }
}

TEST(PluginLibrary, ReportTheLastSampleCutByTheSourceEndAsIncomplete) {
    DRAVOLIN_REQUIRE_CARVE_SAMPLES(image, samples);
    // A copy of the image that ends halfway into a sample.
    size_t pick = samples.size() / 2;
    // The reader below is placed at the sample's start, which does not suit an ISO image, so the
    // choice moves on past those. The bound keeps pick a valid index.
    while (pick + 1 < samples.size() && samples[pick].m_Format == "FILE_TYPE_ISO")
        ++pick;
    const tagCarveSample& s = samples[pick];
    CTempFolder folder;
    const CString cut = folder.Join(u"cut.img");
    // A sample of 1000 bytes at offset 4096 gives an image of 4596 bytes, and the plug-in must
    // then report the 500 bytes that are left as the size.
    const size_t end = static_cast<size_t>(s.m_Offset + s.m_Bytes.size() / 2);
    ASSERT_TRUE(WriteBytes(cut, std::vector<uint8_t>(image.begin(), image.begin() + static_cast<std::ptrdiff_t>(end))));
    tagLoadedPlugin p;
    ASSERT_NO_FATAL_FAILURE(Load(*FindFormatPlugin(s.m_Format.c_str()), &p));
    // The sample's offset is passed to the constructor, so no SetPos comes before the analysis.
    CDiskMappingPointer reader(cut, s.m_Offset, false, 0, 512, 0);
    tagRawFileInfo info;
    std::memset(&info, 0, sizeof(info));
    ASSERT_NE(p.m_GetRawFileInfo(&reader, &info), 0) << s.m_Name;
    EXPECT_EQ(info.m_Status, kRawStatusIncomplete) << s.m_Name;
    EXPECT_EQ(info.m_Size, static_cast<int64_t>(end - s.m_Offset)) << s.m_Name;
}

#endif
