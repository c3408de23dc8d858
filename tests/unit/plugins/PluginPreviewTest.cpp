// The plug-ins' preview and thumbnail exports on the real samples and on cut and damaged copies of them:
// the texts natively, the pictures' bitmaps in the Windows build (under Wine).
#include "CarveSamples.h"

#include "engine/deepscan/TypePluginAbi.h"
#include "platform/Library.h"
#include "platform/System.h"
#include "plugins/FormatList.h"
#include "plugins/PreviewText.h"
#include "support/TestSupport.h"

#include <cstring>
#include <string>

#if __has_include("disk/DiskMappingPointer.h")
#include "disk/DiskMappingPointer.h"
// Gates the test that compares a file's text with a hit's, which needs the class from this header.
#define DRAVOLIN_HAVE_READER 1
#endif

#ifdef _WIN32
#include <windows.h>
#endif

namespace {

// Calls DescribeFile directly, with no library loaded. A refusal becomes an empty string, even if
// something had already been written to the text, so the tests below can take empty to mean that
// there is no text.
std::string TextOf(const tagFormatPlugin& format, CByteSpan bytes) {
    CMemorySource source(bytes);
    std::string text;
    return DescribeFile(format, source, &text) ? text : std::string();
}

// Returns nullptr for a sample the image does not hold; callers skip that case. The pointer is
// good as long as the vector is.
const tagCarveSample* SampleNamed(const std::vector<tagCarveSample>& samples, const std::string& name) {
    for (const tagCarveSample& s : samples)
        if (s.m_Name == name)
            return &s;
    return nullptr;
}

// The tests hold this list against the plug-ins from two sides: a format in it must have no
// preview text, and in the Windows build its library must announce bitmaps. A new picture format
// therefore has to be added here as well.
bool IsPicture(const std::string& format) {
    return format == "FILE_TYPE_JPG" || format == "FILE_TYPE_PNG" || format == "FILE_TYPE_GIF" ||
           format == "FILE_TYPE_BMP" || format == "FILE_TYPE_ICON";
}

// The unnamed namespace keeps this apart from the function of the same name in
// PluginLibraryTest.cpp when both are linked into one program.
CString LibraryPath(const tagFormatPlugin& format) {
#ifdef _WIN32
    const char* suffix = ".dll";
#else
    const char* suffix = ".so";
#endif
    return BuildPath("type") + PathSeparator() + CString::FromUtf8(std::string("file_") + format.m_Library + suffix);
}

} // namespace

TEST(PreviewText, SaysWhatTheSamplesHold) {
    DRAVOLIN_REQUIRE_CARVE_SAMPLES(image, samples);
    // What the first lines of a sample's text say; a sample whose tool is missing is left out.
    static const struct {
        const char* m_Sample;
        const char* m_Starts;
        const char* m_Holds;
    } kCases[] = {
        {"archive.zip", "ZIP archive: 2 entries\n", "text.txt\nnoise.bin"},
        {"streamed.zip", "ZIP archive: 2 entries\n", "text.txt\n... (1 more)"},
        {"zip64.zip", "ZIP archive: ", "noise.bin"},
        {"letter.docx", "Recovered\n", "\n"},
        {"notes.odt", "", "\n"},
        {"text.gz", "gzip archive", "text.txt"},
        {"archive.7z", "7-Zip archive, format 0.", ""},
        {"archive.cab", "Cabinet: 2 files, ", "text.txt\nnoise.bin"},
        {"tone.wav", "WAVE sound: 22050 Hz, 16-bit, mono", ""},
        {"odd.wav", "WAVE sound: 8000 Hz, 8-bit, mono", ""},
        {"picture.webp", "WebP picture", ""},
        {"book.xls", "Office document (compound file, version 3)", ""},
    };
    // Counts the samples really compared, so that an image holding none of them fails instead of
    // passing with nothing checked.
    size_t checked = 0;
    for (const auto& c : kCases) {
        const tagCarveSample* s = SampleNamed(samples, c.m_Sample);
        if (!s)
            continue;
        ++checked;
        const std::string text = TextOf(*FindFormatPlugin(s->m_Format.c_str()), Span(s->m_Bytes));
        // A text shorter than the expected start compares as different, so it needs no length
        // check first.
        EXPECT_EQ(text.compare(0, std::strlen(c.m_Starts), c.m_Starts), 0) << c.m_Sample << ": " << text;
        EXPECT_NE(text.find(c.m_Holds), std::string::npos) << c.m_Sample << ": " << text;
    }
    EXPECT_GT(checked, 0u);
    // Every sample of a format with a text gets one; the pictures have none (they are bitmaps).
    for (const tagCarveSample& s : samples) {
        const tagFormatPlugin& format = *FindFormatPlugin(s.m_Format.c_str());
        EXPECT_EQ(HasPreviewText(format), !IsPicture(s.m_Format)) << s.m_Name;
        // Checked both ways: a format that promises a text must give one for each of its samples,
        // and a format that does not must give none.
        EXPECT_EQ(!TextOf(format, Span(s.m_Bytes)).empty(), HasPreviewText(format)) << s.m_Name;
    }
}

