// CFileCategoryTable: the six file categories of the type tree and the extensions of each.
#pragma once

#include "platform/String.h"

#include <cstdint>
#include <unordered_map>
#include <vector>

/// Category numbers; the number is also the picture of the category and its extensions in the type tree.
enum EFileCategory : int32_t {
    kCategoryPicture = 1,
    kCategoryAudio = 2,
    kCategoryDocument = 3,
    kCategoryVideo = 4,
    kCategoryEmail = 5,
    kCategoryOther = 6,
};

/// Sorts an extension into a category (the first list, in category order, that holds it) and names
/// the category in the user's language (the cached texts "Picture", "Audio", "Document", "Vedio",
/// "Email" and "Other").
class CFileCategoryTable {
public:
    CFileCategoryTable() { Init(); }

    /// Fills the five lists.
    void Init();
    /// 1 to 6; the extension is lower-cased first.
    int32_t GetCategory(const CString& extension) const;
    /// The display name; any number outside 1 to 5 gives the "Other" text.
    CString GetCategoryName(int32_t category) const;
    CString GetCategoryNameOf(const CString& extension) const { return GetCategoryName(GetCategory(extension)); }
    /// Whether the text is exactly one of the six display names.
    bool IsCategoryName(const CString& text) const;
    /// The lists as filled, for the tests: category 1 to 5.
    const std::vector<CString>& GetList(int32_t category) const { return m_Lists[static_cast<size_t>(category - 1)]; }

private:
    std::vector<CString> m_Lists[5];
    /// Extension to the first category whose list holds it; the lists are long and every found file
    /// is classified, so lookups go through this map.
    std::unordered_map<std::u16string, int32_t> m_FirstCategory;
};

/// The one table of the program.
extern const CFileCategoryTable g_FileCategories;
