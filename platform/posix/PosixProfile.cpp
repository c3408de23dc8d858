// Native backend of the profile files: a reader and writer of our own with the rules of the Windows
// profile functions (see Profile.h), so settings behave alike in the native tests and the product.
#include "platform/Errors.h"
#include "platform/FileOps.h"
#include "platform/Mutex.h"
#include "platform/OutputFile.h"
#include "platform/Profile.h"
#include "platform/System.h"

#include <string>
#include <vector>

namespace {

/// Profile files are small; a larger file is read only this far and never rewritten.
constexpr uint64_t kMaxProfileBytes = 16u << 20;
/// The integer reader reads the value into a buffer of this many characters first, as the system
/// does, so a longer value is cut before it is parsed.
constexpr uint32_t kIntCapacity = 30;

enum class Encoding { kAnsi, kUtf8Bom, kUtf16Le, kUtf16Be };

bool IsBlank(char16_t c) {
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == u'\v' || c == u'\f';
}

std::u16string_view TrimBlanks(std::u16string_view s) {
    while (!s.empty() && IsBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

char16_t FoldAscii(char16_t c) {
    return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + 32) : c;
}

/// Names match without regard to ASCII case only, as the system's profile functions match them.
bool SameName(std::u16string_view a, std::u16string_view b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (FoldAscii(a[i]) != FoldAscii(b[i]))
            return false;
    }
    return true;
}

/// One line of a profile file: where its text and its line break lie, and what it holds.
struct tagProfileLine {
    enum Kind { kBlank, kSection, kKey };
    Kind kind = kBlank;
    size_t begin = 0;          ///< first character of the line
    size_t end = 0;            ///< one past its last character, line break excluded
    size_t next = 0;           ///< one past its line break
    std::u16string_view name;  ///< the section name or the key, trimmed
    std::u16string_view value; ///< the value, trimmed
    bool hasValue = false;     ///< a key line with "="
};

/// A profile file decoded to UTF-16 and split into lines.
struct tagProfileFile {
    std::u16string text;
    Encoding encoding = Encoding::kAnsi;
    std::vector<tagProfileLine> lines;
};

void DecodeText(const std::vector<uint8_t>& bytes, tagProfileFile* file) {
    const size_t n = bytes.size();
    if (n >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE) {
        file->encoding = Encoding::kUtf16Le;
        for (size_t i = 2; i + 1 < n; i += 2)
            file->text += static_cast<char16_t>(bytes[i] | (bytes[i + 1] << 8));
    } else if (n >= 2 && bytes[0] == 0xFE && bytes[1] == 0xFF) {
        file->encoding = Encoding::kUtf16Be;
        for (size_t i = 2; i + 1 < n; i += 2)
            file->text += static_cast<char16_t>((bytes[i] << 8) | bytes[i + 1]);
    } else if (n >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF) {
        file->encoding = Encoding::kUtf8Bom;
        file->text =
            CString::FromUtf8(std::string_view(reinterpret_cast<const char*>(bytes.data()) + 3, n - 3)).Str();
    } else {
        file->encoding = Encoding::kAnsi;
        file->text = AnsiToWide(std::string(bytes.begin(), bytes.end())).Str();
    }
}

void SplitLines(tagProfileFile* file) {
    const std::u16string_view text = file->text;
    size_t at = 0;
    while (at < text.size()) {
        tagProfileLine line;
        line.begin = at;
        size_t end = at;
        while (end < text.size() && text[end] != u'\r' && text[end] != u'\n')
            ++end;
        line.end = end;
        // CR LF, LF and a lone CR all end a line.
        if (end < text.size() && text[end] == u'\r' && end + 1 < text.size() && text[end + 1] == u'\n')
            line.next = end + 2;
        else
            line.next = end < text.size() ? end + 1 : end;
        const std::u16string_view content = TrimBlanks(text.substr(line.begin, line.end - line.begin));
        const size_t close = content.rfind(u']');
        if (content.empty()) {
            line.kind = tagProfileLine::kBlank;
        } else if (content.front() == u'[' && close != std::u16string_view::npos && close > 0) {
            line.kind = tagProfileLine::kSection;
            line.name = TrimBlanks(content.substr(1, close - 1));
        } else {
            line.kind = tagProfileLine::kKey;
            const size_t eq = content.find(u'=');
            if (eq == std::u16string_view::npos) {
                line.name = content;
            } else {
                line.name = TrimBlanks(content.substr(0, eq));
                line.value = TrimBlanks(content.substr(eq + 1));
                line.hasValue = true;
            }
        }
        file->lines.push_back(line);
        at = line.next;
    }
}

/// Reads and parses a profile file; false (with the error) when it exists but cannot be read. A
/// missing file reads as an empty one.
bool LoadProfile(const CString& path, tagProfileFile* file, bool* tooLarge) {
    std::vector<uint8_t> bytes;
    const uint32_t err = ReadWholeFile(path, &bytes, kMaxProfileBytes + 1);
    *tooLarge = false;
    if (err == kErrorFileNotFound || err == kErrorPathNotFound)
        return true;
    if (err != kErrorSuccess)
        return false;
    if (bytes.size() > kMaxProfileBytes) {
        *tooLarge = true;
        bytes.resize(kMaxProfileBytes);
    }
    DecodeText(bytes, file);
    SplitLines(file);
    return true;
}

/// The lines of the first section named section: [first, last) line indexes, the header excluded.
/// Lines before the first header form the section "". False when there is no such section.
bool FindSection(const tagProfileFile& file, std::u16string_view section, size_t* first, size_t* last,
                 size_t* header) {
    const size_t count = file.lines.size();
    size_t start = SIZE_MAX;
    if (section.empty()) {
        start = 0;
        *header = SIZE_MAX;
    } else {
        for (size_t i = 0; i < count; ++i) {
            if (file.lines[i].kind == tagProfileLine::kSection && SameName(file.lines[i].name, section)) {
                start = i + 1;
                *header = i;
                break;
            }
        }
    }
    if (start == SIZE_MAX)
        return false;
    size_t stop = start;
    while (stop < count && file.lines[stop].kind != tagProfileLine::kSection)
        ++stop;
    *first = start;
    *last = stop;
    return true;
}

/// The first line of the section that names key (with or without a value), or SIZE_MAX.
size_t FindKey(const tagProfileFile& file, size_t first, size_t last, std::u16string_view key) {
    for (size_t i = first; i < last; ++i) {
        if (file.lines[i].kind == tagProfileLine::kKey && SameName(file.lines[i].name, key))
            return i;
    }
    return SIZE_MAX;
}

/// Copies a value into a buffer of capacity characters the way the system does: one pair of
/// matching quotes is dropped, and the closing one is taken off the copy when the copy reaches it.
/// When the buffer holds exactly the quoted text without its closing quote, that removal takes the
/// last character of the text instead; the system's reader does the same, and settings must read
/// alike on both systems.
std::u16string CopyValue(std::u16string_view value, uint32_t capacity) {
    if (capacity == 0)
        return std::u16string();
    bool quoted = false;
    if (value.size() > 1 && (value.front() == u'"' || value.front() == u'\'') &&
        value.back() == value.front()) {
        quoted = true;
        value.remove_prefix(1);
    }
    const size_t room = capacity - 1;
    std::u16string copy(value.substr(0, room < value.size() ? room : value.size()));
    if (quoted && capacity >= value.size() && !copy.empty())
        copy.pop_back();
    return copy;
}

CMutex& ProfileLock() {
    static CMutex lock;
    return lock;
}

void AppendUnit(std::string* out, char16_t unit, bool littleEndian) {
    const char lo = static_cast<char>(unit & 0xFF);
    const char hi = static_cast<char>(unit >> 8);
    if (littleEndian) {
        *out += lo;
        *out += hi;
    } else {
        *out += hi;
        *out += lo;
    }
}

std::string EncodeText(const std::u16string& text, Encoding encoding) {
    switch (encoding) {
    case Encoding::kUtf16Le:
    case Encoding::kUtf16Be: {
        const bool le = encoding == Encoding::kUtf16Le;
        std::string out;
        out.reserve(2 + text.size() * 2);
        AppendUnit(&out, 0xFEFF, le);
        for (char16_t c : text)
            AppendUnit(&out, c, le);
        return out;
    }
    case Encoding::kUtf8Bom:
        return "\xEF\xBB\xBF" + CString(text).ToUtf8();
    case Encoding::kAnsi:
        break;
    }
    return WideToAnsi(CString(text));
}

} // namespace

