// The filter keys of the results page: which found files and hits a key list lets through.
#pragma once

#include "engine/deepscan/DeepScanHit.h"
#include "engine/FileItem.h"
#include "platform/String.h"

#include <cstdint>
#include <vector>

/// First key of a list that lets every item through.
constexpr const char16_t* kCheckAllKey = u"Telquaris_CHECKALL";
/// First key of a list that lets no item through.
constexpr const char16_t* kUncheckAllKey = u"Telquaris_UNCHECKALL";
/// The check key of the name filter: no file name can hold these characters, so it matches nothing.
constexpr const char16_t* kNameFilterCheckKey = u":\\?YOQFILTERBYNAME<>|";
/// The extension of a file name without one.
constexpr const char16_t* kUnknownExtension = u"unknow";

/// What a key list is tested against (the numbers are the ones the page's filter options use).
enum class EFilterKind : int32_t {
    kType = 0,   ///< the key equals the extension
    kFolder = 1, ///< the key is a folder path the file's folder begins with
    kDate = 2,   ///< the time text contains the key
    kName = 3,   ///< the name contains the key
};

/// What an empty key list means: everything is visible, nothing is checked.
enum class EKeyRole : uint8_t { kVisibility, kCheckMarks };

/// A key list together with the kind its keys were made for. Each list keeps its own kind, so the
/// keys of the tree that made them are never read as another tree's.
struct tagFilterKeys {
    EKeyRole m_Role = EKeyRole::kVisibility;
    EFilterKind m_Kind = EFilterKind::kType;
    std::vector<CString> m_Keys;

    bool IsEmpty() const { return m_Keys.empty(); }
    bool StartsWithCheckAll() const { return !m_Keys.empty() && m_Keys.front() == kCheckAllKey; }
    bool StartsWithUncheckAll() const { return !m_Keys.empty() && m_Keys.front() == kUncheckAllKey; }
    void Set(EFilterKind kind, std::vector<CString> keys) {
        m_Kind = kind;
        m_Keys = std::move(keys);
    }
};

/// The extension of a file name, lower-cased and without its dot; "unknow" when it has none.
CString GetFileExtension(const CString& name);
/// The extension of a hit (narrow, widened one byte per unit).
CString GetHitExtension(const tagDeepScanHit& hit);
/// The name of a hit, widened.
CString GetHitName(const tagDeepScanHit& hit);

/// Whether a folder key names the files that lie directly in a drive's root: it ends with the
/// "RootDir" text right after the drive's backslash.
bool IsRootFilesKey(const CString& key, const CString& rootDirText);
/// Whether a folder lies under a folder key: the folder begins with the key (the drive part compared
/// without regard to case), or, for a root-files key, the folder is exactly that drive's root.
bool FolderMatchesKey(const CString& folder, const CString& key, const CString& rootDirText);

/// Whether a found file passes a key list. ext is the file's extension as GetFileExtension gives it
/// (passed in, so that a caller testing two lists computes it once).
bool FilePassesKeys(const tagFilterKeys& keys, const CFileItem* item, const CString& ext,
                    const CString& rootDirText);
bool FilePassesKeys(const tagFilterKeys& keys, const CFileItem* item, const CString& rootDirText);
/// Whether a hit passes a key list: only type and name keys can match a hit.
bool HitPassesKeys(const tagFilterKeys& keys, const tagDeepScanHit* hit);
