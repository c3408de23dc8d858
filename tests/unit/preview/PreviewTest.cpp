// The preview's data source on a real volume and a hit source, the loader's choice, the hex view, the
// title, the text decoding and the image view's arithmetic.
#include "engine/RecoverMode.h"
#include "preview/ImageFit.h"
#include "preview/MediaRules.h"
#include "preview/PreviewDataSource.h"
#include "preview/PreviewLoader.h"
#include "support/TestSupport.h"
#include "unit/engine/EngineImageSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>

namespace {

// Tests the preview from the bytes it reads to what it shows. A data source is given a file item
// or a raw hit and hands back an extension, a kind and bytes; the loader's functions turn facts,
// bytes and names into a page, a hex view, a title or text; the image and media functions do the
// arithmetic of the view and the player. Most tests loop over a table of inputs and expected
// results and stream the input into the message, so that a failing row can be told. The data
// source must get its item or hit before it is asked for anything, and one test writes a temporary
// image while another scans a fixture volume and compares hashes.
CFileItem ItemNamed(const char16_t* name, const char16_t* folder = u"E:\\") {
    return CFileItem(name, folder, CString(), 0, 0);
}

// Comparing as UTF-8 lets the expected values be plain narrow literals and keeps a failure message
// readable.
std::string Utf8(const CString& s) {
    return s.ToUtf8();
}

} // namespace

// The extension runs from the last dot and includes it: "a.b.ico" gives ".ico", "trailing." a lone
// dot and "README" nothing. Its case is kept for the caller, yet the image and text checks ignore
// it, so ".JPEG" is an image and ".M" a text. Being source code is not enough for a text: ".H"
// counts, ".hpp" and ".js" do not.
TEST(PreviewDataSource, TellsImagesAndTextsByTheExtensionWithItsCaseKept) {
    struct tagCase {
        const char16_t* name;
        const char16_t* extension;
        bool image;
        bool text;
    };
    const tagCase cases[] = {
        {u"report.PDF", u".PDF", false, false}, {u"photo.JPEG", u".JPEG", true, false},
        {u"README", u"", false, false},          {u"notes.M", u".M", false, true},
        {u"defs.H", u".H", false, true},         {u"defs.hpp", u".hpp", false, false},
        {u"app.js", u".js", false, false},       {u"a.b.ico", u".ico", true, false},
        {u"setup.bat", u".bat", false, true},    {u"trailing.", u".", false, false},
    };
    for (const tagCase& c : cases) {
        const CFileItem item = ItemNamed(c.name);
        CPreviewDataSource source;
        // No volume and no partition are given, since the extension and both checks need only the
        // item's name.
        source.SetSource(nullptr, nullptr, &item, kRecoverModeDeleted);
        EXPECT_EQ(Utf8(source.GetExtension()), Utf8(c.extension)) << Utf8(c.name);
        EXPECT_EQ(source.IsImage(), c.image) << Utf8(c.name);
        EXPECT_EQ(source.IsText(), c.text) << Utf8(c.name);
    }
}

TEST(PreviewDataSource, KeepsItsFirstExtensionAndFindsNoKindForAnUnknownFileSystem) {
    const CFileItem text = ItemNamed(u"a.txt"), picture = ItemNamed(u"b.png");
    CPreviewDataSource source;
    tagScanVolume raw{u"E:\\", u"RAW"};
    source.SetSource(&raw, nullptr, &text, kRecoverModeDeleted);
    EXPECT_EQ(Utf8(source.GetExtension()), ".txt");
    // The second item is a .png, but the extension stays ".txt": the first SetSource fixes it. A
    // file with another extension therefore needs a fresh data source.
    source.SetSource(&raw, nullptr, &picture, kRecoverModeDeleted);
    EXPECT_EQ(Utf8(source.GetExtension()), ".txt");
    std::vector<uint8_t> bytes;
    // A kind of 0 means that the file system was not recognised, and without a kind there is
    // nothing to open: OpenStream returns false and adds no bytes.
    EXPECT_EQ(source.FindFileSystemKind(), 0);
    EXPECT_FALSE(source.OpenStream(0, 0, &bytes));
    EXPECT_TRUE(bytes.empty());
}

