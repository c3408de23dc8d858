// Tests of the language-file lookups on files written by the language-file tool, and of the shipped texts.
#include "app/LangFile.h"

#include "app/AppGlobals.h"
#include "app/LangTextCache.h"
#include "platform/FileOps.h"
#include "platform/System.h"
#include "platform/Thread.h"
#include "support/TestSupport.h"

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

using namespace std::string_literals;

namespace {

CString CasePath(const char* name) {
    return BuildPath((std::string("testdata/lang/") + name).c_str());
}

struct tagLookup {
    bool found;
    CString text;
};

tagLookup Look(const char* file, const char16_t* section, const char16_t* key,
               const char16_t* fallback = u"-", size_t length = 512) {
    // Filling the buffer with a visible character exposes a missing terminator, which zeroed
    // memory would hide. The extra element keeps the buffer non-empty when the length is 0.
    std::vector<char16_t> buffer(length + 1, u'#');
    const bool found = ReadLangString(section, key, fallback, buffer.data(), length, CasePath(file));
    if (length == 0)
        return {found, CString()};
    // The copy is terminated inside the given length, whatever the buffer held.
    const auto end = std::find(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(length), u'\0');
    // Reaching the end of the search range means no terminator was stored within the length the
    // reader was given.
    EXPECT_NE(end, buffer.begin() + static_cast<std::ptrdiff_t>(length));
    return {found, CString(buffer.data())};
}

/// Points the program folder at a temporary one holding a language file, for the lookups that use
/// the program's own path; restores the folders afterwards.
class CLangFolder {
public:
    explicit CLangFolder(const CString& languageFile) : m_App(g_AppDir), m_Data(g_DataDir) {
        const CString folder = m_Temp.Join(u"language");
        // These are EXPECT checks because the ASSERT forms return from the function, which a
        // constructor does not allow.
        EXPECT_EQ(CreateFolders(folder), 0u);
        // The copy is named cn.dat whatever the source was called, because the program picks the
        // name by g_CodePage. Code page 936 selects this one.
        EXPECT_TRUE(WriteBytes(folder + PathSeparator() + u"cn.dat", ReadBytes(languageFile)));
        SetAppFolders(m_Temp.Path(), m_Data);
    }
    // This runs before m_Temp is destroyed, so the program folder does not point at a folder that
    // has gone.
    ~CLangFolder() { SetAppFolders(m_App, m_Data); }

private:
    CTempFolder m_Temp;
    CString m_App, m_Data;
};

std::string Utf8(const CString& s) {
    return s.ToUtf8();
}

/// Adds one fragment's sections, with the escapes the tool knows.
void ReadSourceFragment(const std::filesystem::path& file,
                        std::map<std::string, std::map<std::string, std::string>>* sections) {
    std::ifstream in(file, std::ios::binary);
    std::string line, section;
    while (std::getline(in, line)) {
        // The stream is binary, so a CRLF line keeps its carriage return, which would otherwise
        // become part of the value.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty() || line[0] == ';' || line[0] == '#')
            continue;
        if (line[0] == '[') {
            // The first and last characters are dropped: "[UI]" has four, and the two in the
            // middle give "UI".
            section = line.substr(1, line.size() - 2);
            continue;
        }
        // Only the first equals sign separates key and value. Later ones stay in the value, as
        // they do in the program's reader.
        const size_t eq = line.find('=');
        std::string value;
        for (size_t k = eq + 1; k < line.size(); ++k) {
            // A backslash at the very end of a line has nothing to escape and is kept as it is.
            if (line[k] == '\\' && k + 1 < line.size()) {
                const char c = line[++k];
                // Apart from n and t, an escaped character stands for itself, so a doubled
                // backslash gives a single one.
                value += c == 'n' ? '\n' : c == 't' ? '\t' : c;
            } else {
                value += line[k];
            }
        }
        (*sections)[section][line.substr(0, eq)] = value;
    }
}

/// The sections of the fragments of lang/cn/ as the tool joins them.
std::map<std::string, std::map<std::string, std::string>> ReadSource() {
    std::map<std::string, std::map<std::string, std::string>> sections;
    std::vector<std::filesystem::path> fragments;
    for (const auto& entry : std::filesystem::directory_iterator(SourcePath("lang/cn").ToUtf8()))
        if (entry.path().extension() == ".txt")
            fragments.push_back(entry.path());
    // With no fragments the comparison with the shipped file would have nothing to check, so an
    // empty list counts as a failure here.
    EXPECT_FALSE(fragments.empty());
    for (const auto& fragment : fragments)
        ReadSourceFragment(fragment, &sections);
    return sections;
}

} // namespace

