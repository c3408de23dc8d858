// CFileItem and the explicit layout of its stored record.
#include "engine/FileItem.h"

#include "platform/ByteFields.h"

#include "app/EngineTexts.h"
#include "app/LangTextCache.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace {

// Moves a found file between its in-memory item and a byte record of fixed layout. Save copies the
// item's fields into a tagFileItemRecord and EncodeFileItemRecord writes them at fixed offsets;
// DecodeFileItemRecord reads the same offsets back and FromRecord rebuilds the item. The two
// coders must therefore change together.
void PutText(uint8_t* field, const CString& text) { PutUtf16Field(field, kFileItemTextUnits, text); }

bool GetText(CByteSpan field, CString* out) { return GetUtf16Field(field, kFileItemTextUnits, out); }

} // namespace

bool EncodeFileItemRecord(const tagFileItemRecord& record, uint8_t* out, size_t outSize) {
    // Tested before the first write, so a refused buffer is left untouched.
    if (!out || outSize < kFileItemRecordSize)
        return false;
    PutText(out + kFileItemNameOffset, record.m_Name);
    PutText(out + kFileItemPathOffset, record.m_Path);
    PutText(out + kFileItemTimeOffset, record.m_TimeText);
    PutU64(out + kFileItemSizeOffset, record.m_Size);
    PutU64(out + kFileItemReferenceOffset, record.m_Reference);
    PutU32(out + kFileItemFirstClusterOffset, record.m_FirstCluster);
    PutU32(out + kFileItemContiguousOffset, record.m_Contiguous);
    // The signed percent travels as its bit pattern: -1 is stored as 0xFFFFFFFF, and the cast when
    // decoding restores it.
    PutU32(out + kFileItemPercentOffset, static_cast<uint32_t>(record.m_Percent));
    return true;
}

bool DecodeFileItemRecord(CByteSpan bytes, tagFileItemRecord* out) {
    if (!out || !bytes.Has(0, kFileItemRecordSize))
        return false;
    constexpr size_t kTextBytes = kFileItemTextUnits * 2;
    // Filled locally and moved out only after every field was read, so a failed decode leaves *out
    // as it was.
    tagFileItemRecord r;
    uint32_t percent = 0;
    if (!GetText(bytes.Sub(kFileItemNameOffset, kTextBytes), &r.m_Name) ||
        !GetText(bytes.Sub(kFileItemPathOffset, kTextBytes), &r.m_Path) ||
        !GetText(bytes.Sub(kFileItemTimeOffset, kTextBytes), &r.m_TimeText) ||
        !bytes.U64(kFileItemSizeOffset, &r.m_Size) || !bytes.U64(kFileItemReferenceOffset, &r.m_Reference) ||
        !bytes.U32(kFileItemFirstClusterOffset, &r.m_FirstCluster) ||
        !bytes.U32(kFileItemContiguousOffset, &r.m_Contiguous) ||
        !bytes.U32(kFileItemPercentOffset, &percent))
        return false;
    r.m_Percent = static_cast<int32_t>(percent);
    *out = std::move(r);
    return true;
}

// A reference above kLargestTrustedReference forces the size to 0, whatever size was passed.
// FromRecord builds through here, so the rule holds for reloaded items too.
CFileItem::CFileItem(CString name, CString folder, CString timeText, uint64_t size, uint64_t reference)
    : m_Name(std::move(name)), m_TimeText(std::move(timeText)), m_Size(reference > kLargestTrustedReference ? 0 : size),
      m_Reference(reference), m_Folder(std::move(folder)) {}

CString CFileItem::GetSizeText() const {
    return MakeSizeText(m_Size);
}

std::unique_ptr<CFileItem> CFileItem::FromRecord(const tagFileItemRecord& record) {
    auto item = std::make_unique<CFileItem>(record.m_Name, record.m_Path, record.m_TimeText, record.m_Size,
                                            record.m_Reference);
    item->SetPercent(record.m_Percent);
    item->m_FirstCluster = record.m_FirstCluster;
    item->m_Contiguous = record.m_Contiguous;
    return item;
}

// Keeps one step of history: moving from "E:\" to "E:\LostDir1\" leaves "E:\" as the former
// folder, and a further move overwrites it. An empty current folder leaves the former one alone.
void CFileItem::ReplaceFolder(const CString& folder) {
    if (!m_Folder.IsEmpty())
        m_FormerFolder = m_Folder;
    m_Folder = folder;
}

char16_t CFileItem::GetDriveLetter() const {
    // The former folder wins, so a replacement path without a drive does not change the letter.
    const CString& path = m_FormerFolder.IsEmpty() ? m_Folder : m_FormerFolder;
    return path.IsEmpty() ? char16_t{0} : path.GetAt(0);
}

CString CFileItem::GetPercentText() const {
    if (!m_PercentSet)
        return CString();
    if (m_Percent == -1)
        return g_LangTextCache.UnknowPer;
    // "%d%" by hand: the lists ask for it row by row.
    char16_t text[16];
    // Filled from the end backwards: 45 puts '%' at 15, '5' at 14 and '4' at 13, giving three
    // characters from 13. The longest text, a sign, ten digits and '%', needs 12 of the 16.
    size_t at = sizeof text / sizeof text[0];
    text[--at] = u'%';
    // Negating as unsigned keeps the lowest int32_t value from overflowing.
    uint32_t value = m_Percent < 0 ? 0u - static_cast<uint32_t>(m_Percent) : static_cast<uint32_t>(m_Percent);
    // Runs at least once, so 0 gives "0%".
    do {
        text[--at] = static_cast<char16_t>(u'0' + value % 10);
        value /= 10;
    } while (value != 0);
    if (m_Percent < 0)
        text[--at] = u'-';
    return CString(text + at, sizeof text / sizeof text[0] - at);
}

int CFileItem::Save(tagFileItemRecord* record) const {
    if (!record)
        return 0;
    record->m_Name = m_Name;
    record->m_Path = GetPath();
    record->m_TimeText = m_TimeText;
    record->m_Size = m_Size;
    record->m_Reference = m_Reference;
    record->m_FirstCluster = m_FirstCluster;
    record->m_Contiguous = m_Contiguous;
    record->m_Percent = m_Percent;
    return 1;
}
