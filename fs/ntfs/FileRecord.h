// CFileRecord: one MFT record, checked and fixed up, with the attribute objects built from it.
#pragma once

#include "fs/ntfs/NTFSConstants.h"
#include "fs/ntfs/SList.h"
#include "platform/ByteSpan.h"

#include <cstdint>
#include <functional>
#include <vector>

class CAttrBase;
class CIndexEntry;
class CNTFSVolume;

/// An MFT record. ParseFileRecord reads one by number (records 0 to 15 at the boot sector's MFT
/// place, later ones through $MFT's runs), checks its "FILE" signature and fixup; ParseAttrs builds
/// the attributes of the types in the mask into 16 lists, one per type 0x10 to 0x100. An
/// $ATTRIBUTE_LIST is followed to the extension records it names (bounded, each loaded once, only
/// those that say they belong to this record), their attributes of the masked types joining the
/// lists, and the extents of one non-resident attribute are joined into the one that starts at
/// VCN 0, so a large or very fragmented file reads whole. A record object is reused for many
/// records; attributes borrow its buffer and die with the next parse.
class CFileRecord {
public:
    explicit CFileRecord(CNTFSVolume* volume);
    virtual ~CFileRecord();
    CFileRecord(const CFileRecord&) = delete;
    CFileRecord& operator=(const CFileRecord&) = delete;

    /// Keeps mask | 3: $STANDARD_INFORMATION and $ATTRIBUTE_LIST are always built. Bit
    /// (type / 16 - 1) stands for a type.
    void SetAttrMask(uint32_t mask);
    uint32_t GetAttrMask() const { return m_AttrMask; }

    /// Reads record n and checks it; attributes are not built. False when the read fails (the
    /// record number is then all ones) or the signature or fixup is wrong (the number stays n).
    [[nodiscard]] bool ParseFileRecord(uint64_t n);
    /// The same from a record image of at least the volume's record size (copied).
    [[nodiscard]] bool ParseRecordFromBuffer(uint64_t n, CByteSpan image);
    /// The same without a copy: the fixup is applied to image itself (the volume's record size),
    /// which the caller keeps unchanged until the next parse, as the attributes point into it.
    [[nodiscard]] bool ParseRecordInPlace(uint64_t n, uint8_t* image, size_t size);
    /// Builds the attributes of the masked types. False when a masked attribute has a type outside
    /// 0x10..0x100 or the file is compressed or encrypted (its contents cannot be read raw).
    [[nodiscard]] bool ParseAttrs();
    /// Deletes every attribute object.
    void ClearAttrs();

    /// The first attribute of a type (null when none or outside 0x10..0x100); FindNextAttr gives the
    /// following ones of that type (one cursor per type).
    CAttrBase* FindFirstAttr(uint32_t type);
    CAttrBase* FindNextAttr(uint32_t type);
    /// The name of the first $FILE_NAME outside the DOS namespace, copied with a terminator: its
    /// length; minus the length when the buffer is too short; 0 when there is none.
    int GetFileName(char16_t* buffer, uint32_t size) const;
    /// The parent record of the first $FILE_NAME; all ones when there is none.
    uint64_t GetParentRef() const;
    /// The local write, creation and access times of $STANDARD_INFORMATION (FILETIME values), all
    /// zero without it; creation and access may be null.
    void GetFileTime(uint64_t* write, uint64_t* creation, uint64_t* access) const;
    /// With a null name the unnamed $DATA, else the named $DATA whose name is exactly name.
    CAttrBase* FindStream(const char16_t* name) const;
    /// The record is not in use (flags bit 0 clear).
    bool IsDeleted() const { return (GetFlags() & 1) == 0; }
    /// The record is a directory (flags bit 1).
    bool IsDirectory() const { return (GetFlags() & 2) != 0; }
    bool IsCompressed() const;
    bool IsEncrypted() const;

    /// Looks a name up in the directory's index (attributes parsed with mask 0x300); the entry is
    /// copied into out, an owning entry.
    [[nodiscard]] bool FindSubEntry(const char16_t* name, CIndexEntry* out);
    /// The same lookup from the index block a child VCN names.
    [[nodiscard]] bool FindSubEntryInBlock(uint64_t vcn, const char16_t* name, CIndexEntry* out);
    /// Calls visit for every named entry of the directory, the entries of a child node before the
    /// entry that leads to it. False when the record has no file-name index.
    bool TraverseSubEntries(const std::function<void(const CIndexEntry&)>& visit);
    /// The same from the index block a child VCN names.
    bool TraverseSubNode(uint64_t vcn, const std::function<void(const CIndexEntry&)>& visit);

    CNTFSVolume* GetVolume() const { return m_Volume; }
    /// The record number given to the last parse; all ones when none.
    uint64_t GetRecordNumber() const { return m_RecordNumber; }
    /// Whether a record was read and passed its checks.
    bool HasRecord() const { return m_HasRecord; }
    /// The record's header flags (0 without a record).
    uint16_t GetFlags() const;
    /// The sequence number of the record header.
    uint16_t GetSequenceNumber() const;
    /// The base record an extension record belongs to (48 bits); 0 for a base record.
    uint64_t GetBaseRef() const;
    /// The record's bytes, fixup applied (empty without a record).
    CByteSpan GetRecordBytes() const;

private:
    struct tagIndexWalk;

    bool ReadRawRecord(uint64_t n);
    bool CheckRecord();
    bool ParseAttr(CByteSpan header);
    CAttrBase* AllocAttr(CByteSpan header, uint32_t type, CSList<CFileRecord>** extensionRecords);
    void ExpandAttrList(CAttrBase* list, CSList<CFileRecord>* records);
    void JoinExtents();
    const CAttrBase* FirstOf(uint32_t type) const;
    bool SearchNode(CSList<CIndexEntry>& node, const char16_t* name, CIndexEntry* out, tagIndexWalk* walk);
    bool SearchChild(uint64_t vcn, const char16_t* name, CIndexEntry* out, tagIndexWalk* walk);
    void VisitNode(CSList<CIndexEntry>& node, const std::function<void(const CIndexEntry&)>& visit,
                   tagIndexWalk* walk);
    void VisitChild(uint64_t vcn, const std::function<void(const CIndexEntry&)>& visit, tagIndexWalk* walk);
    bool BeginIndexWalk(tagIndexWalk* walk);

    CNTFSVolume* m_Volume;
    std::vector<uint8_t> m_Buffer;
    uint8_t* m_Bytes = nullptr; ///< the record parsed: m_Buffer's bytes or the caller's image
    size_t m_Size = 0;
    bool m_HasRecord = false;
    uint64_t m_RecordNumber = kNoReference;
    uint32_t m_AttrMask = ~uint32_t{0};
    CSList<CAttrBase> m_Lists[kAttrSlotCount];
};
