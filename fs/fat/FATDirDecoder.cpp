// CFATDirDecoder: short entries with their long names.
#include "fs/fat/FATDirDecoder.h"

#include <cstring>

void CFATDirDecoder::Reset() {
    m_Pieces.clear();
    m_PiecesValid = false;
    m_Index = 0;
}

void CFATDirDecoder::SkipEntries(uint64_t count) {
    m_Pieces.clear();
    m_PiecesValid = false;
    m_Index += count;
}

void CFATDirDecoder::Restart(const tagFATLongNameEntry& piece) {
    m_Pieces.clear();
    m_Pieces.push_back(piece);
    // A live name starts with its last piece; a deleted run can start anywhere, it is checked at the end.
    m_PiecesValid = piece.deleted || (piece.IsLast() && piece.Sequence() >= 1 &&
                                      piece.Sequence() <= static_cast<int>(kFATMaxLongNameEntries));
}

EFATDirStep CFATDirDecoder::Push(CByteSpan bytes, tagFATDirRecord* out) {
    const uint64_t index = m_Index++;
    tagFATDirEntry entry;
    if (!DecodeFATDirEntry(bytes, &entry) || entry.IsEnd()) {
        m_Pieces.clear();
        m_PiecesValid = false;
        return EFATDirStep::kEnd;
    }
    tagFATLongNameEntry piece;
    if (entry.IsLongName() && DecodeFATLongNameEntry(bytes, &piece)) {
        bool extend = !m_Pieces.empty() && m_PiecesValid && piece.deleted == m_Pieces.back().deleted &&
                      piece.checksum == m_Pieces.back().checksum && m_Pieces.size() < kFATMaxLongNameEntries;
        // A deleted piece's order byte holds the deletion mark, so only live pieces are sequenced.
        if (extend && !piece.deleted)
            extend = !piece.IsLast() && piece.Sequence() == m_Pieces.back().Sequence() - 1;
        if (extend)
            m_Pieces.push_back(piece);
        else
            Restart(piece);
        return EFATDirStep::kPending;
    }
    tagFATDirRecord r;
    r.entry = entry;
    std::memcpy(r.raw, bytes.Data(), kFATDirEntrySize);
    r.index = index;
    r.shortName = FATShortName(entry);
    r.longName = TakeLongName(entry);
    *out = std::move(r);
    return EFATDirStep::kRecord;
}

CString CFATDirDecoder::TakeLongName(const tagFATDirEntry& entry) {
    CString name;
    const bool usable = m_PiecesValid && !m_Pieces.empty() && !entry.IsVolumeLabel() &&
                        m_Pieces.front().deleted == entry.IsDeleted();
    bool complete = false;
    if (usable && !entry.IsDeleted()) {
        // Pieces ran from n down to 1 (checked as they came), and the checksum is of this entry.
        complete =
            m_Pieces.back().Sequence() == 1 && m_Pieces.front().checksum == FATShortNameChecksum(entry.name);
    } else if (usable) {
        // The first name byte is gone, so the checksum cannot be tested; the pieces agreed on one.
        complete = true;
    }
    if (complete) {
        std::u16string units;
        bool ended = false;
        // The pieces lie on disk from the last to the first.
        for (auto it = m_Pieces.rbegin(); it != m_Pieces.rend() && !ended; ++it) {
            for (char16_t u : it->units) {
                if (u == 0x0000 || u == 0xFFFF) {
                    ended = true;
                    break;
                }
                units += u;
            }
        }
        name = CString(std::move(units));
    }
    m_Pieces.clear();
    m_PiecesValid = false;
    return name;
}

std::vector<tagFATDirRecord> DecodeFATDirectory(CByteSpan bytes) {
    std::vector<tagFATDirRecord> records;
    CFATDirDecoder decoder;
    for (size_t off = 0; bytes.Has(off, kFATDirEntrySize); off += kFATDirEntrySize) {
        tagFATDirRecord r;
        const EFATDirStep step = decoder.Push(bytes.Sub(off, kFATDirEntrySize), &r);
        if (step == EFATDirStep::kEnd)
            break;
        if (step == EFATDirStep::kRecord)
            records.push_back(std::move(r));
    }
    return records;
}