CString ReadProfileText(const CString& section, const CString& key, const CString& defaultText,
                        uint32_t capacity, const CString& path) {
    tagProfileFile file;
    bool tooLarge = false;
    bool loaded = false;
    {
        CMutexLock hold(ProfileLock());
        loaded = LoadProfile(path, &file, &tooLarge);
    }
    size_t first = 0, last = 0, header = 0;
    if (loaded && FindSection(file, TrimBlanks(section.View()), &first, &last, &header)) {
        const size_t line = FindKey(file, first, last, TrimBlanks(key.View()));
        if (line != SIZE_MAX && file.lines[line].hasValue)
            return CString(CopyValue(file.lines[line].value, capacity));
    }
    std::u16string_view fallback = defaultText.View();
    while (!fallback.empty() && fallback.back() == u' ')
        fallback.remove_suffix(1);
    return CString(CopyValue(fallback, capacity));
}

int ReadProfileInt(const CString& section, const CString& key, int defaultValue, const CString& path) {
    const CString text = ReadProfileText(section, key, CString(), kIntCapacity, path);
    if (text.IsEmpty())
        return defaultValue;
    const std::u16string_view s = text.View();
    size_t i = 0;
    while (i < s.size() && s[i] <= u' ')
        ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == u'-' || s[i] == u'+')) {
        negative = s[i] == u'-';
        ++i;
    }
    uint32_t base = 10;
    if (i + 1 < s.size() && s[i] == u'0') {
        if (s[i + 1] == u'x')
            base = 16;
        else if (s[i + 1] == u'o')
            base = 8;
        else if (s[i + 1] == u'b')
            base = 2;
        if (base != 10)
            i += 2;
    }
    uint32_t result = 0;
    for (; i < s.size(); ++i) {
        const char16_t c = s[i];
        uint32_t digit = 36;
        if (c >= u'0' && c <= u'9')
            digit = c - u'0';
        else if (c >= u'a' && c <= u'z')
            digit = c - u'a' + 10;
        else if (c >= u'A' && c <= u'Z')
            digit = c - u'A' + 10;
        if (digit >= base)
            break;
        result = result * base + digit; // wraps at 32 bits, as the system's parse does
    }
    if (negative)
        result = 0u - result;
    return static_cast<int>(result);
}

