// CFileRecord: reading, checking and fixing up MFT records, and building their attributes.
#include "fs/ntfs/FileRecord.h"

#include "fs/ntfs/AttrBase.h"
#include "fs/ntfs/Attr_AttrList.h"
#include "fs/ntfs/Attr_Bitmap.h"
#include "fs/ntfs/Attr_Data.h"
#include "fs/ntfs/Attr_FileName.h"
#include "fs/ntfs/Attr_IndexAlloc.h"
#include "fs/ntfs/Attr_IndexRoot.h"
#include "fs/ntfs/Attr_StdInfo.h"
#include "fs/ntfs/Attr_VolInfo.h"
#include "fs/ntfs/Attr_VolName.h"
#include "fs/ntfs/IndexBlock.h"
#include "fs/ntfs/IndexEntry.h"
#include "fs/ntfs/NTFSFixup.h"
#include "fs/ntfs/NTFSVolume.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <new>
#include <set>

namespace {

constexpr uint32_t kSignature = 0x454C4946; // "FILE"
constexpr size_t kSequenceOffset = 16;      // u16
constexpr size_t kFirstAttrOffset = 20;     // u16
constexpr size_t kFlagsOffset = 22;         // u16
constexpr size_t kBytesInUseOffset = 24;    // u32
constexpr size_t kBaseRefOffset = 32;       // u64 file reference
constexpr size_t kAttrLengthOffset = 4;     // u32, from the attribute header
constexpr size_t kMinAttrLength = 16;

// $ATTRIBUTE_LIST entries: type u32 at 0, length u16 at 4, file reference u64 at 16; 26 bytes at least.
constexpr size_t kListEntryLengthOffset = 4;
constexpr size_t kListEntryReferenceOffset = 16;
constexpr size_t kMinListEntryLength = 26;
// Bounds of one record's attribute list: a file of millions of fragments needs a few thousand
// extension records; a damaged list must not make a scan read the whole MFT for one record.
constexpr uint64_t kMaxAttrListBytes = 1u << 20;
constexpr size_t kMaxExtensionRecords = 4096;
// B-trees of 4 KiB nodes are a handful of levels deep; deeper means a loop on disk.
constexpr int kMaxIndexDepth = 32;

// The list slot of a type, or -1 when the type has no list (not a multiple of 16, or outside
// 0x10..0x100).
int SlotOf(uint32_t type) {
    if (type % 16 != 0 || type < kAttrStandardInformation || type > 0x100)
        return -1;
    return static_cast<int>(type / 16 - 1);
}

// The mask bit of a type: bit (type / 16 - 1) modulo 32.
uint32_t MaskBitOf(uint32_t type) {
    return uint32_t{1} << ((type / 16 - 1) & 31);
}

} // namespace

struct CFileRecord::tagIndexWalk {
    CAttr_IndexAlloc* alloc = nullptr;
    std::set<uint64_t> visited;
    int depth = 0;
};

CFileRecord::CFileRecord(CNTFSVolume* volume) : m_Volume(volume) {}

CFileRecord::~CFileRecord() {
    ClearAttrs();
}

void CFileRecord::SetAttrMask(uint32_t mask) {
    m_AttrMask = mask | 3;
}

void CFileRecord::ClearAttrs() {
    // Attributes moved in from extension records go first: the $ATTRIBUTE_LIST that owns those
    // records sits in slot 1 and is deleted after them.
    for (int slot = kAttrSlotCount - 1; slot >= 0; --slot)
        m_Lists[slot].RemoveAll();
}

uint16_t CFileRecord::GetFlags() const {
    uint16_t flags = 0;
    return m_HasRecord && GetRecordBytes().U16(kFlagsOffset, &flags) ? flags : 0;
}

uint16_t CFileRecord::GetSequenceNumber() const {
    uint16_t sequence = 0;
    return m_HasRecord && GetRecordBytes().U16(kSequenceOffset, &sequence) ? sequence : 0;
}

uint64_t CFileRecord::GetBaseRef() const {
    uint64_t ref = 0;
    return m_HasRecord && GetRecordBytes().U64(kBaseRefOffset, &ref) ? (ref & kReferenceMask) : 0;
}

CByteSpan CFileRecord::GetRecordBytes() const {
    return m_HasRecord ? CByteSpan(m_Bytes, m_Size) : CByteSpan();
}