TEST(PreviewDataSource, TakesALostPartitionsKindFromThePartitionAndLooksAVolumeUpOnce) {
    const CFileItem item = ItemNamed(u"a.txt", u"F:\\Docs\\");
    tagPreviewPartition partition;
    partition.m_Kind = 11;
    CPreviewDataSource lost;
    tagScanVolume ntfs{u"E:\\", u"NTFS"};
    // The volume says NTFS, but in the lost-partition mode the partition's own kind, 11, wins over
    // the volume's name.
    lost.SetSource(&ntfs, &partition, &item, kRecoverModeLostPartition);
    EXPECT_EQ(lost.FindFileSystemKind(), 11);

    int lookups = 0;
    CPreviewDataSource found;
    // With no volume given, the source asks this callback for the drive letter of the item's
    // folder, here F from "F:\Docs\". The answer is kept, so the second FindFileSystemKind below
    // returns the same kind while the counter stays at 1.
    found.SetSource(nullptr, nullptr, &item, kRecoverModeDeleted, [&](char16_t letter, tagScanVolume* out) {
        ++lookups;
        if (letter != u'F')
            return false;
        *out = tagScanVolume{u"F:\\", u"exFAT"};
        return true;
    });
    // A recognised kind can be negative, so it has to be told from "not found" by comparing with
    // 0, not by its sign.
    EXPECT_EQ(found.FindFileSystemKind(), -7);
    EXPECT_EQ(found.FindFileSystemKind(), -7);
    EXPECT_EQ(lookups, 1);
}

TEST(PreviewDataSource, ReadsAHitAsAWindowOfWholeSectorsFromItsStart) {
    // The window is the whole sectors in the size plus one more: 100 gives (0 + 1) * 512 = 512,
    // and 1024, already two full sectors, gives (2 + 1) * 512 = 1536.
    EXPECT_EQ(PreviewHitWindowBytes(100), 512u);
    EXPECT_EQ(PreviewHitWindowBytes(1024), 1536u);
    EXPECT_EQ(PreviewHitWindowBytes(100ll << 20), kPreviewHitWindowCap);
    // The largest size must still come out as the cap; adding a sector to it before limiting it
    // would overflow.
    EXPECT_EQ(PreviewHitWindowBytes(INT64_MAX), kPreviewHitWindowCap);

    CTempFolder temp;
    std::vector<uint8_t> image(8192);
    // Neighbouring bytes differ, so a read that starts a few bytes off fails the comparison.
    for (size_t i = 0; i < image.size(); ++i)
        image[i] = static_cast<uint8_t>(i * 7 + 3);
    const CString path = temp.Join(u"hits.img");
    ASSERT_TRUE(WriteBytes(path, image));
    CRawFile file;
    ASSERT_EQ(file.Open(path), 0u);

    tagPreviewHit hit;
    hit.m_Source = &file;
    // The offset counts from the window's base, so the hit starts at 4096 + 1024 = 5120 in the
    // image, which is where the comparison below begins.
    hit.m_Hit.m_WindowBase = 4096;
    hit.m_Hit.m_Offset = 1024;
    hit.m_Hit.m_Size = 1000;
    std::strcpy(hit.m_Hit.m_Extension, "jpg");
    CPreviewDataSource source;
    // The source keeps the pointer and reads the hit again on each OpenStream: the changes made to
    // the hit further down take effect without another SetHit. The hit and its open file must
    // therefore outlive the reads. The dot is added here, as the hit stores a bare "jpg".
    source.SetHit(&hit, kRecoverModeDeepScan, true);
    EXPECT_EQ(Utf8(source.GetExtension()), ".jpg");
    EXPECT_TRUE(source.IsImage());
    std::vector<uint8_t> bytes;
    // The 16 asked for does not shorten a hit's read. The window decides: a size of 1000 holds one
    // full sector, plus one, which is 1024 bytes.
    ASSERT_TRUE(source.OpenStream(16, kPreviewImageCap, &bytes));
    ASSERT_EQ(bytes.size(), 1024u);
    EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), image.begin() + 5120));

    // A hit near the end of its source keeps the window's size; what lies past the end is zero.
    hit.m_Hit.m_Offset = 3584;
    // The hit now starts at 4096 + 3584 = 7680, so only 8192 - 7680 = 512 of the 1024 bytes exist
    // in the image.
    ASSERT_TRUE(source.OpenStream(0, 0, &bytes));
    ASSERT_EQ(bytes.size(), 1024u);
    EXPECT_TRUE(std::equal(bytes.begin(), bytes.begin() + 512, image.begin() + 7680));
    EXPECT_EQ(bytes[512], 0);

    // The media window's hit gives no extension; a hit past the source or with a hostile offset none.
    CPreviewDataSource media;
    media.SetHit(&hit, kRecoverModeDeepScan, false);
    EXPECT_EQ(Utf8(media.GetExtension()), "");
    hit.m_Hit.m_Offset = 1 << 20;
    EXPECT_FALSE(source.OpenStream(0, 0, &bytes));
    // Adding the base of 4096 to this offset would overflow a signed 64-bit sum; the call has to
    // fail rather than wrap round to some other position.
    hit.m_Hit.m_Offset = INT64_MAX;
    EXPECT_FALSE(source.OpenStream(0, 0, &bytes));
}

