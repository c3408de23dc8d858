// ApplyKeysToList: a key list applied to the rows of the result list.
#include "ui/results/ApplyKeys.h"

#include "ui/results/FileCategoryTable.h"

#include <string>
#include <string_view>

namespace {

// Walks the result rows once and turns a key list into either visibility or check marks. Each row
// supplies a file or, in a deep scan, a hit, and the key kind decides which of its properties is
// compared. For check marks, the last ticked tree node narrows the work to the rows it covers, and
// rows outside it keep their state. The outcome goes to the row view, and check marks are also
// stored in the file or hit itself.
bool Contains(const CString& text, const CString& key) { return text.View().find(key.View()) != std::u16string_view::npos; }

bool AnyEquals(const std::vector<CString>& keys, const CString& text) {
    for (const CString& key : keys)
        if (key == text)
            return true;
    return false;
}

// An empty key is found in every text, so a single one in the list matches every row.
bool AnyContained(const std::vector<CString>& keys, const CString& text) {
    for (const CString& key : keys)
        if (Contains(text, key))
            return true;
    return false;
}

/// The keys as the narrow (Latin-1) texts of a hit's name: a key with a character above 0xFF can
/// match no such name and is left out.
std::vector<std::string> NarrowKeys(const std::vector<CString>& keys) {
    std::vector<std::string> narrow;
    for (const CString& key : keys) {
        std::string text;
        bool fits = true;
        for (char16_t c : key.View()) {
            if (c > 0xFF) {
                fits = false;
                break;
            }
            text.push_back(static_cast<char>(c));
        }
        if (fits)
            narrow.push_back(std::move(text));
    }
    return narrow;
}

bool AnyNarrowContained(const std::vector<std::string>& keys, std::string_view text) {
    for (const std::string& key : keys)
        if (text.find(key) != std::string_view::npos)
            return true;
    return false;
}

} // namespace

size_t ApplyKeysToList(const tagFilterKeys& keys, const tagApplyOptions& options, IResultRows& rows) {
    if (keys.IsEmpty())
        return 0;
    const bool checks = options.m_Target == EApplyTarget::kCheckMarks;
    const tagLastChanged& last = options.m_LastChanged;
    const bool limit = checks && last.m_HasKey;
    const bool limitToCategory =
        limit && keys.m_Kind == EFilterKind::kType && g_FileCategories.IsCategoryName(last.m_Key);
    const CString& rootDir = options.m_RootDirText;
    // A hit's name is narrow: the name filter searches it as it is, without a wide copy per row.
    const std::vector<std::string> narrowKeys = options.m_DeepScan && keys.m_Kind == EFilterKind::kName && !checks
                                                    ? NarrowKeys(keys.m_Keys)
                                                    : std::vector<std::string>();

    size_t touched = 0;
    const size_t count = rows.GetRowCount();
    for (size_t row = 0; row < count; ++row) {
        CFileItem* file = options.m_DeepScan ? nullptr : rows.GetRowFile(row);
        tagDeepScanHit* hit = options.m_DeepScan ? rows.GetRowHit(row) : nullptr;
        if (!file && !hit)
            continue;
        bool match = false;
        bool test = true;
        if (checks && last.m_IsRoot) {
            if (keys.StartsWithCheckAll()) {
                test = false;
                match = true;
            } else if (keys.StartsWithUncheckAll()) {
                test = false;
            }
        }
        if (test) {
            switch (keys.m_Kind) {
            case EFilterKind::kType: {
                const CString ext = hit ? GetHitExtension(*hit) : GetFileExtension(file->GetName());
                if (limitToCategory && g_FileCategories.GetCategoryNameOf(ext) != last.m_Key)
                    continue;
                if (limit && !limitToCategory && ext != last.m_Key)
                    continue;
                match = AnyEquals(keys.m_Keys, ext);
                break;
            }
            case EFilterKind::kFolder: {
                if (!file) {
                    match = false;
                    break;
                }
                const CString folder = file->GetFolder();
                if (limit && !FolderMatchesKey(folder, last.m_Key, rootDir))
                    continue;
                for (const CString& key : keys.m_Keys)
                    if (FolderMatchesKey(folder, key, rootDir)) {
                        match = true;
                        break;
                    }
                break;
            }
            case EFilterKind::kDate:
                if (!file) {
                    match = false;
                    break;
                }
                if (limit && !Contains(file->GetTimeText(), last.m_Key))
                    continue;
                match = AnyContained(keys.m_Keys, file->GetTimeText());
                break;
            case EFilterKind::kName:
                if (checks) {
                    if (!rows.IsRowVisible(row))
                        continue;
                    match = options.m_NameCheckState;
                } else {
                    match = hit ? AnyNarrowContained(narrowKeys, GetHitText(hit->m_Name, sizeof hit->m_Name))
                                : AnyContained(keys.m_Keys, file->GetName());
                }
                break;
            }
        }
        ++touched;
        if (checks) {
            if (file)
                file->m_Checked = match ? 1 : 0;
            else
                hit->m_Checked = match ? 1 : 0;
            rows.SetRowChecked(row, match);
        } else {
            rows.SetRowVisible(row, match);
        }
    }
    return touched;
}