bool CFileRecord::ReadRawRecord(uint64_t n) {
    const uint32_t size = m_Volume ? m_Volume->GetFileRecordSize() : 0;
    uint64_t offset = 0;
    if (size == 0 || !CheckedMul(n, size, &offset))
        return false;
    m_Buffer.resize(size);
    m_Bytes = m_Buffer.data();
    m_Size = m_Buffer.size();
    uint32_t got = 0;
    CAttrBase* mft = m_Volume->GetMftData();
    if (n > kLastFixedRecord && mft)
        return mft->ReadData(offset, m_Buffer.data(), size, &got) && got == size;
    uint64_t at = 0;
    return CheckedAdd(m_Volume->GetMftOffset(), offset, &at) &&
           m_Volume->ReadVolume(at, m_Buffer.data(), size, &got) && got == size;
}

bool CFileRecord::CheckRecord() {
    uint32_t signature = 0;
    const CByteSpan bytes(m_Bytes, m_Size);
    return bytes.U32(0, &signature) && signature == kSignature && ApplyNTFSFixup(m_Bytes, m_Size);
}

bool CFileRecord::ParseFileRecord(uint64_t n) {
    ClearAttrs();
    m_HasRecord = false;
    if (!ReadRawRecord(n)) {
        m_RecordNumber = kNoReference;
        return false;
    }
    m_RecordNumber = n;
    m_HasRecord = CheckRecord();
    return m_HasRecord;
}

bool CFileRecord::ParseRecordFromBuffer(uint64_t n, CByteSpan image) {
    ClearAttrs();
    m_HasRecord = false;
    const uint32_t size = m_Volume ? m_Volume->GetFileRecordSize() : 0;
    if (size == 0 || image.Size() < size) {
        m_RecordNumber = kNoReference;
        return false;
    }
    m_Buffer.assign(image.Data(), image.Data() + size);
    m_Bytes = m_Buffer.data();
    m_Size = m_Buffer.size();
    m_RecordNumber = n;
    m_HasRecord = CheckRecord();
    return m_HasRecord;
}

bool CFileRecord::ParseRecordInPlace(uint64_t n, uint8_t* image, size_t size) {
    ClearAttrs();
    m_HasRecord = false;
    const uint32_t recordSize = m_Volume ? m_Volume->GetFileRecordSize() : 0;
    if (recordSize == 0 || !image || size != recordSize) {
        m_RecordNumber = kNoReference;
        return false;
    }
    m_Bytes = image;
    m_Size = size;
    m_RecordNumber = n;
    m_HasRecord = CheckRecord();
    return m_HasRecord;
}

bool CFileRecord::ParseAttrs() {
    ClearAttrs();
    if (!m_HasRecord)
        return false;
    const CByteSpan record = GetRecordBytes();
    uint16_t first = 0;
    uint32_t inUse = 0;
    if (!record.U16(kFirstAttrOffset, &first) || !record.U32(kBytesInUseOffset, &inUse))
        return false;
    // Attributes lie in the used part of the record; a used size that does not fit the record is
    // damaged and the record size bounds the walk instead.
    const size_t limit = inUse > first && inUse <= record.Size() ? inUse : record.Size();
    size_t pos = first;
    // Every step advances by at least the smallest attribute header, so the walk ends.
    for (;;) {
        uint32_t type = 0, length = 0;
        if (pos > limit || limit - pos < 8 || !record.U32(pos, &type) || type == kAttrEnd ||
            !record.U32(pos + kAttrLengthOffset, &length))
            break;
        if (length < kMinAttrLength || length > limit - pos)
            break; // a zero or damaged length ends the walk with what was seen
        if (m_AttrMask & MaskBitOf(type)) {
            if (!ParseAttr(record.Sub(pos, length)))
                return false;
            if (IsEncrypted() || IsCompressed())
                return false;
        }
        pos += length;
    }
    JoinExtents();
    return true;
}

bool CFileRecord::ParseAttr(CByteSpan header) {
    uint32_t type = 0;
    if (!header.U32(0, &type))
        return false;
    if (type % 16 != 0 && type >= kAttrStandardInformation && type <= 0x100)
        return true; // not a type of the format: nothing to build
    const int slot = SlotOf(type);
    if (slot < 0)
        return false;
    CSList<CFileRecord>* extensionRecords = nullptr;
    CAttrBase* attr = AllocAttr(header, type, &extensionRecords);
    if (!attr)
        return false;
    if (!attr->IsValid()) {
        delete attr; // a damaged attribute is left out; the rest of the record still counts
        return true;
    }
    if (!m_Lists[slot].Append(attr))
        return false;
    if (extensionRecords)
        ExpandAttrList(attr, extensionRecords);
    return true;
}

