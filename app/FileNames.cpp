// File names: skin layouts, cleaning of names from disk, unique output names.
#include "app/FileNames.h"

#include "platform/Errors.h"
#include "platform/FileOps.h"
#include "platform/Format.h"
#include "platform/System.h"

namespace {

/// Candidates MakeUniqueFileName tries before it gives up, so a folder it cannot read never hangs it.
constexpr int kMaxUniqueTries = 100000;

bool IsSeparator(char16_t c) {
    return c == u'\\' || c == u'/';
}

bool IsForbidden(char16_t c) {
    return c < 0x20 || c == u'\\' || c == u'/' || c == u':' || c == u'*' || c == u'?' || c == u'"' ||
           c == u'<' || c == u'>' || c == u'|';
}

char16_t UpperAscii(char16_t c) {
    return (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - 32) : c;
}

/// Whether a name opens a device in place of a file: the text before its first "." (trailing
/// spaces ignored, as the system ignores them) is a reserved device name.
bool IsDeviceName(std::u16string_view name) {
    std::u16string_view base = name.substr(0, name.find(u'.'));
    while (!base.empty() && base.back() == u' ')
        base.remove_suffix(1);
    std::u16string upper;
    for (char16_t c : base)
        upper += UpperAscii(c);
    if (upper == u"CON" || upper == u"PRN" || upper == u"AUX" || upper == u"NUL")
        return true;
    if (upper.size() == 4 && (upper.compare(0, 3, u"COM") == 0 || upper.compare(0, 3, u"LPT") == 0)) {
        const char16_t d = upper[3];
        // The superscript digits one to three count as device numbers too.
        return (d >= u'1' && d <= u'9') || d == 0xB9 || d == 0xB2 || d == 0xB3;
    }
    return false;
}

bool IsOnlyDotsAndSpaces(std::u16string_view s) {
    for (char16_t c : s) {
        if (c != u'.' && c != u' ')
            return false;
    }
    return true;
}

/// The longest name a file system takes: 255 bytes in UTF-8 (Linux), which also keeps within the
/// 255 UTF-16 units of NTFS and exFAT, so both builds give the same names.
constexpr size_t kMaxNameBytes = 255;
/// An extension longer than this is taken as part of the name when a name is shortened.
constexpr size_t kMaxKeptExtensionBytes = 64;

size_t Utf8Bytes(std::u16string_view s) {
    size_t bytes = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        const char16_t c = s[i];
        if (c < 0x80)
            bytes += 1;
        else if (c < 0x800)
            bytes += 2;
        else if (c >= 0xD800 && c < 0xDC00 && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] < 0xE000)
            bytes += 4, ++i;
        else
            bytes += 3;
    }
    return bytes;
}

/// The longest start of s that takes at most maxBytes in UTF-8, never splitting a surrogate pair.
std::u16string CutToBytes(std::u16string_view s, size_t maxBytes) {
    size_t bytes = 0;
    size_t i = 0;
    while (i < s.size()) {
        const bool pair = s[i] >= 0xD800 && s[i] < 0xDC00 && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] < 0xE000;
        const size_t units = pair ? 2 : 1;
        const size_t n = Utf8Bytes(s.substr(i, units));
        if (bytes + n > maxBytes)
            break;
        bytes += n;
        i += units;
    }
    return std::u16string(s.substr(0, i));
}

/// Trailing dots and spaces become "_": the system would drop them, so "a." would name "a", and "."
/// or ".." the folder itself or its parent.
void ReplaceTrailingDotsAndSpaces(std::u16string* s) {
    for (size_t i = s->size(); i > 0 && ((*s)[i - 1] == u'.' || (*s)[i - 1] == u' '); --i)
        (*s)[i - 1] = u'_';
}

/// stem + suffix + extension, shortened to kMaxNameBytes: the stem is cut and the extension kept,
/// unless the extension is too long to count as one; then the name is cut at its end.
std::u16string FitName(std::u16string_view stem, std::u16string_view suffix, std::u16string_view extension) {
    std::u16string name = std::u16string(stem) + std::u16string(suffix) + std::u16string(extension);
    if (Utf8Bytes(name) <= kMaxNameBytes)
        return name;
    const size_t suffixBytes = Utf8Bytes(suffix);
    const size_t extensionBytes = Utf8Bytes(extension);
    if (!stem.empty() && extensionBytes <= kMaxKeptExtensionBytes) {
        name = CutToBytes(stem, kMaxNameBytes - suffixBytes - extensionBytes) + std::u16string(suffix) +
               std::u16string(extension);
    } else {
        const std::u16string whole = std::u16string(stem) + std::u16string(extension);
        const std::u16string cut = CutToBytes(whole, kMaxNameBytes - suffixBytes);
        // A name without a dot has its counter in front ("(1)README"), every other one behind.
        name = stem.empty() ? std::u16string(suffix) + cut : cut + std::u16string(suffix);
    }
    ReplaceTrailingDotsAndSpaces(&name);
    return name;
}

CString WithSeparator(const CString& folder) {
    if (!folder.IsEmpty() && IsSeparator(folder[folder.GetLength() - 1]))
        return folder;
    return folder + PathSeparator();
}

} // namespace

CString MakeSkinFileName(const CString& name) {
    return name + u".xml";
}

