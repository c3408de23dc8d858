// CVolumeList: classification of the system's drive letters into fixed, RAW and removable volumes.
#include "disk/VolumeList.h"

#include "app/EngineTexts.h"
#include "disk/VolumeGeometry.h"
#include "platform/Format.h"

namespace {

// The first UTF-16 unit is compared as a number, so an empty root fails, "A:\" and "B:\" fail, and
// "C:\" (67 > 66) passes.
bool AboveB(const CString& root) { return root.GetLength() > 0 && root.GetAt(0) > u'B'; }

// Only a to z change, by 32: 'c' (99) becomes 'C' (67). No locale takes part.
char16_t FoldAscii(char16_t c) { return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - 32) : c; }

} // namespace

bool CVolumeList::SameRootNoCase(const CString& a, const CString& b) {
    // Equal lengths let one index serve both strings in the loop.
    if (a.GetLength() != b.GetLength())
        return false;
    for (int i = 0; i < a.GetLength(); ++i)
        if (FoldAscii(a.GetAt(i)) != FoldAscii(b.GetAt(i)))
            return false;
    return true;
}

// Appends to the arrays without emptying them, so a fresh listing needs Clear first. A readable
// removable drive fails the fixed test as well and can land among the RAW records, until
// AddRemovableVolume takes it out.
bool CVolumeList::Enumerate() {
    std::vector<CString> roots;
    if (!m_Api.QueryDriveStrings(&roots))
        return false;
    for (const CString& root : roots) {
        // An empty string ends the list; roots after it are not looked at.
        if (root.GetLength() == 0)
            break;
        if (!AboveB(root))
            continue;
        if (!AddFixedVolume(root))
            (void)AddRawVolume(root);
    }
    return true;
}

bool CVolumeList::RefreshRemovable() {
    std::vector<CString> roots;
    if (!m_Api.QueryDriveStrings(&roots))
        return false;
    // Emptied only once the drive strings are in hand, so a failed query keeps the old records.
    // Pointers from GetRemovableVolume end here.
    m_Removable.clear();
    for (const CString& root : roots) {
        if (root.GetLength() == 0)
            break;
        if (AboveB(root))
            (void)AddRemovableVolume(root);
    }
    return true;
}

// Null when the drive type is not the wanted one or the volume information cannot be read. Later
// failures still give a record, with the fields concerned left at their defaults.
std::unique_ptr<VolumeInfo> CVolumeList::MakeReadable(const CString& root, uint32_t wantedType) {
    const uint32_t type = m_Api.QueryDriveType(root);
    CString label, fileSystem;
    if (type != wantedType || !m_Api.QueryVolumeInformation(root, &label, &fileSystem))
        return nullptr;
    auto info = std::make_unique<VolumeInfo>();
    info->m_DriveType = type;
    info->m_Root = root;
    info->m_Label = label;
    info->m_FileSystem = fileSystem;
    uint32_t spc = 0, bps = 0, freeClusters = 0, total = 0;
    // On failure the four figures stay 0, a total that differs from any non-empty volume's own, so
    // the boot sector's sizes replace them below.
    if (m_Api.QueryFreeSpace(root, &spc, &bps, &freeClusters, &total)) {
        info->m_SectorsPerCluster = spc;
        info->m_BytesPerSector = bps;
        info->m_FreeClusters = freeClusters;
        info->m_TotalClusters = total;
    }
    info->QueryDeviceInfo(m_Api);
    // The scan picks its reader by the file-system name, and a system may name a volume it only
    // maps (an image, a foreign format) after something else: the boot sector decides.
    tagVolumeGeometry geometry;
    if (m_Geometry && m_Geometry->ReadGeometry(info->DevicePath(), &geometry)) {
        // The free count is used only where the totals differ, so the allocation map is read only
        // then, and before ApplyVolumeGeometry takes its result.
        if (SystemFiguresDiffer(geometry, *info))
            (void)m_Geometry->CountFreeClusters(info->DevicePath(), &geometry);
        ApplyVolumeGeometry(geometry, info.get());
    }
    if (info->m_Label.GetLength() == 0)
        info->m_Label = GetEngineLangText(u"LocalDiskVolumeName");
    return info;
}

bool CVolumeList::AddFixedVolume(const CString& root) {
    auto info = MakeReadable(root, kDriveFixed);
    if (!info)
        return false;
    m_Fixed.push_back(std::move(info));
    return true;
}

bool CVolumeList::AddRemovableVolume(const CString& root) {
    if (m_Api.QueryDriveType(root) != kDriveRemovable)
        return false;
    CString label, fileSystem;
    if (!m_Api.QueryVolumeInformation(root, &label, &fileSystem))
        return false;
    // The drive became readable: it leaves the RAW array.
    for (auto it = m_Raw.begin(); it != m_Raw.end(); ++it) {
        // This keeps a root in one array only. Erasing invalidates the iterator, hence the break.
        if (SameRootNoCase((*it)->m_Root, root)) {
            m_Raw.erase(it);
            break;
        }
    }
    auto info = MakeReadable(root, kDriveRemovable);
    if (!info)
        return false;
    m_Removable.push_back(std::move(info));
    return true;
}