TEST(LangFile, LooksUpKeysAsTheFileFormatDefines) {
    struct tagCase {
        const char16_t* section;
        const char16_t* key;
        bool found;
        const char16_t* text;
    } const cases[] = {
        {u"UI", u"Pair", true, u"left=right"}, // split at the first equals sign
        {u"UI", u"Title", true, u"Upper"},
        {u"UI", u"title", false, u"-"}, // keys differ by case
        {u"UI", u"TITLE", false, u"-"},
        {u"UI", u"Tit", false, u"-"},      // whole keys only
        {u"UI", u"NoEquals", false, u"-"}, // an entry without an equals sign is ignored
        {u"UI", u"Dup", true, u"first"},   // the first of two wins
        {u"UI", u"Empty", true, u""},
        {u"UI", u"中文", true, u"值"},
        {u"UI", u"AfterEnd", false, u"-"}, // after the empty entry that ends the run
        {u"Message", u"Title", true, u"Caption"},
        {u"Message", u"Pair", false, u"-"},  // sections are separate streams
        {u"Missing", u"Title", false, u"-"}, // no such stream
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Utf8(c.key));
        // The fallback is a dash, which sets a missing key apart from the key "Empty", whose value
        // is found and has no characters.
        const tagLookup r = Look("edge.dat", c.section, c.key);
        EXPECT_EQ(r.found, c.found);
        EXPECT_EQ(Utf8(r.text), Utf8(c.text));
    }
}

TEST(LangFile, MissingFileGivesTheDefault) {
    CTempFolder temp;
    char16_t buffer[16];
    std::fill(std::begin(buffer), std::end(buffer), u'#');
    EXPECT_FALSE(ReadLangString(u"UI", u"Title", u"fallback", buffer, 16, temp.Join(u"none.dat")));
    EXPECT_EQ(CString(buffer), u"fallback");
    // A file that is not a compound file is no better.
    const CString text = temp.Join(u"text.dat");
    // 600 bytes are more than the 512-byte header of a compound file, so this file is refused for
    // its content and not for being too short.
    ASSERT_TRUE(WriteBytes(text, std::vector<uint8_t>(600, 'x')));
    EXPECT_FALSE(ReadLangString(u"UI", u"Title", u"other", buffer, 16, text));
    EXPECT_EQ(CString(buffer), u"other");
}

TEST(LangFile, CopiesAreCutAndAlwaysTerminated) {
    // The default and the value are both cut to length - 1 and terminated in a buffer full of junk.
    EXPECT_EQ(Look("edge.dat", u"UI", u"Pair", u"-", 5).text, u"left");
    // A length of 4 leaves room for three characters and the terminator.
    EXPECT_EQ(Look("edge.dat", u"UI", u"Nope", u"fallback", 4).text, u"fal");
    EXPECT_EQ(Look("edge.dat", u"UI", u"Pair", u"-", 1).text, u"");
    EXPECT_TRUE(Look("edge.dat", u"UI", u"Pair", u"-", 0).found);
    // With a length of 0 nothing may be written, so a null buffer is allowed and the call still
    // answers whether the key exists.
    EXPECT_TRUE(ReadLangString(u"UI", u"Pair", u"-", nullptr, 0, CasePath("edge.dat")));
}

