// The header sort of the result list and the media kinds.
#include "ui/results/ResultSort.h"

#include <algorithm>
#include <cstring>
#include <map>

// Classifies extensions as video, audio or neither, and sorts result rows by a clicked header.
// Sort turns the header into a column index, picks the comparison for that column and its
// remembered direction, reorders the rows and then flips the direction for the next click. The
// comparisons share one null rule: rows without a record come first in both directions. They are
// strict, answering false for equal records, as std::sort requires.
int32_t GetMediaKind(const CString& extension) {
    // Built on the first call and shared by later ones; the language makes this initialisation
    // happen once even with several threads.
    static const std::map<std::u16string, int32_t> kKinds = [] {
        std::map<std::u16string, int32_t> kinds;
        for (const char16_t* ext : {u"avi", u"mov", u"mp4", u"wmv", u"rm", u"mkv", u"3gp", u"swf", u"mpg", u"rmvb",
                                    u"m2ts", u"webm", u"m4v"})
            kinds.emplace(ext, kMediaVideo);
        for (const char16_t* ext : {u"mp3", u"wav", u"wma", u"pcm", u"aif", u"au", u"wv", u"mp2", u"amr", u"flac",
                                    u"ape", u"ac3", u"mmf"})
            kinds.emplace(ext, kMediaAudio);
        return kinds;
    }();
    // The match is exact and the entries are lower case without a dot, so "mp3" is found while
    // "MP3" and ".mp3" give kMediaNone.
    const auto found = kKinds.find(extension.Str());
    return found == kKinds.end() ? kMediaNone : found->second;
}

namespace {

// Null records first: answers whether the nulls decide, and how.
template <class T> bool NullsDecide(const T* a, const T* b, bool* before) {
    // With both present the records themselves must be compared. Otherwise only a lone null on the
    // left comes before: (null, x) is true, (x, null) and (null, null) are false, so two nulls
    // count as equal.
    if (a && b)
        return false;
    *before = !a && b;
    return true;
}

// The comparison passed in is called only when both records exist, so it can take references.
template <class T, class Less> bool Ordered(const T* a, const T* b, Less less) {
    bool before = false;
    if (NullsDecide(a, b, &before))
        return before;
    return less(*a, *b);
}

// Three-way result: below, equal or above zero. A text that is the start of another comes first,
// so "ab" against "abc" gives -1. Bytes from 0x80 up sort after the ASCII letters, whatever the
// sign of char.
int CompareNarrow(const tagDeepScanHit& a, const tagDeepScanHit& b) {
    const std::string_view x = GetHitText(a.m_Name, sizeof a.m_Name);
    const std::string_view y = GetHitText(b.m_Name, sizeof b.m_Name);
    // Byte order of the narrow texts (unsigned bytes, as strcmp compares them).
    return std::lexicographical_compare(x.begin(), x.end(), y.begin(), y.end(),
                                        [](char p, char q) { return static_cast<unsigned char>(p) < static_cast<unsigned char>(q); })
               ? -1
               : (x == y ? 0 : 1);
}

} // namespace

// Descending swaps the operands instead of negating the ascending answer: a negation would be true
// for equal names and break the strict order, and would also move the nulls to the end.
bool CompareNameDesc(const CFileItem* a, const CFileItem* b) {
    return Ordered(a, b, [](const CFileItem& x, const CFileItem& y) { return y.GetName() < x.GetName(); });
}
bool CompareNameAsc(const CFileItem* a, const CFileItem* b) {
    return Ordered(a, b, [](const CFileItem& x, const CFileItem& y) { return x.GetName() < y.GetName(); });
}
bool CompareSizeDesc(const CFileItem* a, const CFileItem* b) {
    return Ordered(a, b, [](const CFileItem& x, const CFileItem& y) { return x.GetSize() > y.GetSize(); });
}
bool CompareSizeAsc(const CFileItem* a, const CFileItem* b) {
    return Ordered(a, b, [](const CFileItem& x, const CFileItem& y) { return x.GetSize() < y.GetSize(); });
}
// Sort orders paths with its own copy of this rule, so a change here or in ComparePathAsc must be
// made there too.
bool ComparePathDesc(const CFileItem* a, const CFileItem* b) {
    return Ordered(a, b, [](const CFileItem& x, const CFileItem& y) { return y.GetPath() < x.GetPath(); });
}
bool ComparePathAsc(const CFileItem* a, const CFileItem* b) {
    return Ordered(a, b, [](const CFileItem& x, const CFileItem& y) { return x.GetPath() < y.GetPath(); });
}
// Times are compared as text, not as numbers.
bool CompareTimeDesc(const CFileItem* a, const CFileItem* b) {
    return Ordered(a, b, [](const CFileItem& x, const CFileItem& y) { return y.GetTimeText() < x.GetTimeText(); });
}
bool CompareTimeAsc(const CFileItem* a, const CFileItem* b) {
    return Ordered(a, b, [](const CFileItem& x, const CFileItem& y) { return x.GetTimeText() < y.GetTimeText(); });
}
// Equal names give 0, which is false here and in the ascending version.
bool CompareHitNameDesc(const tagDeepScanHit* a, const tagDeepScanHit* b) {
    return Ordered(a, b, [](const tagDeepScanHit& x, const tagDeepScanHit& y) { return CompareNarrow(x, y) > 0; });
}
bool CompareHitNameAsc(const tagDeepScanHit* a, const tagDeepScanHit* b) {
    return Ordered(a, b, [](const tagDeepScanHit& x, const tagDeepScanHit& y) { return CompareNarrow(x, y) < 0; });
}
bool CompareHitSizeDesc(const tagDeepScanHit* a, const tagDeepScanHit* b) {
    return Ordered(a, b, [](const tagDeepScanHit& x, const tagDeepScanHit& y) { return x.m_Size > y.m_Size; });
}
bool CompareHitSizeAsc(const tagDeepScanHit* a, const tagDeepScanHit* b) {
    return Ordered(a, b, [](const tagDeepScanHit& x, const tagDeepScanHit& y) { return x.m_Size < y.m_Size; });
}