TEST(PreviewDataSource, ReadsADeletedFileOfARealVolumeThroughItsRecovererWithinTheCap) {
    DRAVOLIN_REQUIRE_FIXTURE(image, "ntfs.img");
    std::vector<tagManifestEntry> manifest;
    ASSERT_TRUE(ReadManifest(image, &manifest));
    std::map<std::string, std::string> deleted;
    // Files of 4096 bytes or less are left out, so that the 4096-byte cap used below really cuts
    // each file it is tried on.
    for (const tagManifestEntry& e : manifest)
        if (e.deleted && e.size > 4096)
            deleted[e.path] = e.sha256;
    ASSERT_FALSE(deleted.empty());
    CMappedDrive drive(image, u"NTFS");
    const tagScanOutcome outcome = RunDeletedScan(drive.Volume(), CString(), true);
    ASSERT_TRUE(outcome.finished);
    int checked = 0;
    for (const auto& item : outcome.files) {
        // Scan results are matched to the manifest by path. Files that the manifest does not list,
        // and those rated below 100 percent, are passed over, as their content cannot be held to a
        // hash.
        const auto it = deleted.find(ManifestPathOf(*item));
        if (it == deleted.end() || item->GetPercent() < 100)
            continue;
        CPreviewDataSource source;
        source.SetSource(&drive.Volume(), nullptr, item.get(), kRecoverModeDeleted);
        std::vector<uint8_t> whole, head, capped;
        // Zero for both limits reads the whole file, which the hash comparison needs.
        ASSERT_TRUE(source.OpenStream(0, 0, &whole));
        EXPECT_EQ(Sha256Hex(whole), it->second) << it->first;
        ASSERT_TRUE(source.OpenStream(static_cast<int32_t>(kPreviewHexBytes), kPreviewHexBytes, &head));
        EXPECT_EQ(head.size(), kPreviewHexBytes);
        // A cap alone is enough to shorten the read, even when the first limit is 0, and the bytes
        // kept are the file's first ones.
        ASSERT_TRUE(source.OpenStream(0, 4096, &capped));
        ASSERT_EQ(capped.size(), 4096u);
        EXPECT_TRUE(std::equal(capped.begin(), capped.end(), whole.begin()));
        ++checked;
    }
    // Without this the test would pass when the loop skipped every file.
    EXPECT_GT(checked, 0);
}