TEST(LangFile, ReadsOnlyTheFirst128KiBOfAStream) {
    EXPECT_EQ(Look("limit.dat", u"UI", u"First").text, u"one");
    // "Q" fills bytes 131068 to 131071, the last word read, which is left unscrambled.
    const tagLookup edge = Look("limit.dat", u"UI", u"Q");
    // Those four bytes are two UTF-16 units, enough for the key and its equals sign. The entry is
    // therefore found, but no value is left to read.
    EXPECT_TRUE(edge.found);
    EXPECT_EQ(edge.text, u"");
    // "Far" starts beyond byte 131071.
    EXPECT_FALSE(Look("limit.dat", u"UI", u"Far").found);
    EXPECT_EQ(Look("limit.dat", u"Message", u"Title").text, u"Big");
}

TEST(LangFile, StreamsOfTenAndTwelveBytesKeepTheirLastBytes) {
    // Unscrambling changes the first eight bytes of a stream of either size. The two or four bytes
    // after them are stored plain and must be read as they stand.
    EXPECT_EQ(Look("short.dat", u"UI", u"A").text, u"bc");
    EXPECT_EQ(Look("short.dat", u"Message", u"T").text, u"xyz");
}

TEST(LangFile, UnscramblesOnlyWordsEndingBeforeTheLastByte) {
    // The mask is taken apart with its lowest byte first, the order in which its bytes meet the
    // data in memory.
    const uint8_t m[4] = {
        static_cast<uint8_t>(kLangScrambleMask), static_cast<uint8_t>(kLangScrambleMask >> 8),
        static_cast<uint8_t>(kLangScrambleMask >> 16), static_cast<uint8_t>(kLangScrambleMask >> 24)};
    // A word is changed only if at least one byte follows it. Eight bytes therefore have one word
    // changed and nine have two, which makes the count 4 * ((size - 1) / 4) for sizes above 0.
    struct tagCase {
        size_t size;
        size_t changed; // bytes from the start that the step XORs
    } const cases[] = {{0, 0}, {3, 0}, {4, 0}, {5, 4}, {8, 4}, {9, 8}, {10, 8}, {12, 8}, {13, 12}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size);
        std::vector<uint8_t> bytes(c.size);
        for (size_t k = 0; k < bytes.size(); ++k)
            bytes[k] = static_cast<uint8_t>(0x10 + k);
        std::vector<uint8_t> expected = bytes;
        // The mask repeats every four bytes, and the bytes after the changed count keep their
        // starting values.
        for (size_t k = 0; k < c.changed; ++k)
            expected[k] ^= m[k % 4];
        UnscrambleLangData(bytes.data(), bytes.size());
        EXPECT_TRUE(bytes == expected);
    }
}

TEST(LangFile, FindsEntriesInTheUnscrambledText) {
    // The s suffix builds the string with its full length. Without it the text would end at the
    // first zero, and the later entries would be lost.
    const std::u16string text = u"a=1\0b=2=3\0\0c=4"s;
    std::vector<uint8_t> bytes;
    for (char16_t ch : text) {
        // Each character is stored low byte first, the UTF-16 layout that the reader expects.
        bytes.push_back(static_cast<uint8_t>(ch));
        bytes.push_back(static_cast<uint8_t>(ch >> 8));
    }
    CString value;
    ASSERT_TRUE(FindLangEntry(bytes.data(), bytes.size(), u"b", &value));
    EXPECT_EQ(value, u"2=3");
    // Two zeros in a row make an empty entry that ends the list, so "c" is not seen although its
    // bytes are inside the given size.
    EXPECT_FALSE(FindLangEntry(bytes.data(), bytes.size(), u"c", &value));
    // An odd last byte is dropped; a text without a terminator ends at the end of the bytes.
    ASSERT_TRUE(FindLangEntry(bytes.data(), 7, u"a", &value));
    // Seven bytes hold the three characters "a=1" and half of another one.
    EXPECT_EQ(value, u"1");
    // Five bytes hold "a=" and half of the next character, so the key is found with an empty
    // value.
    ASSERT_TRUE(FindLangEntry(bytes.data(), 5, u"a", &value));
    EXPECT_EQ(value, u"");
}