CAttrBase* CFileRecord::AllocAttr(CByteSpan header, uint32_t type, CSList<CFileRecord>** extensionRecords) {
    uint8_t nonResident = 0;
    (void)header.U8(8, &nonResident);
    switch (type) {
    case kAttrStandardInformation:
        return new (std::nothrow) CAttr_StdInfo(header, this);
    case kAttrAttributeList:
        if (nonResident) {
            auto* list = new (std::nothrow) CAttr_AttrList<CAttrNonResident>(header, this);
            if (list)
                *extensionRecords = &list->GetExtensionRecords();
            return list;
        } else {
            auto* list = new (std::nothrow) CAttr_AttrList<CAttrResident>(header, this);
            if (list)
                *extensionRecords = &list->GetExtensionRecords();
            return list;
        }
    case kAttrFileName:
        return new (std::nothrow) CAttr_FileName(header, this);
    case kAttrVolumeName:
        return new (std::nothrow) CAttr_VolName(header, this);
    case kAttrVolumeInformation:
        return new (std::nothrow) CAttr_VolInfo(header, this);
    case kAttrData:
        if (nonResident)
            return new (std::nothrow) CAttr_Data<CAttrNonResident>(header, this);
        return new (std::nothrow) CAttr_Data<CAttrResident>(header, this);
    case kAttrIndexRoot:
        return new (std::nothrow) CAttr_IndexRoot(header, this);
    case kAttrIndexAllocation:
        return new (std::nothrow) CAttr_IndexAlloc(header, this);
    case kAttrBitmap:
        if (nonResident)
            return new (std::nothrow) CAttr_Bitmap<CAttrNonResident>(header, this);
        return new (std::nothrow) CAttr_Bitmap<CAttrResident>(header, this);
    default:
        if (nonResident)
            return new (std::nothrow) CAttrNonResident(header, this);
        return new (std::nothrow) CAttrResident(header, this);
    }
}

void CFileRecord::ExpandAttrList(CAttrBase* list, CSList<CFileRecord>* records) {
    if (m_RecordNumber == kNoReference || !m_Volume)
        return;
    const uint64_t size = std::min(list->GetDataSize(nullptr), kMaxAttrListBytes);
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    uint32_t got = 0;
    if (size == 0 || !list->ReadData(0, bytes.data(), static_cast<uint32_t>(size), &got))
        return;
    const CByteSpan entries(bytes.data(), got);

    // First the records to load, each once, with the masked types the list places in it, in the
    // order the list names them.
    std::vector<std::pair<uint64_t, uint32_t>> wanted;
    std::map<uint64_t, size_t> index;
    size_t pos = 0;
    for (;;) {
        uint32_t type = 0;
        uint16_t length = 0;
        uint64_t ref = 0;
        if (!entries.U32(pos, &type) || !entries.U16(pos + kListEntryLengthOffset, &length) ||
            !entries.U64(pos + kListEntryReferenceOffset, &ref))
            break;
        if (length < kMinListEntryLength || length > entries.Size() - pos)
            break;
        const int slot = SlotOf(type);
        if (slot < 0)
            break;
        const uint64_t record = ref & kReferenceMask;
        // The list itself never lives in an extension record; an entry saying so would make the
        // walk recurse.
        if (record != m_RecordNumber && type != kAttrAttributeList && (m_AttrMask & MaskBitOf(type))) {
            auto it = index.find(record);
            if (it == index.end()) {
                if (wanted.size() >= kMaxExtensionRecords)
                    break;
                index.emplace(record, wanted.size());
                wanted.emplace_back(record, 0);
                it = index.find(record);
            }
            wanted[it->second].second |= uint32_t{1} << slot;
        }
        pos += length;
    }

    for (const auto& [record, mask] : wanted) {
        auto* extension = new (std::nothrow) CFileRecord(m_Volume);
        if (!extension)
            return;
        extension->m_AttrMask = mask; // just these types: an extension record has no list of its own
        // A record reused by another file says so in its base reference; it is not ours.
        if (!extension->ParseFileRecord(record) || extension->GetBaseRef() != m_RecordNumber) {
            delete extension;
            continue;
        }
        (void)extension->ParseAttrs();
        for (int slot = 0; slot < kAttrSlotCount; ++slot) {
            if (mask & (uint32_t{1} << slot))
                m_Lists[slot].TakeAll(extension->m_Lists[slot]);
        }
        if (!records->Append(extension))
            return;
    }
}