TEST(PreviewLoader, ChoosesThePageAndTheBytesFirstMatchFirst) {
    struct tagCase {
        tagPreviewFacts facts;
        EPreviewPage page;
        EPreviewKind kind;
        int32_t maxBytes;
    };
    // The first fact that holds decides: image, then text, then plugin, then handler. The handler
    // also needs the fifth fact, as the last row shows: with the fourth alone the page is "not
    // supported". The plugin row with the fourth fact off shows that a plugin does not depend on
    // it.
    const tagCase cases[] = {
        {{true, false, true, true, true}, EPreviewPage::kPreview, EPreviewKind::kImage, 0},
        {{false, true, true, true, true}, EPreviewPage::kPreview, EPreviewKind::kText, 0},
        {{false, false, true, true, true}, EPreviewPage::kPreview, EPreviewKind::kPlugin, 0x1E00000},
        {{false, false, true, false, true}, EPreviewPage::kPreview, EPreviewKind::kPlugin, 0x1E00000},
        {{false, false, false, true, true}, EPreviewPage::kPreview, EPreviewKind::kHandler, 0x1E00000},
        {{false, false, false, false, true}, EPreviewPage::kNotSupported, EPreviewKind::kNone, 1920},
        {{false, false, false, true, false}, EPreviewPage::kNotSupported, EPreviewKind::kNone, 1920},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const tagPreviewChoice choice = ChoosePreview(cases[i].facts);
        EXPECT_EQ(choice.m_Page, cases[i].page) << i;
        EXPECT_EQ(choice.m_Kind, cases[i].kind) << i;
        EXPECT_EQ(choice.m_MaxBytes, cases[i].maxBytes) << i;
        // Images and texts have a byte limit of 0, which does not bound a read, so the cap is what
        // keeps it bounded and must not be 0.
        EXPECT_GT(choice.m_Cap, 0u) << i;
    }
    // The facts left out of the braces take their default values, so only the image fact is set
    // here, and only the text fact on the next line.
    EXPECT_EQ(ChoosePreview({true}).m_Cap, kPreviewImageCap);
    EXPECT_EQ(ChoosePreview({false, true}).m_Cap, kPreviewTextCap);
    EXPECT_EQ(PageAfterFailedPaint(true), EPreviewPage::kBinary);
    EXPECT_EQ(PageAfterFailedPaint(false), EPreviewPage::kBroken);
}

TEST(PreviewLoader, BuildsTheHexViewSixteenBytesARowWithMarkupAndControlBytesAsDots) {
    std::vector<uint8_t> bytes(1920);
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<uint8_t>(i);
    auto count = [](const CString& text, std::u16string_view what) {
        size_t n = 0;
        for (size_t at = text.Str().find(what); at != std::u16string::npos; at = text.Str().find(what, at + 1))
            ++n;
        return n;
    };
    // The break stands between rows and not after the last one: 16 bytes fill one row and need
    // none, the 17th starts a second row, and 1920 bytes make 120 rows with 119 breaks.
    EXPECT_EQ(count(BuildHexView(bytes.data(), 16).m_Hex, u"{n}"), 0u);
    EXPECT_EQ(count(BuildHexView(bytes.data(), 17).m_Hex, u"{n}"), 1u);
    const tagHexView all = BuildHexView(bytes.data(), 1920);
    EXPECT_EQ(count(all.m_Hex, u"{n}"), 119u);
    EXPECT_EQ(count(all.m_Chars, u"{n}"), 119u);

    // The sample mixes a letter, bytes above ASCII, both braces and control bytes. The hex column
    // shows the true value of each, braces as 7B and 7D. The character column turns all but "A"
    // and "z" into dots, because a brace left there would be read as markup.
    const uint8_t sample[] = {0x41, 0x80, 0xFF, '{', '}', 0x0A, 0x00, 'z'};
    const tagHexView view = BuildHexView(sample, sizeof sample);
    EXPECT_EQ(Utf8(view.m_Hex), "{f 5}41{x 4}80{x 4}FF{x 4}7B{x 4}7D{x 4}0A{x 4}00{x 4}7A{x 4}{/f}");
    EXPECT_EQ(Utf8(view.m_Chars), "{f 5}A......z{/f}");
    // No bytes still give a matched pair of font tags, so the markup stays balanced.
    EXPECT_EQ(Utf8(BuildHexView(sample, 0).m_Hex), "{f 5}{/f}");
}