TEST(LangFile, GetLangTextCutsTo259Characters) {
    CLangFolder folder(CasePath("edge.dat"));
    const CString text = GetLangText(u"Long");
    ASSERT_EQ(text.GetLength(), 259);
    EXPECT_EQ(text.Left(3), u"ABC");
    // The text runs through the alphabet again and again. 258 % 26 is 24, so the last character
    // kept must be Y, which shows the cut fell at the right place.
    EXPECT_EQ(text.GetAt(258), u'A' + 258 % 26);
    EXPECT_EQ(GetLangText(u"Title"), u"Upper");
    EXPECT_EQ(GetLangText(u"Missing"), u"");
    EXPECT_EQ(GetLangMessage(u"Title"), u"Caption");
    // The long text belongs to the UI section, and a message lookup does not fall back to it.
    EXPECT_EQ(GetLangMessage(u"Long"), u"");
}

TEST(LangFile, LookupsFromSeveralThreadsAtOnceAgree) {
    // Workers look texts up too; each lookup opens the file on its own.
    std::atomic<int> wrong{0};
    CThread threads[6];
    // Six threads make 40 rounds each and read two different files in every round, so state shared
    // between lookups would be likely to mix up their texts.
    for (CThread& thread : threads) {
        ASSERT_TRUE(thread.Start([&wrong] {
            for (int k = 0; k < 40; ++k) {
                if (Look("edge.dat", u"UI", u"Pair").text != u"left=right" ||
                    Look("limit.dat", u"Message", u"Title").text != u"Big")
                    ++wrong;
            }
        }));
    }
    // The workers hold a reference to the counter, so they are waited for before it is read and
    // before it goes out of scope.
    for (CThread& thread : threads)
        EXPECT_TRUE(thread.Wait(120000));
    EXPECT_EQ(wrong.load(), 0);
}

TEST(LangFile, FilePathFollowsTheCodePage) {
    const int saved = g_CodePage;
    const struct {
        int codePage;
        const char16_t* name;
    } cases[] = {{936, u"cn.dat"}, {950, u"tr.dat"}, {1252, u"en.dat"}};
    for (const auto& c : cases) {
        // The code page is a global that the path is worked out from on each call. It is put back
        // after the loop for the tests that follow.
        g_CodePage = c.codePage;
        EXPECT_EQ(GetLangFilePath(), JoinPath(MakeAppPath(u"language"), c.name));
    }
    g_CodePage = saved;
}

TEST(LangFile, FormatTextsThatDoNotFitTheirArgumentsShowAsTheyStand) {
    struct tagCase {
        const char16_t* text;
        CString expected;
    };
    // A text that does not fit comes back unchanged, percent signs included, instead of being
    // filled in part. A translator's mistake then shows on screen but does not read arguments that
    // were not passed.
    const tagCase withCount[] = {
        {u"%d files", u"12 files"}, {u"%s files", u"%s files"}, // a text conversion given a number
        {u"%d of %d", u"%d of %d"},                             // more conversions than arguments
        {u"%n files", u"%n files"},                             // never carried out
        {u"100%", u"100%"},                                     // a conversion cut off by the end of the text
        {u"plain", u"plain"},
    };
    for (const auto& c : withCount)
        EXPECT_EQ(FormatLangText(c.text, 12), c.expected) << CString(c.text).ToUtf8();
    EXPECT_EQ(FormatLangText(u"%s on %s", CString(u"a"), CString(u"b")), u"a on b");
    // The number 5 cannot serve a text conversion, which would take it for a pointer.
    EXPECT_EQ(FormatLangText(u"%s", 5), u"%s");
    CLangFolder folder(CasePath("edge.dat"));
    // This text has no conversion at all. The unused argument is no error, and the text is shown
    // whole.
    EXPECT_EQ(FormatLangTextOf(u"Title", 3), u"Upper");
    // The same text takes a string but not a number, so the result depends on the argument's type
    // and not just on how many there are.
    EXPECT_EQ(FormatLangText(GetLangMessage(u"Ask"), CString(u"x")), u"Remove x?");
    EXPECT_EQ(FormatLangText(GetLangMessage(u"Ask"), 7), u"Remove %s?");
}