TEST(PreviewText, CutAndDamagedSamplesNeverReadPastTheirBytes) {
    DRAVOLIN_REQUIRE_CARVE_SAMPLES(image, samples);
    for (const tagCarveSample& s : samples) {
        const tagFormatPlugin& format = *FindFormatPlugin(s.m_Format.c_str());
        // Where the signature starts within the sample. The cuts, the broken byte and the noise
        // below are all placed relative to it.
        const size_t signatureAt = s.m_Format == "FILE_TYPE_ISO" ? 0x8000 : 0;
        // Copies on the heap of exactly their length, so that the sanitizer sees any read past them.
        for (size_t length : {size_t{0}, size_t{1}, signatureAt + format.m_SignatureLength - 1, s.m_Bytes.size() / 2,
                              s.m_Bytes.size() - 1}) {
            // The cut taken just before the signature's end can be longer than a very small
            // sample, and there is nothing to copy then.
            if (length > s.m_Bytes.size())
                continue;
            const std::vector<uint8_t> cut(s.m_Bytes.begin(), s.m_Bytes.begin() + static_cast<std::ptrdiff_t>(length));
            const std::string text = TextOf(format, Span(cut));
            // Only a cut that loses part of the signature must give no text. With a signature of 4
            // bytes at the start, that means the lengths 0, 1 and 3. A longer cut may still be
            // described from what remains, so it is only required not to read past its end.
            if (length < signatureAt + format.m_SignatureLength) {
                EXPECT_TRUE(text.empty()) << s.m_Name << " cut at " << length;
            }
        }
        // A broken signature is not a file of the format.
        std::vector<uint8_t> broken = s.m_Bytes;
        // Inverting all the bits guarantees a different byte, whatever the signature holds there.
        broken[signatureAt] ^= 0xFF;
        EXPECT_TRUE(TextOf(format, Span(broken)).empty()) << s.m_Name;
        // Noise over the fields the texts read: no crash, whatever the text says.
        std::vector<uint8_t> noisy = s.m_Bytes;
        const std::vector<uint8_t> noise = RandomBytes(512, 17);
        // The noise begins right after the signature, which stays intact so that the code behind
        // the signature check gets to run. It stops at 512 bytes or at the end of the sample,
        // whichever comes first.
        for (size_t i = signatureAt + format.m_SignatureLength, j = 0; i < noisy.size() && j < noise.size(); ++i, ++j)
            noisy[i] = noise[j];
        (void)TextOf(format, Span(noisy));
    }
}

