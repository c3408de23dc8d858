// CIndexEntry: index entry fields and the walk over a node's entries.
#include "fs/ntfs/IndexEntry.h"

#include "fs/ntfs/NTFSConstants.h"

namespace {

constexpr size_t kReferenceOffset = 0;  // u64 file reference
constexpr size_t kLengthOffset = 8;     // u16
constexpr size_t kKeyLengthOffset = 10; // u16
constexpr size_t kFlagsOffset = 12;     // u16
constexpr size_t kKeyOffset = 16;
constexpr size_t kHeaderSize = 16;
constexpr uint16_t kFlagSubNode = 0x01;
constexpr uint16_t kFlagLast = 0x02;

uint16_t FlagsOf(CByteSpan raw) {
    uint16_t flags = 0;
    return raw.U16(kFlagsOffset, &flags) ? flags : 0;
}

} // namespace

CIndexEntry::CIndexEntry() = default;

CIndexEntry::CIndexEntry(CByteSpan raw) : m_Owning(false), m_Raw(raw) {
    AttachKey();
}

bool CIndexEntry::AttachKey() {
    uint16_t keyLength = 0;
    if (!m_Raw.U16(kKeyLengthOffset, &keyLength) || keyLength == 0)
        return false;
    const CByteSpan key = m_Raw.Sub(kKeyOffset, keyLength);
    return !key.Empty() && SetFileName(key);
}

bool CIndexEntry::CopyFrom(const CIndexEntry& other) {
    if (!m_Owning)
        return false;
    DropName();
    m_Storage.assign(other.m_Raw.Data(), other.m_Raw.Data() + other.m_Raw.Size());
    m_Raw = CByteSpan(m_Storage.data(), m_Storage.size());
    AttachKey();
    return true;
}

bool CIndexEntry::HasSubNode() const {
    return (FlagsOf(m_Raw) & kFlagSubNode) != 0 && m_Raw.Size() >= kHeaderSize + 8;
}

bool CIndexEntry::IsLast() const {
    return (FlagsOf(m_Raw) & kFlagLast) != 0;
}

uint64_t CIndexEntry::GetSubNodeVCN() const {
    uint64_t vcn = 0;
    if (!HasSubNode() || !m_Raw.U64(m_Raw.Size() - 8, &vcn))
        return kNoReference;
    return vcn;
}

uint64_t CIndexEntry::GetFileReference() const {
    uint64_t ref = 0;
    return m_Raw.U64(kReferenceOffset, &ref) ? (ref & kReferenceMask) : kNoReference;
}

void CIndexEntry::DecodeEntries(CByteSpan area, CSList<CIndexEntry>* out) {
    size_t pos = 0;
    // Each entry is at least 16 bytes long, so the walk ends within the area.
    for (;;) {
        uint16_t length = 0, keyLength = 0, flags = 0;
        if (!area.U16(pos + kLengthOffset, &length) || !area.U16(pos + kKeyLengthOffset, &keyLength) ||
            !area.U16(pos + kFlagsOffset, &flags))
            break;
        if (length < kHeaderSize || !area.Has(pos, length) || keyLength > length - kHeaderSize)
            break;
        if ((flags & kFlagSubNode) && (length < kHeaderSize + 8 || keyLength > length - kHeaderSize - 8))
            break;
        if (!out->Append(new CIndexEntry(area.Sub(pos, length))))
            break;
        if (flags & kFlagLast)
            break;
        pos += length;
    }
}