TEST(PreviewLoader, CutsTheTitleNameAfterThirtyCharactersAndKeepsAFormatThatDoesNotFit) {
    const CString thirty(u'a', 30), thirtyOne(u'b', 31);
    EXPECT_EQ(Utf8(PreviewTitleName(thirty)), std::string(30, 'a'));
    // The dots come on top of the thirty characters kept, so a name of 31 characters turns into a
    // title of 33.
    EXPECT_EQ(Utf8(PreviewTitleName(thirtyOne)), std::string(30, 'b') + "...");
    EXPECT_EQ(Utf8(PreviewTitle(u"%s (%s)", u"a.jpg", 2048)), "a.jpg (2.00KB)");
    // The size goes in as text ("2.00KB"), which "%d" cannot take, so the format comes back
    // unfilled.
    EXPECT_EQ(Utf8(PreviewTitle(u"%s %d", u"a.jpg", 2048)), "%s %d");

    // A hit names the title only in the deep-scan mode; a found file otherwise.
    const CFileItem file(u"b.png", u"C:\\p\\", u"2015-06-20  10:30", 2048, 0);
    tagDeepScanHit hit{};
    // The name has 15 characters; the sixteenth byte copied is its terminating zero.
    std::memcpy(hit.m_Name, "File0000001.jpg", 16);
    hit.m_Size = 4096;
    EXPECT_EQ(Utf8(PreviewTitleOfItem(u"%s (%s)", kRecoverModeDeepScan, &hit, &file)), "File0000001.jpg (4.00KB)");
    EXPECT_EQ(Utf8(PreviewTitleOfItem(u"%s (%s)", 1, &hit, &file)), "b.png (2.00KB)");
    // The deep-scan mode without a hit falls back to the file, so a null hit is allowed here.
    EXPECT_EQ(Utf8(PreviewTitleOfItem(u"%s (%s)", kRecoverModeDeepScan, nullptr, &file)), "b.png (2.00KB)");
}

TEST(PreviewLoader, DecodesUtf8DroppingAMarkAndACutCharacterAndFallsBackToTheCodePage) {
    // A three-byte mark, "h", a two-byte character, "llo ", and a three-byte character at the end:
    // 13 bytes in all.
    const std::string text = "\xEF\xBB\xBFh\xC3\xA9llo \xE4\xB8\xAD";
    const auto* b = reinterpret_cast<const uint8_t*>(text.data());
    EXPECT_EQ(Utf8(DecodePreviewText(b, text.size(), 936)), "h\xC3\xA9llo \xE4\xB8\xAD");
    // One byte less leaves two of the last character's three. Only that remnant is dropped; the
    // rest still counts as UTF-8 and does not go to code page 936.
    EXPECT_EQ(Utf8(DecodePreviewText(b, text.size() - 1, 936)), "h\xC3\xA9llo ");
    EXPECT_EQ(Utf8(DecodePreviewText(b, 0, 936)), "");
    // Bytes that are not UTF-8 go to the code page: plain ASCII survives on every system.
    const uint8_t latin[] = {'a', 0xE9, 'b'};
    // 0xE9 opens a three-byte UTF-8 sequence that "b" cannot continue, so this is a broken
    // character in the middle and not a cut at the end, and the whole text goes to the code page.
    const CString fallback = DecodePreviewText(latin, sizeof latin, 1252);
    EXPECT_EQ(fallback.GetAt(0), u'a');
    EXPECT_EQ(fallback.GetAt(fallback.GetLength() - 1), u'b');
}