TEST(PreviewText, CopiesCutAtACharacterAndAlwaysTerminated) {
    static const struct {
        const char* m_Text;
        // The capacity counts the terminator, so "abcd" into 4 bytes leaves "abc". A character is
        // never split: the six bytes of Chinese text into a capacity of 6 leave room for five,
        // which would cut the second character, so only the first three are copied.
        int m_Capacity;
        const char* m_Copied;
        // 1 when some text was copied, even if it was cut short, and 0 when none was.
        int m_Result;
    } kCases[] = {
        {"abc", 4, "abc", 1},
        {"abcd", 4, "abc", 1},
        {"abc", 1, "", 0},
        {"", 8, "", 0},
        {"a\xC3\xA9", 3, "a", 1},           // no room for both bytes of the e with an accent
        {"a\xC3\xA9", 4, "a\xC3\xA9", 1},
        {"\xE4\xB8\xAD\xE6\x96\x87", 6, "\xE4\xB8\xAD", 1}, // two Chinese characters of three bytes each
    };
    for (const auto& c : kCases) {
        char buffer[16];
        // The fill marks the bytes that must not be touched and also hides no missing terminator,
        // since a buffer of zeros would look terminated by itself.
        std::memset(buffer, 'x', sizeof(buffer));
        EXPECT_EQ(CopyPreviewText(c.m_Text, buffer, c.m_Capacity), c.m_Result) << c.m_Text;
        EXPECT_STREQ(buffer, c.m_Copied) << c.m_Text;
        // This is the first byte past the capacity. Capacities in the table must stay below the
        // buffer's 16 bytes for this index to be valid.
        EXPECT_EQ(buffer[c.m_Capacity], 'x') << "wrote past the capacity for " << c.m_Text;
    }
    // With a capacity of 0 there is no room even for the terminator, so nothing may be written at
    // all.
    char untouched = 'x';
    EXPECT_EQ(CopyPreviewText("abc", &untouched, 0), 0);
    EXPECT_EQ(untouched, 'x');
}

#ifdef DRAVOLIN_HAVE_READER

// The same text has to come out of two routes: from a file's bytes in memory, and from a hit that
// is read through the reader at its current position.
TEST(PreviewText, LibrariesGiveTheSameTextForAFileAndForAHit) {
    DRAVOLIN_REQUIRE_CARVE_SAMPLES(image, samples);
    CDiskMappingPointer reader(FixturePath("carve.img"), 0, false, 0, 512, 0);
    ASSERT_EQ(reader.GetReadError(), 0u);
    for (size_t i = 0; i < g_FormatPluginCount; ++i) {
        const tagFormatPlugin& format = *g_FormatPlugins[i];
        CLibrary library;
        ASSERT_EQ(library.Load(LibraryPath(format)), 0u);
        const int* hasText = library.ResolveAs<const int*>(kExportHasThumbnail);
        const auto preview = library.ResolveAs<PFN_GetPreviewText>("GetPreviewText");
        const auto thumbnail = library.ResolveAs<PFN_GetThumbnailText>("GetThumbnailText");
        ASSERT_TRUE(hasText && preview && thumbnail) << format.m_Name;
        EXPECT_EQ(*hasText != 0, HasPreviewText(format)) << format.m_Name;
        for (const tagCarveSample& s : samples) {
            if (s.m_Format != format.m_Name)
                continue;
            // The result list's buffer of 302 bytes, given one less than its size as the program does.
            char fromFile[302];
            // 0x7F still fits a signed char, so the comparison with the int below holds whether
            // char is signed or not. A fill such as 0xCC would turn negative where it is signed.
            std::memset(fromFile, 0x7F, sizeof(fromFile));
            // The buffer goes in holding the extension. Where there is a text, it must replace
            // this, as the comparison with the hit's text further down shows.
            std::strcpy(fromFile, s.m_Extension.c_str());
            const int fileResult = preview(s.m_Bytes.data(), s.m_Bytes.size(), fromFile, 301);
            EXPECT_EQ(fileResult, *hasText) << s.m_Name;
            // A capacity of 301 covers the indexes 0 to 300, so the last byte has to keep its
            // fill.
            EXPECT_EQ(fromFile[301], 0x7F) << s.m_Name;
            // The text is read from the start of the sample, for an ISO image too, unlike the
            // analysis, which starts at its signature.
            ASSERT_EQ(reader.SetPos(s.m_Offset), 1);
            char fromHit[300];
            std::memset(fromHit, 0x7F, sizeof(fromHit));
            const int hitResult = thumbnail(&reader, s.m_Bytes.size(), fromHit, 300);
            EXPECT_EQ(hitResult, fileResult) << s.m_Name;
            if (fileResult) {
                EXPECT_LT(std::strlen(fromFile), 301u);
                // The hit's buffer is one byte smaller, so a long text is cut earlier: 400 plain
                // letters would leave 300 from the file and 299 from the hit. Only the part that
                // both hold is compared.
                EXPECT_EQ(std::string(fromHit), std::string(fromFile).substr(0, std::strlen(fromHit))) << s.m_Name;
                // An empty text would pass the comparison above, being the start of any string, so
                // it is ruled out here.
                EXPECT_GT(std::strlen(fromHit), 0u);
            }
        }
        // The size is not 0, so the plug-in has to notice the null pointer itself rather than find
        // that there is nothing to read.
        EXPECT_EQ(preview(nullptr, 10, nullptr, 0), 0);
        EXPECT_EQ(thumbnail(nullptr, 10, nullptr, 0), 0);
    }
}