bool WriteProfileText(const CString& section, const CString& key, const CString& value, const CString& path) {
    CMutexLock hold(ProfileLock());
    tagProfileFile file;
    bool tooLarge = false;
    // A file that exists but cannot be read, or is too large to hold, is never replaced.
    if (!LoadProfile(path, &file, &tooLarge) || tooLarge)
        return false;
    const std::u16string_view wantedSection = TrimBlanks(section.View());
    const std::u16string_view wantedKey = TrimBlanks(key.View());
    const std::u16string_view newValue = TrimBlanks(value.View());
    const std::u16string eol = u"\r\n";
    std::u16string out;
    size_t first = 0, last = 0, header = 0;
    if (FindSection(file, wantedSection, &first, &last, &header)) {
        const size_t line = FindKey(file, first, last, wantedKey);
        if (line != SIZE_MAX) {
            // The key keeps its line and its spelling; only its value changes.
            const tagProfileLine& l = file.lines[line];
            out = file.text.substr(0, l.begin);
            out += l.name;
            out += u'=';
            out += newValue;
            out += file.text.substr(l.end);
        } else {
            // After the section's last non-blank line, so blank lines before the next section stay.
            size_t after = header;
            for (size_t i = first; i < last; ++i) {
                if (file.lines[i].kind != tagProfileLine::kBlank)
                    after = i;
            }
            size_t cut = 0;
            bool needBreak = false;
            if (after != SIZE_MAX) {
                const tagProfileLine& l = file.lines[after];
                cut = l.next;
                needBreak = l.next == l.end;
            }
            out = file.text.substr(0, cut);
            if (needBreak)
                out += eol;
            out += wantedKey;
            out += u'=';
            out += newValue;
            out += eol;
            out += file.text.substr(cut);
        }
    } else {
        out = file.text;
        if (!out.empty() && out.back() != u'\n' && out.back() != u'\r')
            out += eol;
        out += u'[';
        out += wantedSection;
        out += u']';
        out += eol;
        out += wantedKey;
        out += u'=';
        out += newValue;
        out += eol;
    }
    const std::string bytes = EncodeText(out, file.encoding);
    COutputFile output;
    if (output.Create(path, COutputFile::Mode::kCreateAlways) != kErrorSuccess)
        return false;
    const uint32_t written = output.Write(bytes.data(), static_cast<uint32_t>(bytes.size()));
    const uint32_t closed = output.Close();
    return written == kErrorSuccess && closed == kErrorSuccess;
}
