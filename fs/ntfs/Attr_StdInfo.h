// CAttr_StdInfo: $STANDARD_INFORMATION, the times and file attributes of a record.
#pragma once

#include "fs/ntfs/AttrResident.h"

#include <cstdint>

/// $STANDARD_INFORMATION. Times are FILETIME values (100 ns units since 1601).
class CAttr_StdInfo : public CAttrResident {
public:
    CAttr_StdInfo(CByteSpan header, CFileRecord* record);

    /// The write, creation and access times converted to local time (a time that cannot be
    /// converted is given as stored); creation and access may be null.
    void GetFileTime(uint64_t* write, uint64_t* creation, uint64_t* access) const;
    /// The file-attribute bits (0x800 compressed, 0x4000 encrypted ...).
    uint32_t GetFileAttributes() const { return m_FileAttributes; }
    /// The times as stored (UTC).
    uint64_t GetCreationTime() const { return m_Creation; }
    uint64_t GetWriteTime() const { return m_Write; }
    uint64_t GetAccessTime() const { return m_Access; }

    /// A UTC FILETIME as local time, or the value itself when it cannot be converted.
    static uint64_t FileTimeToLocal(uint64_t utc);

private:
    uint64_t m_Creation = 0;
    uint64_t m_Write = 0;
    uint64_t m_Access = 0;
    uint32_t m_FileAttributes = 0;
};
