// CMftRecordStream: pieces of the MFT read through $MFT's unnamed $DATA.
#include "fs/ntfs/MftRecordStream.h"

#include "fs/ntfs/AttrBase.h"
#include "fs/ntfs/NTFSConstants.h"
#include "fs/ntfs/NTFSVolume.h"

#include <algorithm>

namespace {

constexpr uint32_t kSignature = 0x454C4946; // "FILE"
constexpr size_t kFlagsOffset = 22;         // u16: bit 0 in use, bit 1 directory
constexpr uint16_t kFlagInUse = 1;
constexpr uint16_t kFlagDirectory = 2;

} // namespace

CMftRecordStream::CMftRecordStream(CNTFSVolume* volume, uint32_t pieceBytes) : m_Volume(volume) {
    if (!volume || !volume->GetMftData())
        return;
    m_RecordSize = volume->GetFileRecordSize();
    m_RecordCount = volume->GetRecordCount();
    if (m_RecordSize == 0)
        return;
    m_PieceRecords = pieceBytes / m_RecordSize;
    if (m_PieceRecords == 0)
        m_PieceRecords = 1;
}

uint8_t* CMftRecordStream::Get(uint64_t n, size_t* size) {
    if (m_PieceRecords == 0 || n <= kLastFixedRecord || n >= m_RecordCount)
        return nullptr;
    if (n < m_First || n - m_First >= m_Loaded) {
        // Pieces start at multiples of their size, so a failed one is tried once, not per record.
        const uint64_t first = n / m_PieceRecords * m_PieceRecords;
        if (first == m_Failed)
            return nullptr;
        m_Loaded = 0;
        m_First = first;
        const uint64_t records = std::min<uint64_t>(m_PieceRecords, m_RecordCount - first);
        m_Piece.resize(static_cast<size_t>(records) * m_RecordSize);
        uint32_t got = 0;
        // first * record size <= the MFT's data size, which fits: the count was derived from it.
        if (!m_Volume->GetMftData()->ReadData(first * m_RecordSize, m_Piece.data(),
                                              static_cast<uint32_t>(m_Piece.size()), &got)) {
            m_Failed = first;
            return nullptr;
        }
        m_Loaded = got / m_RecordSize;
        if (n - first >= m_Loaded)
            return nullptr;
    }
    *size = m_RecordSize;
    return m_Piece.data() + static_cast<size_t>(n - m_First) * m_RecordSize;
}

bool CMftRecordStream::MayBeDeletedFile(CByteSpan raw) {
    uint32_t signature = 0;
    uint16_t flags = 0;
    return raw.U32(0, &signature) && signature == kSignature && raw.U16(kFlagsOffset, &flags) &&
           (flags & (kFlagInUse | kFlagDirectory)) == 0;
}
