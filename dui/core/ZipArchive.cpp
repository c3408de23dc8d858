// Reading zip archives: the end record, the central directory and stored or deflated entries.
#include "dui/core/ZipArchive.h"

#include "platform/ByteSpan.h"

#include <zlib.h>

#include <algorithm>

namespace DuiLib {

namespace {

// Signatures and field offsets of the zip format: the end of central directory record, the central
// directory file header and the local file header.
constexpr uint32_t kEndSignature = 0x06054B50;
constexpr size_t kEndSize = 22;
constexpr size_t kEndEntriesOffset = 10;   // u16, total entries
constexpr size_t kEndDirSizeOffset = 12;   // u32
constexpr size_t kEndDirOffsetOffset = 16; // u32
// The comment length is a 16-bit field, which bounds how far back Open must look for the end
// record.
constexpr size_t kMaxCommentSize = 0xFFFF;

constexpr uint32_t kDirSignature = 0x02014B50;
constexpr size_t kDirSize = 46;
constexpr size_t kDirFlagsOffset = 8;       // u16
constexpr size_t kDirMethodOffset = 10;     // u16
constexpr size_t kDirCrcOffset = 16;        // u32
constexpr size_t kDirPackedOffset = 20;     // u32
constexpr size_t kDirSizeOffset = 24;       // u32
constexpr size_t kDirNameLenOffset = 28;    // u16
constexpr size_t kDirExtraLenOffset = 30;   // u16
constexpr size_t kDirCommentLenOffset = 32; // u16
constexpr size_t kDirLocalOffset = 42;      // u32

constexpr uint32_t kLocalSignature = 0x04034B50;
constexpr size_t kLocalSize = 30;
constexpr size_t kLocalNameLenOffset = 26;  // u16
constexpr size_t kLocalExtraLenOffset = 28; // u16

// Bit 11 of the flags marks a name stored as UTF-8; Open reads names without it as Latin-1.
constexpr uint16_t kFlagUtf8 = 0x0800;
constexpr uint16_t kMethodStored = 0;
constexpr uint16_t kMethodDeflated = 8;

} // namespace

// Builds the key that Open stores and Find compares, so both sides must go through this same
// folding. For example "\Skin\Main.XML" becomes "skin/main.xml".
CString CZipArchive::FoldName(const CString& name) {
    CString key = name;
    key.Replace(u'\\', u'/');
    while (key.StartsWith(u"/"))
        key = key.Mid(1);
    key.MakeLower();
    return key;
}

// Locates the end record, follows it to the central directory and collects one entry per directory
// header. The old archive is dropped first, so after a failure IsOpen is false and no entries
// remain. Entry data is not looked at here; Read checks it on demand.
bool CZipArchive::Open(std::vector<uint8_t> bytes) {
    m_Open = false;
    m_Entries.clear();
    m_Bytes = std::move(bytes);
    const CByteSpan all(m_Bytes.data(), m_Bytes.size());
    if (all.Size() < kEndSize)
        return false;
    // The end record sits at the end, behind a comment of at most 64 KiB.
    size_t end = all.Size() - kEndSize;
    // With 70000 bytes the search starts at 69978 and may go down to 4443; with 100 bytes it
    // starts at 78 and may reach 0.
    const size_t lowest =
        all.Size() - kEndSize > kMaxCommentSize ? all.Size() - kEndSize - kMaxCommentSize : 0;
    uint32_t sig = 0;
    for (;;) {
        if (all.U32(end, &sig) && sig == kEndSignature)
            break;
        // Testing for the lower bound before the decrement keeps end, which is unsigned, from
        // wrapping below 0.
        if (end == lowest)
            return false;
        --end;
    }
    uint16_t count = 0;
    uint32_t dirSize = 0, dirOffset = 0;
    if (!all.U16(end + kEndEntriesOffset, &count) || !all.U32(end + kEndDirSizeOffset, &dirSize) ||
        !all.U32(end + kEndDirOffsetOffset, &dirOffset))
        return false;
    if (!all.Has(dirOffset, dirSize))
        return false;
    const CByteSpan dir = all.Sub(dirOffset, dirSize);
    size_t pos = 0;
    // Entries gather in a local list and reach m_Entries only when the whole directory has parsed,
    // so a bad header halfway leaves no partial list.
    std::vector<tagEntry> entries;
    for (uint32_t i = 0; i < count; ++i) {
        uint16_t flags = 0, nameLen = 0, extraLen = 0, commentLen = 0;
        tagEntry e;
        if (!dir.U32(pos, &sig) || sig != kDirSignature || !dir.Has(pos, kDirSize))
            return false;
        if (!dir.U16(pos + kDirFlagsOffset, &flags) || !dir.U16(pos + kDirMethodOffset, &e.method) ||
            !dir.U32(pos + kDirCrcOffset, &e.crc) || !dir.U32(pos + kDirPackedOffset, &e.packedSize) ||
            !dir.U32(pos + kDirSizeOffset, &e.size) || !dir.U16(pos + kDirNameLenOffset, &nameLen) ||
            !dir.U16(pos + kDirExtraLenOffset, &extraLen) ||
            !dir.U16(pos + kDirCommentLenOffset, &commentLen) ||
            !dir.U32(pos + kDirLocalOffset, &e.localOffset))
            return false;
        const CByteSpan name = dir.Sub(pos + kDirSize, nameLen);
        // A name running past the directory gives a span shorter than nameLen, which marks the
        // directory as damaged.
        if (name.Size() != nameLen)
            return false;
        const std::string_view raw(reinterpret_cast<const char*>(name.Data()), name.Size());
        e.name = (flags & kFlagUtf8) ? CString::FromUtf8(raw) : CString::FromLatin1(raw);
        e.key = FoldName(e.name);
        // The name, extra field and comment follow the fixed header, so the next header starts
        // after all three. Lengths of 8, 4 and 0 put it 58 bytes on.
        const size_t next = pos + kDirSize + nameLen + extraLen + commentLen;
        if (next > dir.Size())
            return false;
        pos = next;
        entries.push_back(std::move(e));
    }
    m_Entries = std::move(entries);
    m_Open = true;
    return true;
}

bool CZipArchive::Find(const CString& name, size_t* index) const {
    const CString key = FoldName(name);
    // When two entries fold to the same key, the first in directory order wins.
    for (size_t i = 0; i < m_Entries.size(); ++i) {
        if (m_Entries[i].key == key) {
            *index = i;
            return true;
        }
    }
    return false;
}

bool CZipArchive::Read(size_t index, std::vector<uint8_t>* out) const {
    if (!m_Open || index >= m_Entries.size())
        return false;
    const tagEntry& e = m_Entries[index];
    // Checked before the buffer is allocated, because the size is only what the archive claims.
    if (e.size > kMaxEntrySize)
        return false;
    const CByteSpan all(m_Bytes.data(), m_Bytes.size());
    uint32_t sig = 0;
    uint16_t nameLen = 0, extraLen = 0;
    if (!all.U32(e.localOffset, &sig) || sig != kLocalSignature || !all.Has(e.localOffset, kLocalSize) ||
        !all.U16(e.localOffset + kLocalNameLenOffset, &nameLen) ||
        !all.U16(e.localOffset + kLocalExtraLenOffset, &extraLen))
        return false;
    // The lengths come from the local header because its extra field may differ in length from the
    // one in the directory. Sizes, method and CRC still come from the directory entry.
    const size_t dataOffset = static_cast<size_t>(e.localOffset) + kLocalSize + nameLen + extraLen;
    if (!all.Has(dataOffset, e.packedSize))
        return false;
    const uint8_t* packed = m_Bytes.data() + dataOffset;
    std::vector<uint8_t> data(e.size);
    if (e.method == kMethodStored) {
        if (e.packedSize != e.size)
            return false;
        std::copy(packed, packed + e.size, data.begin());
    } else if (e.method == kMethodDeflated) {
        z_stream zs{};
        // Negative window bits select raw deflate: zip entries carry no zlib header or trailer.
        if (inflateInit2(&zs, -MAX_WBITS) != Z_OK)
            return false;
        zs.next_in = const_cast<Bytef*>(packed);
        zs.avail_in = e.packedSize;
        uint8_t spare = 0;
        // An empty vector may return a null pointer, which inflate rejects as output even with no
        // room asked for. The spare byte only supplies a valid address, since avail_out is then 0.
        zs.next_out = e.size ? data.data() : &spare;
        zs.avail_out = e.size;
        const int rc = inflate(&zs, Z_FINISH);
        const uLong produced = zs.total_out;
        inflateEnd(&zs);
        // The stream must end and fill the buffer exactly. A longer one runs out of output space
        // and never reaches Z_STREAM_END; a shorter one fails the count.
        if (rc != Z_STREAM_END || produced != e.size)
            return false;
    } else {
        return false;
    }
    // The CRC covers the uncompressed bytes, so one check serves both methods. The caller's vector
    // is replaced only after it passes.
    const uLong crc = crc32(crc32(0L, Z_NULL, 0), data.data(), static_cast<uInt>(data.size()));
    if (crc != e.crc)
        return false;
    *out = std::move(data);
    return true;
}

bool CZipArchive::ReadFile(const CString& name, std::vector<uint8_t>* out) const {
    size_t index = 0;
    return Find(name, &index) && Read(index, out);
}

} // namespace DuiLib