// The shipped texts read back through the program's reader exactly as the source gives them, and
// every format text fits the arguments its callers pass.
TEST(LangFile, ShippedFileHoldsTheSourceTexts) {
    const auto sections = ReadSource();
    // Both sections must be there, or the loops below could pass without having compared one of
    // them.
    ASSERT_EQ(sections.count("UI"), 1u);
    ASSERT_EQ(sections.count("Message"), 1u);
    const CString path = BuildPath("language/cn.dat");
    for (const auto& section : sections) {
        for (const auto& entry : section.second) {
            SCOPED_TRACE(entry.first);
            char16_t buffer[kLangTextCapacity] = {};
            ASSERT_TRUE(ReadLangString(CString::FromUtf8(section.first), CString::FromUtf8(entry.first), u"",
                                       buffer, kLangTextCapacity, path));
            // A source text that does not fit the program's buffer would be cut on reading and
            // fail here, so this also guards the length of the texts.
            EXPECT_EQ(CString(buffer).ToUtf8(), entry.second);
        }
    }
}

TEST(LangFile, ShippedFormatTextsFitTheirCallersArguments) {
    CLangFolder folder(BuildPath("language/cn.dat"));
    const CString t = u"text";
    const int n = 3;
    // This value needs more than 32 bits, so it stands for the arguments that callers pass as
    // 64-bit integers.
    const int64_t big = int64_t{1} << 40;
    const double f = 1.5;
    struct tagCase {
        const char16_t* key;
        // Every argument list gives a closure of its own type, and std::function lets them share
        // one table.
        std::function<bool(const CString&, CString*)> format;
    };
    // The arguments are copied into the closure and used later, once the text is known. The values
    // hardly matter: what is tested is whether their types and number suit the text.
    auto fits = [](auto... args) {
        return
            [=](const CString& text, CString* out) { return TryFormatText(out, text.GetString(), args...); };
    };
    const tagCase ui[] = {
        {u"DateFormat", fits(t, t)},
        {u"RecoverFileHint", fits(n)},
        {u"DiskInfo", fits(t, t, t)},
        {u"ScanningFile", fits(n, 0)},
        {u"RemainTime", fits(t)},
        {u"ScanProgressText", fits(t, t)},
        {u"BottomStatus", fits(big, big, t)},
        {u"ScanHDTitle", fits(n, f, n)},
        {u"RecoveredCount", fits(n, n)},
        {u"InRecovering", fits(t)},
        {u"RecoverSuccess", fits(n)},
        {u"PreviewTitle", fits(t, t)},
        {u"ErrCode", fits(n)},
        {u"MobileDownloadRool", fits(t)},
        {u"MobileDownloadDrive", fits(t)},
        {u"MobileImageTitle", fits(f, n)},
        {u"ChooseImagePath", fits(f)},
        {u"MobileCardInfo", fits(f)},
        {u"MobileExCardInfo", fits(f)},
        {u"MobileDataInfo", fits(f)},
        {u"MobileScanTitle", fits(n)},
        {u"MobileDepthScanInfo", fits(t)},
        {u"MobileDepthRecvFile", fits(n, n)},
        {u"MobileScanStatusInfo", fits(n, n)},
        {u"MobileScanDeleteTitle", fits(n, n)},
        {u"MobileScanCheckTitle", fits(n, n, n)},
        {u"MobileMakeContactTitle", fits(n, n, n)},
        {u"CallDurationS", fits(n)},
        {u"CallDurationM", fits(n, n)},
    };
    for (const auto& c : ui) {
        const CString text = GetLangText(c.key);
        CString out;
        // An empty text would have no conversions that could fail, so a missing key has to be
        // caught separately.
        EXPECT_FALSE(text.IsEmpty()) << CString(c.key).ToUtf8();
        EXPECT_TRUE(c.format(text, &out)) << CString(c.key).ToUtf8() << ": " << text.ToUtf8();
    }
    // The first argument is unsigned, unlike the counts beside it, because the type passed is part
    // of what is checked.
    const tagCase message[] = {
        {u"CreateFileErr", fits(5u)}, {u"FoundLostDrive", fits(n)}, {u"ScanFailed", fits(n)}};
    for (const auto& c : message) {
        CString out;
        EXPECT_TRUE(c.format(GetLangMessage(c.key), &out)) << CString(c.key).ToUtf8();
    }
}

