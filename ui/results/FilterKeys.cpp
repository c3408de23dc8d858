// The filter keys of the results page.
#include "ui/results/FilterKeys.h"

namespace {

bool Contains(const CString& text, const CString& key) { return text.View().find(key.View()) != std::u16string_view::npos; }

// Lower-case form of an ASCII letter; drive letters and extensions are compared in this form.
char16_t AsciiLower(char16_t ch) { return ch >= u'A' && ch <= u'Z' ? static_cast<char16_t>(ch + 32) : ch; }

// Whether the list has a key equal to text (the sentinels never stand for an extension).
bool AnyKeyEquals(const std::vector<CString>& keys, const CString& text) {
    for (const CString& key : keys)
        if (key == text)
            return true;
    return false;
}

bool AnyKeyContainedIn(const std::vector<CString>& keys, const CString& text) {
    for (const CString& key : keys)
        if (Contains(text, key))
            return true;
    return false;
}

// Steps common to both tests: no item, an empty list and the sentinels. Returns true when those
// decided, with the answer in *result.
bool DecidedBeforeKeys(const tagFilterKeys& keys, const void* item, bool* result) {
    if (!item) {
        *result = false;
        return true;
    }
    if (keys.IsEmpty()) {
        *result = keys.m_Role == EKeyRole::kVisibility;
        return true;
    }
    if (keys.StartsWithCheckAll()) {
        *result = true;
        return true;
    }
    if (keys.StartsWithUncheckAll()) {
        *result = false;
        return true;
    }
    return false;
}

} // namespace

CString GetFileExtension(const CString& name) {
    const int dot = name.ReverseFind(u'.');
    if (dot < 0)
        return CString(kUnknownExtension);
    std::u16string ext(name.View().substr(static_cast<size_t>(dot) + 1));
    for (char16_t& ch : ext)
        ch = FoldCase(ch);
    return CString(std::move(ext));
}

CString GetHitExtension(const tagDeepScanHit& hit) {
    return CString::FromLatin1(GetHitText(hit.m_Extension, sizeof hit.m_Extension));
}

CString GetHitName(const tagDeepScanHit& hit) { return CString::FromLatin1(GetHitText(hit.m_Name, sizeof hit.m_Name)); }

bool IsRootFilesKey(const CString& key, const CString& rootDirText) {
    if (rootDirText.IsEmpty() || !key.EndsWith(rootDirText))
        return false;
    const int head = key.GetLength() - rootDirText.GetLength();
    return head > 0 && key[head - 1] == u'\\' && key.Find(u'\\') == head - 1;
}

bool FolderMatchesKey(const CString& folder, const CString& key, const CString& rootDirText) {
    if (IsRootFilesKey(key, rootDirText)) {
        const int driveLength = key.GetLength() - rootDirText.GetLength();
        if (folder.GetLength() != driveLength)
            return false;
        for (int i = 0; i < driveLength; ++i)
            if (AsciiLower(folder[i]) != AsciiLower(key[i]))
                return false;
        return true;
    }
    if (key.IsEmpty() || folder.GetLength() < key.GetLength())
        return false;
    // The drive part (up to the first backslash) is upper-cased in the tree, so it is compared
    // without regard to case; the folders below it as they stand.
    const int drive = key.Find(u'\\');
    for (int i = 0; i < key.GetLength(); ++i) {
        const bool inDrive = drive < 0 || i < drive;
        if (inDrive ? AsciiLower(folder[i]) != AsciiLower(key[i]) : folder[i] != key[i])
            return false;
    }
    return true;
}

bool FilePassesKeys(const tagFilterKeys& keys, const CFileItem* item, const CString& ext,
                    const CString& rootDirText) {
    bool result = false;
    if (DecidedBeforeKeys(keys, item, &result))
        return result;
    switch (keys.m_Kind) {
    case EFilterKind::kType:
        return AnyKeyEquals(keys.m_Keys, ext);
    case EFilterKind::kFolder: {
        const CString folder = item->GetFolder();
        for (const CString& key : keys.m_Keys)
            if (FolderMatchesKey(folder, key, rootDirText))
                return true;
        return false;
    }
    case EFilterKind::kDate:
        return AnyKeyContainedIn(keys.m_Keys, item->GetTimeText());
    case EFilterKind::kName:
        return AnyKeyContainedIn(keys.m_Keys, item->GetName());
    }
    return false;
}

bool FilePassesKeys(const tagFilterKeys& keys, const CFileItem* item, const CString& rootDirText) {
    if (!item)
        return false;
    return FilePassesKeys(keys, item, GetFileExtension(item->GetName()), rootDirText);
}

bool HitPassesKeys(const tagFilterKeys& keys, const tagDeepScanHit* hit) {
    bool result = false;
    if (DecidedBeforeKeys(keys, hit, &result))
        return result;
    switch (keys.m_Kind) {
    case EFilterKind::kType:
        return AnyKeyEquals(keys.m_Keys, GetHitExtension(*hit));
    case EFilterKind::kName:
        return AnyKeyContainedIn(keys.m_Keys, GetHitName(*hit));
    case EFilterKind::kFolder:
    case EFilterKind::kDate:
        return false;
    }
    return false;
}
