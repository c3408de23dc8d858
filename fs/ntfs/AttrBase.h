// CAttrBase: one attribute of an MFT record, the root of the resident and non-resident kinds.
#pragma once

#include "platform/ByteSpan.h"

#include <cstdint>
#include <string>

class CFileRecord;
class CNTFSVolume;

/// An attribute as its header describes it. The header is a view into the record buffer, which
/// the attribute must not outlive. An attribute whose header fields do not fit its length is not
/// valid and is never built into a record.
class CAttrBase {
public:
    /// header: the attribute's bytes (its length as the header gives it, already checked to lie
    /// in the record); record: the record it was built for.
    CAttrBase(CByteSpan header, CFileRecord* record);
    virtual ~CAttrBase();
    CAttrBase(const CAttrBase&) = delete;
    CAttrBase& operator=(const CAttrBase&) = delete;

    /// 1 when the data can be read (resident, or runs decoded without a fault).
    virtual int IsDataUsable() const = 0;
    /// The real size of the data; *allocated (may be null) receives the allocated size.
    virtual uint64_t GetDataSize(uint64_t* allocated) const = 0;
    /// Reads up to length bytes of data at offset; *read receives the bytes delivered.
    [[nodiscard]] virtual bool ReadData(uint64_t offset, void* buffer, uint32_t length, uint32_t* read) = 0;

    /// Copies the attribute's name and a terminator: the name's length; minus the length when the
    /// buffer has no room for name and terminator; 0 when the attribute is unnamed.
    int GetAttrName(char16_t* buffer, uint32_t size) const;
    bool IsUnnamed() const { return m_Name.empty(); }
    bool IsNonResident() const { return m_NonResident; }
    uint32_t GetType() const { return m_Type; }
    const std::u16string& GetName() const { return m_Name; }
    /// Whether the header's fields lie inside the attribute.
    bool IsValid() const { return m_Valid; }
    CByteSpan GetHeader() const { return m_Header; }
    CFileRecord* GetRecord() const { return m_Record; }

protected:
    CByteSpan m_Header;
    uint16_t m_BytesPerSector = 0;
    uint32_t m_ClusterSize = 0;
    uint32_t m_IndexBlockSize = 0;
    CNTFSVolume* m_Volume = nullptr;
    uint64_t m_StartOffset = 0;
    CFileRecord* m_Record = nullptr;
    bool m_Valid = false;

private:
    uint32_t m_Type = 0;
    bool m_NonResident = false;
    std::u16string m_Name;
};
