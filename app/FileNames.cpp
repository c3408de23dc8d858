// File names: skin layouts, cleaning of names from disk, unique output names.
#include "app/FileNames.h"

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
    // The system drops trailing dots and spaces, so "a." would name "a", and "." or ".." the folder
    // itself or its parent.
    for (size_t i = s.size(); i > 0 && (s[i - 1] == u'.' || s[i - 1] == u' '); --i)
        s[i - 1] = u'_';
    if (IsDeviceName(s))
        s.insert(s.begin(), u'_');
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
    auto isFree = [&taken](const CString& candidate) { return !taken(candidate) && !FileExists(candidate); };
    CString candidate = base + safe;
    if (isFree(candidate))
        return candidate;
    // The name is clean already, so stem and extension need no further cleaning.
    const int dot = safe.ReverseFind(u'.');
    const CString stem = dot >= 0 ? safe.Left(dot) : CString();
    const CString extension = dot >= 0 ? safe.Mid(dot) : safe;
    for (int n = 1; n <= kMaxUniqueTries; ++n) {
        candidate = base + stem + FormatText(u"(%d)", n) + extension;
        if (isFree(candidate))
            return candidate;
    }
    return CString();
}
