// CVolumeList: the mounted volumes from "C:\" on, as fixed, unformatted ("RAW") and removable records.
#pragma once

#include "disk/VolumeGeometry.h"
#include "disk/VolumeInfo.h"
#include "platform/VolumeApi.h"

#include <memory>
#include <utility>
#include <vector>

/// The volumes of the system in three arrays; a root is held by at most one. Filled and read on the
/// user-interface thread; workers take copies of the records they use (CopyVolumeByLetter).
class CVolumeList {
public:
    /// Over the system's calls, or over a table of answers in tests. With a geometry reader, a
    /// readable volume's boot sector names its file system, and its sizes where the system's are
    /// another's (see ApplyVolumeGeometry).
    explicit CVolumeList(IVolumeApi& api = GetSystemVolumeApi(), IVolumeGeometryReader* geometry = nullptr)
        : m_Api(api), m_Geometry(geometry) {}
    CVolumeList(const CVolumeList&) = delete;
    CVolumeList& operator=(const CVolumeList&) = delete;

    /// Lists every root above "B:": fixed when readable, else RAW. False when the drive strings
    /// cannot be read.
    [[nodiscard]] bool Enumerate();
    /// Lists the removable volumes again; false only when the drive strings cannot be read.
    [[nodiscard]] bool RefreshRemovable();
    [[nodiscard]] bool AddFixedVolume(const CString& root);
    [[nodiscard]] bool AddRemovableVolume(const CString& root);
    [[nodiscard]] bool AddRawVolume(const CString& root);

    const VolumeInfo* GetFixedVolume(int i) const { return At(m_Fixed, i); }
    const VolumeInfo* GetRawVolume(int i) const { return At(m_Raw, i); }
    const VolumeInfo* GetRemovableVolume(int i) const { return At(m_Removable, i); }
    int GetFixedCount() const { return static_cast<int>(m_Fixed.size()); }
    int GetRawCount() const { return static_cast<int>(m_Raw.size()); }
    int GetRemovableCount() const { return static_cast<int>(m_Removable.size()); }

    /// The first record whose root begins with exactly that character (fixed, removable, RAW).
    const VolumeInfo* FindVolumeByLetter(char16_t letter) const;
    /// A copy of that record, for a worker; false when there is none.
    [[nodiscard]] bool CopyVolumeByLetter(char16_t letter, VolumeInfo* out) const;
    /// Appends copies of the fixed (or removable) records on that drive; true when any was appended.
    bool GetFixedVolumesOfDisk(int disk, std::vector<VolumeInfo>* out) const;
    bool GetRemovableVolumesOfDisk(int disk, std::vector<VolumeInfo>* out) const;

    /// 'A' + the index of the lowest set bit among the low 26 bits; 0 when none is set.
    static char16_t LetterFromUnitMask(uint32_t mask);
    [[nodiscard]] bool AddVolumeByLetter(char16_t letter);
    [[nodiscard]] bool RemoveVolumeByLetter(char16_t letter);
    /// The letter and the disk of the first extent of the letter's volume; false when the volume
    /// cannot be opened or the extents cannot be read.
    [[nodiscard]] bool QueryVolumeDiskNumber(char16_t letter, std::pair<char16_t, int>* out);
    /// The letter and drive of every record (fixed, removable, RAW); -1 for a drive not known.
    int CollectVolumeDisks(std::vector<std::pair<char16_t, int>>* out) const;

    void Clear();

private:
    using Array = std::vector<std::unique_ptr<VolumeInfo>>;
    static const VolumeInfo* At(const Array& a, int i) {
        return i >= 0 && static_cast<size_t>(i) < a.size() ? a[static_cast<size_t>(i)].get() : nullptr;
    }
    std::unique_ptr<VolumeInfo> MakeReadable(const CString& root, uint32_t wantedType);
    static bool SameRootNoCase(const CString& a, const CString& b);

    IVolumeApi& m_Api;
    IVolumeGeometryReader* m_Geometry = nullptr;
    Array m_Fixed;
    Array m_Raw;
    Array m_Removable;
};
