// The names of carved files.
#include "engine/deepscan/CarveNames.h"

#include "app/FileNames.h"

#include "app/AppGlobals.h"
#include "platform/FileOps.h"
#include "platform/Format.h"
#include "platform/System.h"

#include <cstdio>

namespace {

// Turns the hit number, name and extension a plug-in reports into names for carved files and their
// folders. Extensions pass through one filter, which both hit-name formats use and which the
// stored-name check uses to accept a name or rebuild it. The free-name functions then work on a
// finished name, and the folder function keeps a run's growing folder name within one path
// component.
constexpr size_t kMaxExtension = 20;
/// Characters of a carve folder's name at most: file systems take 255 in one component.
constexpr int kMaxFolderNameChars = 240;

bool IsNameChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
}

} // namespace

// Dropped characters do not count towards the limit, and a NUL ends the text. "tar.gz" becomes
// "targz"; ".." loses both dots and becomes "bin".
std::string SanitizeHitExtension(std::string_view extension) {
    std::string out;
    for (char c : extension) {
        if (c == 0 || out.size() == kMaxExtension)
            break;
        if (IsNameChar(c))
            out.push_back(c);
    }
    return out.empty() ? std::string("bin") : out;
}

// The precision is a minimum number of digits: 7 and "jpg" give "File0000007.jpg", and a longer
// number is printed in full. CDeepScanHitList::Add compares stored names with this result and
// GetHit makes them again from it, so both depend on the exact format.
std::string FormatHitName(int32_t number, std::string_view extension) {
    char buffer[64];
    const std::string ext = SanitizeHitExtension(extension);
    std::snprintf(buffer, sizeof(buffer), "File%.7d.%s", static_cast<int>(number), ext.c_str());
    return buffer;
}

std::string FormatShortHitName(int32_t number, std::string_view extension) {
    char buffer[64];
    const std::string ext = SanitizeHitExtension(extension);
    std::snprintf(buffer, sizeof(buffer), "File%.5d.%s", static_cast<int>(number), ext.c_str());
    return buffer;
}

CString SanitizeHitFileName(std::string_view name, std::string_view extension) {
    const size_t end = name.find('\0');
    if (end != std::string_view::npos)
        name = name.substr(0, end);
    // A stored name is trusted only in the shape the scan gives it: a base of name characters, one
    // dot and a clean extension. Anything else could climb out of the destination folder.
    const size_t dot = name.rfind('.');
    bool plain = dot != std::string_view::npos && dot > 0 && dot + 1 < name.size() && name.size() <= 64;
    for (size_t i = 0; plain && i < name.size(); ++i) {
        if (i != dot && !IsNameChar(name[i]))
            plain = false;
    }
    // The loop has already passed each character, so this comparison only turns away an extension
    // of more than 20 characters, which the filter would cut.
    if (plain && SanitizeHitExtension(name.substr(dot + 1)) == name.substr(dot + 1))
        return CString::FromLatin1(name);
    return CString::FromLatin1("File." + SanitizeHitExtension(extension));
}

CString MakeFreeFileName(const CString& folder, const CString& name) { return MakeUniqueFileName(folder, name); }

CString MakeFreeFileName(const CString& folder, const CString& name, const std::function<bool(const CString&)>& taken) {
    return MakeUniqueFileName(folder, name, taken);
}

CString NextCarveFolder(const CString& destination, const CString& folder, uint32_t series, const CString& base) {
    const CString next = FormatText(u"%s.%d", folder, static_cast<int>(series));
    const int separator = next.ReverseFind(PathSeparator());
    // Only the part after the last separator is measured, not the whole path. From "Quelvar",
    // series 80 gives 238 characters; series 81 would give 241, so it starts again as
    // "Quelvar.81".
    if (next.GetLength() - (separator + 1) <= kMaxFolderNameChars)
        return next;
    return JoinPath(destination, FormatText(u"%s.%d", base, static_cast<int>(series)));
}