#endif

#ifdef _WIN32

namespace {

struct tagBitmapPlugin {
    // Must stay loaded for as long as the two function pointers are used.
    CLibrary m_Library;
    PFN_GetPreviewBitmap m_Preview = nullptr;
    PFN_GetThumbnailBitmap m_Thumbnail = nullptr;
};

// Returns early on a failed check, so callers wrap it in ASSERT_NO_FATAL_FAILURE before they use
// the pointers.
void LoadBitmapPlugin(const tagFormatPlugin& format, tagBitmapPlugin* p) {
    ASSERT_EQ(p->m_Library.Load(LibraryPath(format)), 0u);
    const int* has = p->m_Library.ResolveAs<const int*>(kExportHasThumbnailBitmap);
    p->m_Preview = p->m_Library.ResolveAs<PFN_GetPreviewBitmap>("GetPreviewBitmap");
    p->m_Thumbnail = p->m_Library.ResolveAs<PFN_GetThumbnailBitmap>("GetThumbnailBitmap");
    ASSERT_TRUE(has && p->m_Preview && p->m_Thumbnail) << format.m_Name;
    ASSERT_EQ(*has != 0, IsPicture(format.m_Name)) << format.m_Name;
}

/// The bitmap's size as GDI reports it, and the colour of one pixel (0x00BBGGRR).
void Inspect(HBITMAP bitmap, int x, int y, int* width, int* height, COLORREF* pixel) {
    // If GetObjectW fails, the function returns with the outputs unwritten. The callers start
    // their sizes at 0, so their comparisons then fail as well.
    BITMAP info = {};
    ASSERT_NE(::GetObjectW(bitmap, sizeof(info), &info), 0);
    *width = info.bmWidth;
    *height = info.bmHeight;
    HDC dc = ::CreateCompatibleDC(nullptr);
    // GetPixel reads from a device context, so the bitmap has to be selected into one. The earlier
    // object goes back before the context is deleted: the caller still owns the bitmap, and GDI
    // does not delete one that is selected in a context.
    HGDIOBJ old = ::SelectObject(dc, bitmap);
    *pixel = ::GetPixel(dc, x, y);
    ::SelectObject(dc, old);
    ::DeleteDC(dc);
}

} // namespace

TEST(PreviewBitmap, PicturesAreFittedIntoTheBoxAskedFor) {
    DRAVOLIN_REQUIRE_CARVE_SAMPLES(image, samples);
    // The samples' own sizes (tests/fixtures/make-carve resizes within a box, keeping the proportions)
    // and the thumbnail each fits into 150 x 110, never enlarged.
    static const struct {
        const char* m_Sample;
        int m_Width, m_Height;
        // The smaller of the two ratios decides. For 640 x 480 these are 150/640 = 0.234 and
        // 110/480 = 0.229, so the height becomes 110 and the width 146.7, rounded to 147. A
        // picture of 135 x 101 already fits and keeps its size.
        int m_ThumbWidth, m_ThumbHeight;
    } kCases[] = {
        {"photo.jpg", 640, 480, 147, 110},     {"progressive.jpg", 640, 480, 147, 110},
        {"picture.png", 320, 240, 147, 110},   {"drawing.png", 200, 150, 147, 110},
        {"still.gif", 120, 90, 120, 90},       {"animated.gif", 96, 64, 96, 64},
        {"picture.bmp", 135, 101, 135, 101},   {"palette.bmp", 44, 33, 44, 33},
    };
    size_t checked = 0;
    for (const auto& c : kCases) {
        const tagCarveSample* s = SampleNamed(samples, c.m_Sample);
        if (!s)
            continue;
        ++checked;
        tagBitmapPlugin p;
        ASSERT_NO_FATAL_FAILURE(LoadBitmapPlugin(*FindFormatPlugin(s->m_Format.c_str()), &p));
        for (const bool natural : {false, true}) {
            HBITMAP bitmap = nullptr;
            // Both go in as the box and come back as the size of the bitmap. A box of 0 x 0 asks
            // for the picture's own size.
            int w = natural ? 0 : 150, h = natural ? 0 : 110;
            ASSERT_EQ(p.m_Preview(s->m_Bytes.data(), s->m_Bytes.size(), &bitmap, &w, &h), 1) << c.m_Sample;
            ASSERT_NE(bitmap, nullptr);
            EXPECT_EQ(w, natural ? c.m_Width : c.m_ThumbWidth) << c.m_Sample;
            EXPECT_EQ(h, natural ? c.m_Height : c.m_ThumbHeight) << c.m_Sample;
            int gw = 0, gh = 0;
            COLORREF pixel = 0;
            // The size the plug-in reports is held against the one GDI knows, since a caller lays
            // out the bitmap by the reported one.
            Inspect(bitmap, 0, 0, &gw, &gh, &pixel);
            EXPECT_EQ(gw, w);
            EXPECT_EQ(gh, h);
            ::DeleteObject(bitmap);
        }
    }
    EXPECT_GT(checked, 0u);
}