void CFileRecord::JoinExtents() {
    for (auto& list : m_Lists) {
        if (list.GetCount() < 2)
            continue;
        std::vector<CAttrNonResident*> joined;
        for (size_t i = 0; i < list.GetCount(); ++i) {
            auto* head = dynamic_cast<CAttrNonResident*>(list.GetAt(i));
            if (!head || head->GetStartVcn() != 0 ||
                std::find(joined.begin(), joined.end(), head) != joined.end())
                continue;
            std::vector<CAttrNonResident*> later;
            for (size_t j = 0; j < list.GetCount(); ++j) {
                auto* extent = dynamic_cast<CAttrNonResident*>(list.GetAt(j));
                if (extent && extent != head && extent->GetStartVcn() != 0 &&
                    extent->GetName() == head->GetName())
                    later.push_back(extent);
            }
            std::sort(later.begin(), later.end(), [](const CAttrNonResident* a, const CAttrNonResident* b) {
                return a->GetStartVcn() < b->GetStartVcn();
            });
            for (CAttrNonResident* extent : later) {
                if (!head->AppendExtent(*extent))
                    break;
                joined.push_back(extent);
            }
        }
        if (!joined.empty()) {
            list.RemoveWhere([&](const CAttrBase& attr) {
                return std::find(joined.begin(), joined.end(), &attr) != joined.end();
            });
        }
    }
}

CAttrBase* CFileRecord::FindFirstAttr(uint32_t type) {
    const int slot = SlotOf(type);
    return slot < 0 ? nullptr : m_Lists[slot].GetFirst();
}

CAttrBase* CFileRecord::FindNextAttr(uint32_t type) {
    const int slot = SlotOf(type);
    return slot < 0 ? nullptr : m_Lists[slot].GetNext();
}

const CAttrBase* CFileRecord::FirstOf(uint32_t type) const {
    const int slot = SlotOf(type);
    return slot < 0 ? nullptr : m_Lists[slot].GetAt(0);
}

int CFileRecord::GetFileName(char16_t* buffer, uint32_t size) const {
    const auto& names = m_Lists[SlotOf(kAttrFileName)];
    for (size_t i = 0; i < names.GetCount(); ++i) {
        const auto* name = static_cast<const CAttr_FileName*>(names.GetAt(i));
        if (name->IsLongName())
            return name->GetFileName(buffer, size);
    }
    return 0;
}

uint64_t CFileRecord::GetParentRef() const {
    const auto* name = static_cast<const CAttr_FileName*>(FirstOf(kAttrFileName));
    return name ? name->GetParentRef() : kNoReference;
}

void CFileRecord::GetFileTime(uint64_t* write, uint64_t* creation, uint64_t* access) const {
    const auto* info = static_cast<const CAttr_StdInfo*>(FirstOf(kAttrStandardInformation));
    if (info) {
        info->GetFileTime(write, creation, access);
        return;
    }
    if (write)
        *write = 0;
    if (creation)
        *creation = 0;
    if (access)
        *access = 0;
}

bool CFileRecord::IsCompressed() const {
    const auto* info = static_cast<const CAttr_StdInfo*>(FirstOf(kAttrStandardInformation));
    return info && (info->GetFileAttributes() & kFileAttributeCompressed);
}

bool CFileRecord::IsEncrypted() const {
    const auto* info = static_cast<const CAttr_StdInfo*>(FirstOf(kAttrStandardInformation));
    return info && (info->GetFileAttributes() & kFileAttributeEncrypted);
}

CAttrBase* CFileRecord::FindStream(const char16_t* name) const {
    const auto& streams = m_Lists[SlotOf(kAttrData)];
    CAttrBase* fallback = nullptr;
    for (size_t i = 0; i < streams.GetCount(); ++i) {
        CAttrBase* data = streams.GetAt(i);
        if (name) {
            if (!data->IsUnnamed() && data->GetName() == name)
                return data;
            continue;
        }
        if (!data->IsUnnamed())
            continue;
        // An extent that could not be joined to the start of its stream is not the stream.
        const auto* extent = dynamic_cast<const CAttrNonResident*>(data);
        if (!extent || extent->GetStartVcn() == 0)
            return data;
        if (!fallback)
            fallback = data;
    }
    return fallback;
}