TEST(LangTextCache, FillsTheCachedTextsAndTakesTheOemProductName) {
    // The cache is a global, so the whole of it is copied here and put back at the end.
    const tagLangTextCache saved = g_LangTextCache;
    {
        CLangFolder folder(BuildPath("language/cn.dat"));
        // An empty OEM name means there is none, and the product name then comes from the language
        // file.
        LoadLangTextCache(CString());
        EXPECT_EQ(g_LangTextCache.Byte, GetLangText(u"Byte"));
        EXPECT_EQ(g_LangTextCache.LostDir, GetLangText(u"LostDir"));
        EXPECT_EQ(g_LangTextCache.ProductName, GetLangText(u"ProductName"));
        // The texts are listed by address, so the check below looks at the cache itself. A text
        // added to the cache has to be added here as well to be covered.
        const CString* all[] = {&g_LangTextCache.Byte,
                                &g_LangTextCache.Recycle,
                                &g_LangTextCache.UnknowPer,
                                &g_LangTextCache.FindFile,
                                &g_LangTextCache.DefDiskName,
                                &g_LangTextCache.ProductName,
                                &g_LangTextCache.Desktop,
                                &g_LangTextCache.AllType,
                                &g_LangTextCache.Picture,
                                &g_LangTextCache.Audio,
                                &g_LangTextCache.Document,
                                &g_LangTextCache.Vedio,
                                &g_LangTextCache.Email,
                                &g_LangTextCache.Other,
                                &g_LangTextCache.AllDate,
                                &g_LangTextCache.DateFormat,
                                &g_LangTextCache.RootDir,
                                &g_LangTextCache.Unknow,
                                &g_LangTextCache.CreatePreviewing,
                                &g_LangTextCache.LostDir};
        for (const CString* text : all)
            EXPECT_FALSE(text->IsEmpty());
        // Loading again over a filled cache replaces the product name and leaves the other texts
        // as the language file gives them.
        LoadLangTextCache(u"OEM Recovery");
        EXPECT_EQ(g_LangTextCache.ProductName, u"OEM Recovery");
        EXPECT_EQ(g_LangTextCache.Byte, GetLangText(u"Byte"));
    }
    {
        // Without a language file every text is empty, and the OEM name still shows.
        CTempFolder empty;
        const CString app = g_AppDir;
        // The folder object of the block above has already restored the program folder, so this
        // block saves and redirects it by itself.
        SetAppFolders(empty.Path(), g_DataDir);
        LoadLangTextCache(u"OEM");
        EXPECT_TRUE(g_LangTextCache.Byte.IsEmpty());
        EXPECT_EQ(g_LangTextCache.ProductName, u"OEM");
        SetAppFolders(app, g_DataDir);
    }
    g_LangTextCache = saved;
}