TEST(PreviewBitmap, ThumbnailShowsThePicturesColours) {
    DRAVOLIN_REQUIRE_CARVE_SAMPLES(image, samples);
    // drawing.png: a blue disc in the middle of a white picture.
    const tagCarveSample* s = SampleNamed(samples, "drawing.png");
    if (!s)
        GTEST_SKIP() << "no drawing.png sample";
    tagBitmapPlugin p;
    ASSERT_NO_FATAL_FAILURE(LoadBitmapPlugin(g_PngFormat, &p));
    HBITMAP bitmap = nullptr;
    int w = 150, h = 110;
    ASSERT_EQ(p.m_Preview(s->m_Bytes.data(), s->m_Bytes.size(), &bitmap, &w, &h), 1);
    int gw = 0, gh = 0;
    COLORREF middle = 0, corner = 0;
    // The returned size gives the middle, because the thumbnail is narrower than the box: for this
    // picture 147 / 2 = 73 and 110 / 2 = 55.
    Inspect(bitmap, w / 2, h / 2, &gw, &gh, &middle);
    Inspect(bitmap, 1, 1, &gw, &gh, &corner);
    ::DeleteObject(bitmap);
    // High blue with low red also proves the order of the channels: if they were swapped, the disc
    // would come out red. The limits leave some room for what scaling does to the colours.
    EXPECT_GT(GetBValue(middle), 200) << std::hex << middle;
    EXPECT_LT(GetRValue(middle), 60) << std::hex << middle;
    // White needs red and green to be high as well, which tells the background from the blue of
    // the disc.
    EXPECT_GT(GetRValue(corner), 240) << std::hex << corner;
    EXPECT_GT(GetGValue(corner), 240) << std::hex << corner;
}