bool CFileRecord::BeginIndexWalk(tagIndexWalk* walk) {
    auto* root = static_cast<CAttr_IndexRoot*>(m_Lists[SlotOf(kAttrIndexRoot)].GetAt(0));
    if (!root || !root->IsFileNameIndex())
        return false;
    // The blocks below a root are those of the $INDEX_ALLOCATION of the same name ("$I30").
    auto& allocations = m_Lists[SlotOf(kAttrIndexAllocation)];
    for (size_t i = 0; i < allocations.GetCount(); ++i) {
        if (allocations.GetAt(i)->GetName() == root->GetName()) {
            walk->alloc = static_cast<CAttr_IndexAlloc*>(allocations.GetAt(i));
            break;
        }
    }
    return true;
}

bool CFileRecord::FindSubEntry(const char16_t* name, CIndexEntry* out) {
    tagIndexWalk walk;
    if (!name || !out || !BeginIndexWalk(&walk))
        return false;
    auto* root = static_cast<CAttr_IndexRoot*>(m_Lists[SlotOf(kAttrIndexRoot)].GetAt(0));
    return SearchNode(*root, name, out, &walk);
}

bool CFileRecord::FindSubEntryInBlock(uint64_t vcn, const char16_t* name, CIndexEntry* out) {
    tagIndexWalk walk;
    if (!name || !out || !BeginIndexWalk(&walk))
        return false;
    return SearchChild(vcn, name, out, &walk);
}

bool CFileRecord::SearchNode(CSList<CIndexEntry>& node, const char16_t* name, CIndexEntry* out,
                             tagIndexWalk* walk) {
    for (size_t i = 0; i < node.GetCount(); ++i) {
        const CIndexEntry* entry = node.GetAt(i);
        if (entry->HasName()) {
            const int order = entry->Compare(name);
            if (order == 0)
                return out->CopyFrom(*entry);
            if (order > 0)
                continue;
            if (!entry->HasSubNode())
                return false;
        } else if (!entry->HasSubNode()) {
            continue;
        }
        // A miss below goes on with the next entry of this node, which keeps a lookup working on
        // an index sorted slightly differently from our upper-case rules.
        if (SearchChild(entry->GetSubNodeVCN(), name, out, walk))
            return true;
    }
    return false;
}

bool CFileRecord::SearchChild(uint64_t vcn, const char16_t* name, CIndexEntry* out, tagIndexWalk* walk) {
    uint64_t block = 0;
    if (!walk->alloc || walk->depth >= kMaxIndexDepth || !walk->alloc->VcnToBlock(vcn, &block) ||
        !walk->visited.insert(block).second)
        return false; // no blocks, too deep, or a block seen before: a loop on disk
    CIndexBlock node;
    if (!walk->alloc->ReadIndexBlock(block, &node))
        return false;
    ++walk->depth;
    const bool found = SearchNode(node, name, out, walk);
    --walk->depth;
    return found;
}

bool CFileRecord::TraverseSubEntries(const std::function<void(const CIndexEntry&)>& visit) {
    tagIndexWalk walk;
    if (!BeginIndexWalk(&walk))
        return false;
    auto* root = static_cast<CAttr_IndexRoot*>(m_Lists[SlotOf(kAttrIndexRoot)].GetAt(0));
    VisitNode(*root, visit, &walk);
    return true;
}

bool CFileRecord::TraverseSubNode(uint64_t vcn, const std::function<void(const CIndexEntry&)>& visit) {
    tagIndexWalk walk;
    if (!BeginIndexWalk(&walk))
        return false;
    VisitChild(vcn, visit, &walk);
    return true;
}

void CFileRecord::VisitNode(CSList<CIndexEntry>& node, const std::function<void(const CIndexEntry&)>& visit,
                            tagIndexWalk* walk) {
    for (size_t i = 0; i < node.GetCount(); ++i) {
        const CIndexEntry* entry = node.GetAt(i);
        if (entry->HasSubNode())
            VisitChild(entry->GetSubNodeVCN(), visit, walk);
        if (entry->HasName())
            visit(*entry);
    }
}

void CFileRecord::VisitChild(uint64_t vcn, const std::function<void(const CIndexEntry&)>& visit,
                             tagIndexWalk* walk) {
    uint64_t block = 0;
    if (!walk->alloc || walk->depth >= kMaxIndexDepth || !walk->alloc->VcnToBlock(vcn, &block) ||
        !walk->visited.insert(block).second)
        return;
    CIndexBlock node;
    if (!walk->alloc->ReadIndexBlock(block, &node))
        return;
    ++walk->depth;
    VisitNode(node, visit, walk);
    --walk->depth;
}