// The position in this table is the column number that indexes the directions and the comparison
// table in Sort, so their orders must agree. An unknown header gives -1.
int CHeaderSortState::IndexOf(const CString& header) const {
    static const char16_t* const kHeaders[] = {u"FileName", u"FileSize", u"FilePath", u"LastModify"};
    for (int i = 0; i < 4; ++i)
        if (header == kHeaders[i])
            return i;
    return -1;
}

// Tells the direction the next Sort on this header will use, not the one shown now: after an
// ascending sort it answers true. An unknown header answers false.
bool CHeaderSortState::IsDescending(const CString& header) const {
    const int index = IndexOf(header);
    return index >= 0 && m_Descending[index];
}

bool CHeaderSortState::Sort(const CString& header, bool deepScan, std::vector<tagSortRow>* rows) {
    const int index = IndexOf(header);
    if (index < 0 || (deepScan && index >= 2))
        return false;
    const bool desc = m_Descending[index];
    using FileLess = bool (*)(const CFileItem*, const CFileItem*);
    using HitLess = bool (*)(const tagDeepScanHit*, const tagDeepScanHit*);
    if (deepScan && index == 0) {
        // Each name is read once per row: its first 16 bytes packed big-endian into two numbers, so
        // that most comparisons are two integer ones; equal prefixes fall back to the bytes after
        // them. Unsigned byte order throughout, as CompareHitNameAsc and CompareHitNameDesc compare.
        struct tagNameKey {
            uint64_t m_High = 0, m_Low = 0;
            std::string_view m_Rest;
            bool m_HasHit = false;
            uint32_t m_Row = 0;
        };
        std::vector<tagNameKey> keys(rows->size());
        for (size_t i = 0; i < rows->size(); ++i) {
            tagNameKey& key = keys[i];
            key.m_Row = static_cast<uint32_t>(i);
            const tagDeepScanHit* hit = (*rows)[i].m_Hit;
            if (!hit)
                continue;
            key.m_HasHit = true;
            const std::string_view name = GetHitText(hit->m_Name, sizeof hit->m_Name);
            for (size_t b = 0; b < 16; ++b) {
                const uint64_t byte = b < name.size() ? static_cast<unsigned char>(name[b]) : 0;
                (b < 8 ? key.m_High : key.m_Low) |= byte << (8 * (7 - (b % 8)));
            }
            // A name of 16 bytes or less is decided by the numbers (no NUL inside a name).
            key.m_Rest = name.size() > 16 ? name.substr(16) : std::string_view();
        }
        const auto less = [](const tagNameKey& a, const tagNameKey& b) {
            if (a.m_High != b.m_High)
                return a.m_High < b.m_High;
            if (a.m_Low != b.m_Low)
                return a.m_Low < b.m_Low;
            return a.m_Rest < b.m_Rest;
        };
        std::sort(keys.begin(), keys.end(), [&less, desc](const tagNameKey& a, const tagNameKey& b) {
            if (!a.m_HasHit || !b.m_HasHit)
                return !a.m_HasHit && b.m_HasHit;
            return desc ? less(b, a) : less(a, b);
        });
        std::vector<tagSortRow> sorted;
        sorted.reserve(rows->size());
        for (const tagNameKey& key : keys)
            sorted.push_back((*rows)[key.m_Row]);
        rows->swap(sorted);
    } else if (deepScan) {
        const HitLess less = index == 0 ? (desc ? CompareHitNameDesc : CompareHitNameAsc)
                                        : (desc ? CompareHitSizeDesc : CompareHitSizeAsc);
        std::sort(rows->begin(), rows->end(),
                  [less](const tagSortRow& a, const tagSortRow& b) { return less(a.m_Hit, b.m_Hit); });
    } else if (index == 2) {
        // The path is made per call (the former folder or the folder), so it is made once per row
        // here rather than twice per comparison; the order is ComparePathAsc's or ComparePathDesc's.
        std::vector<std::pair<CString, size_t>> keyed;
        keyed.reserve(rows->size());
        for (size_t i = 0; i < rows->size(); ++i)
            keyed.emplace_back((*rows)[i].m_File ? (*rows)[i].m_File->GetPath() : CString(), i);
        std::sort(keyed.begin(), keyed.end(), [rows, desc](const auto& a, const auto& b) {
            const bool hasA = (*rows)[a.second].m_File != nullptr, hasB = (*rows)[b.second].m_File != nullptr;
            if (!hasA || !hasB)
                return !hasA && hasB;
            return desc ? b.first < a.first : a.first < b.first;
        });
        std::vector<tagSortRow> sorted;
        sorted.reserve(rows->size());
        for (const auto& entry : keyed)
            sorted.push_back((*rows)[entry.second]);
        rows->swap(sorted);
    } else {
        static const FileLess kLess[4][2] = {{CompareNameAsc, CompareNameDesc},
                                             {CompareSizeAsc, CompareSizeDesc},
                                             {ComparePathAsc, ComparePathDesc},
                                             {CompareTimeAsc, CompareTimeDesc}};
        const FileLess less = kLess[index][desc ? 1 : 0];
        std::sort(rows->begin(), rows->end(),
                  [less](const tagSortRow& a, const tagSortRow& b) { return less(a.m_File, b.m_File); });
    }
    m_Descending[index] = !desc;
    return true;
}
