// The deep scan's type list: rows, check frames and counters.
#include "ui/TypeListRows.h"

#include "platform/Format.h"

#include <algorithm>

namespace {

// The language file keys some formats in another case than the plug-in names them.
constexpr const char16_t* kTextKeysOfFormats[][2] = {
    {u"FILE_TYPE_SQLITE", u"FILE_TYPE_SQLite"},
};

constexpr const char16_t* kFormatNamePrefix = u"FILE_TYPE_";

CString RowText(const CString& format, const std::function<CString(const CString&)>& lookup) {
    CString text = lookup(format);
    if (!text.IsEmpty())
        return text;
    for (const auto& alias : kTextKeysOfFormats)
        if (format.CompareNoCase(alias[0]) == 0) {
            text = lookup(alias[1]);
            if (!text.IsEmpty())
                return text;
        }
    // A plug-in the language file does not know still gets its row, named as the plug-in names it,
    // so that no loaded format is left out of the scan.
    const CString prefix = kFormatNamePrefix;
    if (format.GetLength() > prefix.GetLength() && format.Left(prefix.GetLength()) == prefix)
        return format.Mid(prefix.GetLength());
    return format;
}

} // namespace

std::vector<tagTypeRow> MakeTypeRows(const std::vector<CString>& formats,
                                     const std::function<CString(const CString&)>& lookup) {
    std::vector<tagTypeRow> rows;
    for (const CString& format : formats) {
        if (format.IsEmpty())
            continue;
        rows.push_back({format, RowText(format, lookup)});
    }
    // Descending by text; equal texts keep the plug-ins' order.
    std::stable_sort(rows.begin(), rows.end(),
                     [](const tagTypeRow& a, const tagTypeRow& b) { return a.m_Text.Compare(b.m_Text) > 0; });
    return rows;
}

CString TypeRowCheckMarkup(int frame) {
    return FormatText(u"<x 8><i control/checkbox3.png 8 %d>", frame);
}

CString TypeRowTextMarkup(const CString& text) {
    CString markup = u"<f 5>";
    markup += text;
    return markup;
}

int TypeRowFrame(const CString& markup) {
    const CString marker = u"g 8 ";
    const int at = markup.Find(marker);
    // The marker must be followed by at least one character. Just that one is read, so "png 8 4>"
    // gives 4 and a non-digit gives -1.
    if (at < 0 || at + marker.GetLength() >= markup.GetLength())
        return -1;
    const char16_t c = markup.GetAt(at + marker.GetLength());
    return c >= u'0' && c <= u'9' ? c - u'0' : -1;
}

int ToggleTypeFrame(int frame, tagTypeListState* state) {
    if (frame == kTypeRowChecked) {
        if (state->m_Checked > 0)
            --state->m_Checked;
        return kTypeRowUnchecked;
    }
    // Any frame other than the checked one lands here, the third look included, and becomes
    // checked.
    if (state->m_Checked < state->m_Rows)
        ++state->m_Checked;
    return kTypeRowChecked;
}

int CheckAllFrame(bool allSelected, int frame, tagTypeListState* state) {
    (void)frame;
    state->m_Checked = allSelected ? 0 : state->m_Rows;
    return allSelected ? kTypeRowUnchecked : kTypeRowChecked;
}

CString ProposedResultFileName(int year, int month, int day, int hour, int minute) {
    return FormatText(u"%04d-%02d-%02d-%02d-%02d", year, month, day, hour, minute);
}

bool IsOnScannedDrive(const CString& path, const CString& scannedRoot) {
    if (path.IsEmpty() || scannedRoot.IsEmpty())
        return false;
    auto upper = [](char16_t c) {
        return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - u'a' + u'A') : c;
    };
    // Only the first characters are compared, so "d:\out" matches the root "D:\".
    return upper(path.GetAt(0)) == upper(scannedRoot.GetAt(0));
}

CString LastSelectedFile(const char16_t* buffer, size_t capacity, size_t fileOffset) {
    if (!buffer || fileOffset == 0 || fileOffset >= capacity)
        return CString();
    CString folder;
    for (size_t i = 0; i < fileOffset && buffer[i] != 0; ++i)
        folder += buffer[i];
    if (folder.IsEmpty())
        return CString();
    if (folder.GetAt(folder.GetLength() - 1) != u'\\')
        folder += u'\\';
    CString last;
    // With "C:\Pics", a terminator, "a.jpg", a terminator, "b.jpg" and two terminators, the offset
    // is 8 and the result is "C:\Pics\b.jpg". The second terminator in a row ends the loop.
    size_t at = fileOffset;
    while (at < capacity && buffer[at] != 0) {
        CString name;
        while (at < capacity && buffer[at] != 0)
            name += buffer[at++];
        if (at >= capacity)
            return last.IsEmpty() ? CString() : folder + last; // a name cut by the capacity is not taken
        last = name;
        ++at;
    }
    return last.IsEmpty() ? CString() : folder + last;
}