bool CVolumeList::AddRawVolume(const CString& root) {
    const uint32_t type = m_Api.QueryDriveType(root);
    // Other types pass, removable ones included.
    if (type == kDriveCdRom || type == kDriveRemote)
        return false;
    auto info = std::make_unique<VolumeInfo>();
    info->m_DriveType = type;
    info->m_Root = root;
    info->m_FileSystem = u"RAW";
    // With one byte a sector and one sector a cluster, the cluster count is the length in bytes:
    // 1,048,576 bytes give 1,048,576 clusters.
    info->m_SectorsPerCluster = 1;
    info->m_BytesPerSector = 1;
    // The length query opens the volume's device and closes it before it returns.
    uint64_t length = 0;
    if (m_Api.GetDeviceLength(info->DevicePath(), &length)) {
        info->m_Length = length;
        // The count is capped to 32 bits: 5,368,709,120 bytes give 4,294,967,295 clusters, while
        // m_Length takes the uncapped figure.
        const uint32_t clusters = length > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(length);
        info->m_TotalClusters = clusters;
        info->m_FreeClusters = clusters;
    }
    info->QueryDeviceInfo(m_Api);
    // Tested after QueryDeviceInfo because that call fills the length too; a drive without any
    // length is not listed.
    if (info->m_Length == 0)
        return false;
    info->m_Label = GetEngineLangText(u"LocalDiskVolumeName");
    m_Raw.push_back(std::move(info));
    return true;
}

// The list keeps ownership: the pointer lasts until its record is erased or its array cleared. The
// match is case-sensitive, so 'c' does not find "C:\".
const VolumeInfo* CVolumeList::FindVolumeByLetter(char16_t letter) const {
    for (const Array* a : {&m_Fixed, &m_Removable, &m_Raw})
        for (const auto& v : *a)
            if (v->m_Root.GetLength() > 0 && v->m_Root.GetAt(0) == letter)
                return v.get();
    return nullptr;
}

// The copy stays valid when the list changes; *out is untouched on failure.
bool CVolumeList::CopyVolumeByLetter(char16_t letter, VolumeInfo* out) const {
    const VolumeInfo* v = FindVolumeByLetter(letter);
    if (!v)
        return false;
    *out = *v;
    return true;
}

// Appends without clearing *out, so results of several calls can be gathered. A negative disk
// matches nothing.
bool CVolumeList::GetFixedVolumesOfDisk(int disk, std::vector<VolumeInfo>* out) const {
    bool any = false;
    for (const auto& v : m_Fixed)
        if (v->IsOnDisk(disk)) {
            out->push_back(*v);
            any = true;
        }
    return any;
}

bool CVolumeList::GetRemovableVolumesOfDisk(int disk, std::vector<VolumeInfo>* out) const {
    bool any = false;
    for (const auto& v : m_Removable)
        if (v->IsOnDisk(disk)) {
            out->push_back(*v);
            any = true;
        }
    return any;
}

// Mask 0x0C has bits 2 and 3 set and gives 'C'; the caller must clear that bit to reach 'D'.
char16_t CVolumeList::LetterFromUnitMask(uint32_t mask) {
    for (int i = 0; i < 26; ++i)
        if (mask & (1u << i))
            return static_cast<char16_t>(u'A' + i);
    return 0;
}

bool CVolumeList::AddVolumeByLetter(char16_t letter) {
    CString root(letter);
    root += u":\\";
    // The first success ends the chain. RAW comes last because it would also accept readable fixed
    // and removable drives.
    return AddRemovableVolume(root) || AddFixedVolume(root) || AddRawVolume(root);
}

bool CVolumeList::RemoveVolumeByLetter(char16_t letter) {
    for (Array* a : {&m_Fixed, &m_Removable, &m_Raw})
        for (auto it = a->begin(); it != a->end(); ++it)
            if ((*it)->m_Root.GetLength() > 0 && (*it)->m_Root.GetAt(0) == letter) {
                // Frees the record and returns at once, as the iterator is no longer valid.
                a->erase(it);
                return true;
            }
    return false;
}

bool CVolumeList::QueryVolumeDiskNumber(char16_t letter, std::pair<char16_t, int>* out) {
    // Builds "\\.\E:" without a trailing backslash, which names the volume device and not its root
    // directory.
    CString device(u"\\\\.\\");
    device += letter;
    device += u':';
    uint32_t disk = 0;
    // A volume whose extents cannot be read is on no known drive, not on drive 0.
    if (!m_Api.GetVolumeFirstDisk(device, &disk))
        return false;
    *out = {letter, static_cast<int>(disk)};
    return true;
}

// Replaces the contents of *out, unlike the per-disk getters, and returns the number of pairs.
int CVolumeList::CollectVolumeDisks(std::vector<std::pair<char16_t, int>>* out) const {
    out->clear();
    for (const Array* a : {&m_Fixed, &m_Removable, &m_Raw})
        for (const auto& v : *a) {
            const char16_t letter = v->m_Root.GetLength() > 0 ? v->m_Root.GetAt(0) : u'\0';
            out->push_back({letter, v->m_HasDeviceNumber ? static_cast<int>(v->m_Device.m_DeviceNumber) : -1});
        }
    return static_cast<int>(out->size());
}

// Frees every record, so pointers handed out earlier must not be used afterwards.
void CVolumeList::Clear() {
    m_Fixed.clear();
    m_Raw.clear();
    m_Removable.clear();
}
