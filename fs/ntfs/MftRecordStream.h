// CMftRecordStream: MFT records read in large runs for walks that visit every record in order.
#pragma once

#include "platform/ByteSpan.h"

#include <cstdint>
#include <vector>

class CNTFSVolume;

/// Serves the raw bytes of MFT records (fixup not applied) from pieces of about a MiB read along
/// $MFT's runs, so a walk over the whole MFT makes one read per piece instead of one per record.
/// Records 0 to 15 and records of a piece whose read failed are not served: the caller reads
/// those one by one (CFileRecord::ParseFileRecord), exactly as before. The memory is one piece,
/// whatever the MFT's size.
class CMftRecordStream {
public:
    /// volume (borrowed) must outlive the stream; pieceBytes is rounded down to whole records.
    explicit CMftRecordStream(CNTFSVolume* volume, uint32_t pieceBytes = 1u << 20);

    /// The raw record n, or null when it is not served (see above); *size receives the record
    /// size. The bytes are the stream's own: the caller may fix them up in place (a walk visits
    /// each record once). They stay valid until the next call.
    uint8_t* Get(uint64_t n, size_t* size);

    /// Whether a raw record may be a deleted file: "FILE" signature, flags neither in use nor
    /// directory. A record refused here is one that CFileRecord would also parse as not deleted,
    /// a directory or broken, so a walk for deleted files passes over it without parsing it.
    static bool MayBeDeletedFile(CByteSpan raw);
    /// Records per piece (pieces start at multiples of it); 0 when the stream serves none.
    uint64_t GetPieceRecords() const { return m_PieceRecords; }

private:
    CNTFSVolume* m_Volume;
    uint32_t m_RecordSize = 0;
    uint32_t m_PieceRecords = 0;
    uint64_t m_RecordCount = 0;
    uint64_t m_First = 0;  ///< the first record of the piece held
    uint64_t m_Loaded = 0; ///< whole records of the piece held (0: none)
    uint64_t m_Failed = ~uint64_t{0}; ///< the first record of a piece whose read failed
    std::vector<uint8_t> m_Piece;
};
