// Looking a tag up in a builder table.
#include "dui/markup/BuilderTableUI.h"

namespace DuiLib {

namespace {

char16_t FoldAscii(char16_t c) {
    return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c;
}

// Folding covers A to Z only, so "LIST" equals "list" when ignoreCase is set, while letters
// outside ASCII must match exactly. It works unit by unit and keeps the length, which is why
// differing sizes can be refused first.
bool SameTag(std::u16string_view a, std::u16string_view b, bool ignoreCase) {
    if (!ignoreCase)
        return a == b;
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (FoldAscii(a[i]) != FoldAscii(b[i]))
            return false;
    return true;
}

} // namespace

// Scans from the front, so the earlier of two matching rows wins.
const tagBuilderEntryUI* FindBuilderEntry(const tagBuilderEntryUI* table, size_t count, std::u16string_view tag,
                                          bool ignoreCase) {
    for (size_t i = 0; i < count; ++i)
        if (SameTag(table[i].tag, tag, ignoreCase))
            return &table[i];
    return nullptr;
}

// A null name and a tag outside the table both give null.
CControlUI* CBuilderCallbackTableUI::CreateControl(const char16_t* className) {
    if (!className)
        return nullptr;
    const tagBuilderEntryUI* entry = FindBuilderEntry(m_Table, m_Count, className, m_IgnoreCase);
    return entry ? entry->make(m_Manager, m_Parent) : nullptr;
}

} // namespace DuiLib