CString SanitizeFileName(const CString& text, char16_t replacement) {
    std::u16string s = text.Str();
    for (auto& c : s) {
        if (c == u'\\' || c == u'/' || c == u'*' || c == u'?' || c == u'<' || c == u'>' || c == u'|' ||
            c == u'"')
            c = replacement;
    }
    return CString(std::move(s));
}

CString SanitizePathComponent(const CString& component) {
    std::u16string s = component.Str();
    if (s.empty())
        return CString(u"_");
    for (auto& c : s) {
        if (IsForbidden(c))
            c = u'_';
    }
    // A name too long to be created is shortened (its extension kept), never refused.
    const size_t dot = s.rfind(u'.');
    if (dot != std::u16string::npos && dot > 0)
        s = FitName(std::u16string_view(s).substr(0, dot), u"", std::u16string_view(s).substr(dot));
    else
        s = FitName(u"", u"", s);
    ReplaceTrailingDotsAndSpaces(&s);
    if (IsDeviceName(s))
        s.insert(s.begin(), u'_'); // device names are short: the name still fits
    return CString(std::move(s));
}

std::vector<CString> SplitPathComponents(const CString& relativePath) {
    std::vector<CString> parts;
    const std::u16string_view s = relativePath.View();
    size_t start = 0;
    for (size_t i = 0; i <= s.size(); ++i) {
        if (i == s.size() || IsSeparator(s[i])) {
            if (i > start)
                parts.emplace_back(s.substr(start, i - start));
            start = i + 1;
        }
    }
    return parts;
}

bool IsPathUnder(const CString& folder, const CString& path) {
    if (folder.IsEmpty() || !path.StartsWith(folder))
        return false;
    std::u16string_view rest = path.View().substr(folder.View().size());
    if (!IsSeparator(folder.View().back())) {
        if (rest.empty() || !IsSeparator(rest.front()))
            return false;
        rest.remove_prefix(1);
    }
    if (rest.empty())
        return false;
    size_t start = 0;
    for (size_t i = 0; i <= rest.size(); ++i) {
        if (i == rest.size() || IsSeparator(rest[i])) {
            const std::u16string_view part = rest.substr(start, i - start);
            if (part.empty() || IsOnlyDotsAndSpaces(part) || part.find(u':') != std::u16string_view::npos)
                return false;
            start = i + 1;
        }
    }
    return true;
}

bool MakeSafeOutputPath(const CString& destination, const std::vector<CString>& folderComponents,
                        const CString& name, CString* out) {
    if (destination.IsEmpty())
        return false;
    CString path = WithSeparator(destination);
    for (const CString& part : folderComponents)
        path += SanitizePathComponent(part) + PathSeparator();
    path += SanitizePathComponent(name);
    if (!IsPathUnder(destination, path))
        return false;
    *out = path;
    return true;
}

CString MakeUniqueFileName(const CString& folder, const CString& name) {
    return MakeUniqueFileName(folder, name, [](const CString&) { return false; });
}

CString MakeUniqueFileName(const CString& folder, const CString& name,
                           const std::function<bool(const CString&)>& taken) {
    const CString base = WithSeparator(folder);
    const CString safe = SanitizePathComponent(name);
    // A link of that name, even one that leads nowhere, takes the name as a file does.
    auto isFree = [&taken](const CString& candidate) { return !taken(candidate) && !PathExists(candidate); };
    CString candidate = base + safe;
    if (isFree(candidate))
        return candidate;
    // The name is clean already, so stem and extension need no further cleaning; the stem makes
    // room for the counter when the name is as long as a name can be.
    const int dot = safe.ReverseFind(u'.');
    const CString stem = dot >= 0 ? safe.Left(dot) : CString();
    const CString extension = dot >= 0 ? safe.Mid(dot) : safe;
    for (int n = 1; n <= kMaxUniqueTries; ++n) {
        candidate = base + CString(FitName(stem.View(), FormatText(u"(%d)", n).View(), extension.View()));
        if (isFree(candidate))
            return candidate;
    }
    return CString();
}

uint32_t MakeOutputFolder(const CString& destination, const std::vector<CString>& folderComponents,
                          COutputFolder* out) {
    if (destination.IsEmpty())
        return kErrorPathNotFound;
    COutputFolder folder;
    if (const uint32_t error = folder.Open(destination))
        return error;
    for (const CString& part : folderComponents) {
        const CString safe = SanitizePathComponent(part);
        const int dot = safe.ReverseFind(u'.');
        const CString stem = dot > 0 ? safe.Left(dot) : safe;
        const CString extension = dot > 0 ? safe.Mid(dot) : CString();
        // The first candidate that is a real folder already or can be made: a file of the same
        // name (a recovered file, or "CON" and "_CON" cleaned alike), a link or a reparse point
        // is passed over, never followed. Each is made and opened inside the folder above, held
        // open, so a folder swapped for a link once it was entered is not followed either.
        uint32_t error = kErrorFileExists;
        COutputFolder child;
        for (int n = 0; n <= kMaxUniqueTries && error == kErrorFileExists; ++n) {
            const CString name = n == 0 ? safe
                                        : CString(FitName(stem.View(), FormatText(u"(%d)", n).View(), extension.View()));
            if (!IsPathUnder(destination, WithSeparator(folder.GetPath()) + name))
                return kErrorInvalidName;
            error = folder.CreateOrEnter(name, &child);
        }
        if (error != 0)
            return error;
        folder = std::move(child);
    }
    *out = std::move(folder);
    return kErrorSuccess;
}
