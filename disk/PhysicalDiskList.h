// CPhysicalDiskList: the physical drives 0 to 15 that open, from their identify data or their geometry.
#pragma once

#include "disk/PhysicalDiskInfo.h"
#include "platform/ByteSpan.h"
#include "platform/VolumeApi.h"

#include <memory>
#include <vector>

/// The drives "\\.\PhysicalDrive0" to 15 in drive-number order; drives that cannot be opened or
/// measured are absent, so a position need not equal the drive number.
class CPhysicalDiskList {
public:
    explicit CPhysicalDiskList(IVolumeApi& api = GetSystemVolumeApi()) : m_Api(api) {}
    CPhysicalDiskList(const CPhysicalDiskList&) = delete;
    CPhysicalDiskList& operator=(const CPhysicalDiskList&) = delete;

    /// Fills the list; true when at least one drive answered the identify command.
    bool Enumerate();
    /// Builds a record from 512 bytes of ATA identify data and appends it; false when the data is short.
    [[nodiscard]] bool AddFromIdentify(int drive, CByteSpan identify);
    /// Decodes the identify data of a drive; false when the data is short.
    [[nodiscard]] static bool DecodeIdentify(int drive, CByteSpan identify, PhysicalDiskInfo* out);
    /// The identify text of words first..last: two characters a word, high byte first, trailing
    /// blanks removed (never the first character).
    static CString IdentifyText(CByteSpan identify, int firstWord, int lastWord);
    /// The IDE command for a drive: IDENTIFY PACKET DEVICE when its bit of the device map says ATAPI.
    static uint8_t IdentifyCommand(uint8_t deviceMap, int drive);
    static uint8_t DriveHead(int drive) { return (drive & 1) ? 0xB0 : 0xA0; }

    int GetCount() const { return static_cast<int>(m_Disks.size()); }
    /// The record at position i, or null.
    const PhysicalDiskInfo* GetAt(int i) const;
    /// The record of that drive number, or null.
    const PhysicalDiskInfo* FindByDriveNumber(int drive) const;
    uint64_t GetDiskSize(int i) const { return GetAt(i) ? GetAt(i)->m_SizeBytes : 0; }
    float GetDiskSizeGB(int i) const { return GetAt(i) ? GetAt(i)->m_SizeGB : 0; }
    uint64_t GetDiskSectorCount(int i) const { return GetAt(i) ? GetAt(i)->m_SectorCount : 0; }
    void Clear() { m_Disks.clear(); }

private:
    IVolumeApi& m_Api;
    std::vector<std::unique_ptr<PhysicalDiskInfo>> m_Disks;
};