TEST(PreviewBitmap, CutOrDamagedPicturesGiveNoBitmap) {
    DRAVOLIN_REQUIRE_CARVE_SAMPLES(image, samples);
    for (const tagCarveSample& s : samples) {
        if (!IsPicture(s.m_Format))
            continue;
        tagBitmapPlugin p;
        ASSERT_NO_FATAL_FAILURE(LoadBitmapPlugin(*FindFormatPlugin(s.m_Format.c_str()), &p));
        std::vector<std::vector<uint8_t>> refused;
        // For a sample of 1000 bytes the cuts are 1, 16, 500 and 999 bytes long, so a picture that
        // lacks only its last byte must be refused too.
        for (size_t length : {size_t{1}, size_t{16}, s.m_Bytes.size() / 2, s.m_Bytes.size() - 1})
            refused.emplace_back(s.m_Bytes.begin(), s.m_Bytes.begin() + static_cast<std::ptrdiff_t>(length));
        refused.push_back(s.m_Bytes);
        // The fifth copy has its full length but a wrong first byte, so it must fail on its
        // content alone.
        refused.back()[0] ^= 0xFF;
        for (const std::vector<uint8_t>& bytes : refused) {
            HBITMAP bitmap = nullptr;
            int w = 150, h = 110;
            // A refusal has to leave the outputs as they were: the handle stays null and the box
            // keeps its 150 x 110, as the next checks require.
            EXPECT_EQ(p.m_Preview(bytes.data(), bytes.size(), &bitmap, &w, &h), 0) << s.m_Name << " " << bytes.size();
            EXPECT_EQ(bitmap, nullptr);
            EXPECT_EQ(w, 150);
            EXPECT_EQ(h, 110);
        }
        // Noise in the picture's body: the decoder copes or refuses; it never crashes.
        std::vector<uint8_t> noisy = s.m_Bytes;
        // The middle third is overwritten: in 3000 bytes, those from 1000 to 1999. The signature
        // and the end stay as they were, so the decoder gets well into the picture before it meets
        // the damage.
        const std::vector<uint8_t> noise = RandomBytes(noisy.size() / 3, 5);
        for (size_t i = 0; i < noise.size(); ++i)
            noisy[noisy.size() / 3 + i] = noise[i];
        HBITMAP bitmap = nullptr;
        int w = 150, h = 110;
        // Both outcomes are allowed, but a bitmap that was made belongs to the caller and has to
        // be deleted.
        if (p.m_Preview(noisy.data(), noisy.size(), &bitmap, &w, &h))
            ::DeleteObject(bitmap);
        EXPECT_EQ(p.m_Preview(nullptr, 100, &bitmap, &w, &h), 0);
    }
}

TEST(PreviewBitmap, HitsAreReadThroughTheReaderAndCapped) {
    DRAVOLIN_REQUIRE_CARVE_SAMPLES(image, samples);
    CDiskMappingPointer reader(FixturePath("carve.img"), 0, false, 0, 512, 0);
    ASSERT_EQ(reader.GetReadError(), 0u);
    size_t checked = 0;
    for (const tagCarveSample& s : samples) {
        if (!IsPicture(s.m_Format))
            continue;
        tagBitmapPlugin p;
        ASSERT_NO_FATAL_FAILURE(LoadBitmapPlugin(*FindFormatPlugin(s.m_Format.c_str()), &p));
        HBITMAP fromFile = nullptr;
        // The size that the in-memory route gives is what the hit's thumbnail is measured against
        // below.
        int fw = 150, fh = 110;
        ASSERT_EQ(p.m_Preview(s.m_Bytes.data(), s.m_Bytes.size(), &fromFile, &fw, &fh), 1) << s.m_Name;
        ::DeleteObject(fromFile);
        // A thumbnail is read from wherever the reader stands, so the position is set again before
        // each call.
        ASSERT_EQ(reader.SetPos(s.m_Offset), 1);
        HBITMAP fromHit = nullptr;
        int hw = 150, hh = 110;
        ASSERT_EQ(p.m_Thumbnail(&reader, s.m_Bytes.size(), &fromHit, &hw, &hh), 1) << s.m_Name;
        ::DeleteObject(fromHit);
        EXPECT_EQ(hw, fw) << s.m_Name;
        EXPECT_EQ(hh, fh) << s.m_Name;
        // A hit cut short of its picture, and one larger than a thumbnail is ever read for.
        ASSERT_EQ(reader.SetPos(s.m_Offset), 1);
        HBITMAP none = nullptr;
        // The image still holds the rest of the picture behind the given size, so the 0 shows that
        // the plug-in stops at that size and does not read on.
        EXPECT_EQ(p.m_Thumbnail(&reader, s.m_Bytes.size() / 2, &none, &hw, &hh), 0) << s.m_Name;
        ASSERT_EQ(reader.SetPos(s.m_Offset), 1);
        // 0x1E00000 is 31457280 bytes, or 30 MiB. One byte more must be refused on the size alone,
        // as the picture at this position is whole.
        EXPECT_EQ(p.m_Thumbnail(&reader, uint64_t{0x1E00000} + 1, &none, &hw, &hh), 0) << s.m_Name;
        EXPECT_EQ(none, nullptr);
        ++checked;
    }
    EXPECT_GT(checked, 0u);
}

#endif