// The text view says plainly when a file is empty or when only its start is shown.
TEST(PreviewLoader, NotesAnEmptyFileAndAFileLargerThanWhatWasRead) {
    struct tagNoteCase {
        uint64_t fileSize, shown;
        const char* expected;
    };
    // The note appears only when the file is larger than what was read; equal sizes give none. It
    // names the amount shown and not the file's size: 65536 / 1024 = 64.00KB.
    const tagNoteCase cases[] = {
        {0, 0, "empty"},
        {10, 10, ""},
        {65536, 65536, ""},
        {200000, 65536, "only 64.00KB"},
        // A hit's window may hold more than the file: nothing is cut.
        {10, 512, ""},
    };
    for (const tagNoteCase& c : cases) {
        const CString note = PreviewTextNote(c.fileSize, c.shown, u"empty", u"only %s");
        EXPECT_EQ(Utf8(note), c.expected) << c.fileSize << " " << c.shown;
    }
    // A format that does not fit its argument shows as it stands.
    EXPECT_EQ(Utf8(PreviewTextNote(200000, 65536, u"", u"only %d")), "only %d");
}

TEST(PreviewLoader, GivesEveryLineBreakAsCrLf) {
    // A lone LF, a lone CR and a CR LF pair each count as one break. A pair already in place is
    // not doubled, and two LFs in a row stay two breaks, so empty lines survive.
    const std::pair<const char16_t*, const char*> cases[] = {
        {u"a\nb", "a\r\nb"}, {u"a\r\nb", "a\r\nb"}, {u"a\rb\n", "a\r\nb\r\n"}, {u"\n\n", "\r\n\r\n"},
        {u"", ""},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(Utf8(WithCrLfBreaks(in)), out);
}

TEST(ImageFit, PlacesPicturesAsTheViewHasAlwaysDrawnThem) {
    struct tagCase {
        int w, h, W, H;
        tagImagePlacement fit;
    };
    // The longer side is scaled to the view and the rest is centred. 1000 x 500 in 400 x 300 has a
    // ratio of 2, so it becomes 400 x 200 at y = (300 - 200) / 2 = 50. A smaller picture is
    // centred but not enlarged, and an empty view gives an empty placement without a division by
    // zero.
    const tagCase cases[] = {
        {800, 600, 400, 300, {0, 0, 400, 299}}, // 400 / (float)(800/600) is just below 300
        {1000, 500, 400, 300, {0, 50, 400, 200}},
        {500, 1000, 400, 300, {125, 0, 150, 300}},
        {200, 100, 400, 300, {100, 100, 200, 100}},
        {400, 300, 400, 300, {0, 0, 400, 300}},
        {10, 1, 0, 0, {0, 0, 0, 0}},
    };
    for (const tagCase& c : cases) {
        const tagImagePlacement p = FitImage(c.w, c.h, 0, 0, c.W, c.H);
        EXPECT_EQ(p.m_X, c.fit.m_X) << c.w << "x" << c.h;
        EXPECT_EQ(p.m_Y, c.fit.m_Y) << c.w << "x" << c.h;
        EXPECT_EQ(p.m_Width, c.fit.m_Width) << c.w << "x" << c.h;
        EXPECT_EQ(p.m_Height, c.fit.m_Height) << c.w << "x" << c.h;
    }
    // The view's own origin is added to the centred position: 100 + 10 and 100 + 20.
    const tagImagePlacement offset = FitImage(200, 100, 10, 20, 400, 300);
    EXPECT_EQ(offset.m_X, 110);
    EXPECT_EQ(offset.m_Y, 120);

    // At actual size each axis is centred on its own: y = (300 - 100) / 2 = 100. An axis longer
    // than the view starts at 0 instead of at a negative position, so the picture's top left
    // corner stays in sight.
    EXPECT_EQ(PlaceActualSize(800, 100, 400, 300).m_Y, 100);
    EXPECT_EQ(PlaceActualSize(800, 100, 400, 300).m_X, 0);
    EXPECT_EQ(PlaceActualSize(100, 800, 400, 300).m_X, 150);
    EXPECT_EQ(PlaceActualSize(800, 800, 400, 300).m_X, 0);
    EXPECT_EQ(PlaceActualSize(800, 800, 400, 300).m_Y, 0);
    // Mode 0 always fits. Mode 1 paints a picture larger than the view at its actual size, but one
    // that lies within the view goes through the fitted path, which does not enlarge it.
    EXPECT_TRUE(PaintsFitted(0, 800, 800, 400, 300));
    EXPECT_FALSE(PaintsFitted(1, 800, 800, 400, 300));
    EXPECT_TRUE(PaintsFitted(1, 200, 100, 400, 300));
}

// The extension is passed without its dot, as MediaExtensionWithoutDots leaves it. One that is not
// in the table, such as "ogg", gives kUnknown, and so does an empty one.
TEST(MediaRules, PicksTheSubtypeByExtensionWithoutCase) {
    EXPECT_EQ(MediaSubtypeForExtension(u"MP3"), EMediaSubtype::kMpeg1Audio);
    EXPECT_EQ(MediaSubtypeForExtension(u"wav"), EMediaSubtype::kWave);
    EXPECT_EQ(MediaSubtypeForExtension(u"Mkv"), EMediaSubtype::kSplitterContainer);
    EXPECT_EQ(MediaSubtypeForExtension(u"flac"), EMediaSubtype::kSplitterAudio);
    EXPECT_EQ(MediaSubtypeForExtension(u"ogg"), EMediaSubtype::kUnknown);
    EXPECT_EQ(MediaSubtypeForExtension(u""), EMediaSubtype::kUnknown);
}

TEST(MediaRules, ScalesTheVolumeThroughItsRowsAndClampsTheIndex) {
    // Indexes below 0 take the first row's value and those from 98 up give 0, which is full
    // volume. The steps between are uneven, so the values cannot be worked out from the index by a
    // straight line.
    const std::pair<int, int32_t> rows[] = {{-10000, -10000}, {0, -10000}, {10, -3614}, {50, -1408}, {60, -1003},
                                            {90, -187},       {98, 0},     {99, 0},     {150, 0}};
    for (const auto& [index, attenuation] : rows)
        EXPECT_EQ(MediaVolumeForIndex(index), attenuation) << index;
    // Raising the index may never make the sound quieter; a row out of place in the table would
    // show here.
    for (int i = 1; i < 99; ++i)
        EXPECT_GE(MediaVolumeForIndex(i), MediaVolumeForIndex(i - 1)) << i;
}

TEST(MediaRules, SeeksStepsAndShowsProgressWithinTheDuration) {
    const int64_t minute = 60 * kMediaUnitsPerSecond;
    // Seek positions run from 0 to 1000: 500 of 1000 in a minute is 30 seconds, and 1001 is held
    // at the end.
    EXPECT_EQ(MediaSeekPosition(500, minute), 30 * kMediaUnitsPerSecond);
    EXPECT_EQ(MediaSeekPosition(1001, minute), minute);
    EXPECT_EQ(MediaSeekPosition(1, 0), 0);
    // A step is 5 seconds either way and is clamped to the file: 57 + 5 stops at 60, and 2 - 5
    // stops at 0.
    EXPECT_EQ(MediaStepPosition(57 * kMediaUnitsPerSecond, minute, true), minute);
    EXPECT_EQ(MediaStepPosition(2 * kMediaUnitsPerSecond, minute, false), 0);
    EXPECT_EQ(MediaStepPosition(10 * kMediaUnitsPerSecond, minute, true), 15 * kMediaUnitsPerSecond);
    // 45.5 of 60 seconds is 758.33 thousandths, cut to 758. A duration of 0 gives 0 on the next
    // line, where the division could not be made.
    EXPECT_EQ(MediaProgress(455 * kMediaUnitsPerSecond / 10, minute), 758);
    EXPECT_EQ(MediaProgress(5, 0), 0);
    EXPECT_EQ(MediaTimeText(3725).ToUtf8(), "01:02:05");
    EXPECT_EQ(MediaTimeText(-3).ToUtf8(), "00:00:00");
}

TEST(MediaRules, ShowsThePlayerWindowsPagesLabelAndDecoderPath) {
    EXPECT_EQ(MediaPageOfKind(kMediaKindAudio), EMediaPage::kMusic);
    EXPECT_EQ(MediaPageOfKind(kMediaKindVideo), EMediaPage::kVideo);
    // Whole seconds of each, the position first; a day and more stays in hours.
    EXPECT_EQ(MediaTimeLabel(455 * kMediaUnitsPerSecond / 10, 60 * kMediaUnitsPerSecond).ToUtf8(),
              "00:00:45 / 00:01:00");
    EXPECT_EQ(MediaTimeLabel(0, 0).ToUtf8(), "00:00:00 / 00:00:00");
    // The position is cut to whole seconds, not rounded, so one unit short of a second still shows
    // 0. The duration of 90000 seconds is 90000 / 3600 = 25 hours.
    EXPECT_EQ(MediaTimeLabel(kMediaUnitsPerSecond - 1, 90000 * kMediaUnitsPerSecond).ToUtf8(),
              "00:00:00 / 25:00:00");
    // Dots are removed wherever they stand, not just in front: "..a.b" becomes "ab".
    const std::pair<const char16_t*, const char*> extensions[] = {
        {u".mp4", "mp4"}, {u"mp3", "mp3"}, {u"..a.b", "ab"}, {u".", ""}, {u"", ""}};
    for (const auto& [given, bare] : extensions)
        EXPECT_EQ(MediaExtensionWithoutDots(given).ToUtf8(), bare) << bare;
    EXPECT_EQ(MediaDecoderPath(u"C:\\Program Files (x86)").ToUtf8(),
              "C:\\Program Files (x86)\\LAV Filters\\x86\\LAVVideo.ax");
}

// A sound the system plays is never sent to the decoder download: without a sound device it says
// so; only a format the system lacks, with the pack missing, asks for the decoder.
TEST(MediaRules, TellsWhyAFileDoesNotPlay) {
    using F = EMediaFailure;
    struct tagFailureCase {
        const char16_t* extension;
        int kind;
        unsigned devices;
        bool decoder;
        F expected;
    };
    // For audio a missing sound device is reported first, even with the decoder present, as in the
    // mp3 row. For video the device count plays no part: mp4 without a device and without the
    // decoder still gives kNoDecoder. Once neither cause applies the answer is kOther.
    const tagFailureCase cases[] = {
        {u"wav", kMediaKindAudio, 1, false, F::kOther},
        {u"wav", kMediaKindAudio, 0, false, F::kNoSoundDevice},
        {u"mp3", kMediaKindAudio, 0, true, F::kNoSoundDevice},
        {u"aif", kMediaKindAudio, 2, false, F::kOther},
        {u"mp4", kMediaKindVideo, 1, false, F::kNoDecoder},
        {u"mp4", kMediaKindVideo, 1, true, F::kOther},
        {u"mp4", kMediaKindVideo, 0, false, F::kNoDecoder},
        {u"avi", kMediaKindVideo, 1, false, F::kNoDecoder},
    };
    for (const tagFailureCase& c : cases)
        EXPECT_EQ(ClassifyMediaFailure(c.kind, MediaSubtypeForExtension(c.extension), c.devices, c.decoder),
                  c.expected)
            << Utf8(c.extension) << " " << c.devices << " " << c.decoder;
    EXPECT_TRUE(SystemPlaysSubtype(MediaSubtypeForExtension(u"WAV")));
    EXPECT_FALSE(SystemPlaysSubtype(MediaSubtypeForExtension(u"mkv")));
}
