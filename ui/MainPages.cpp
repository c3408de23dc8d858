// The main window's page decisions.
#include "ui/MainPages.h"

#include "platform/Format.h"

#include <algorithm>
#include <string_view>

namespace {

// Answers the main window's questions: which tab, command or Next button belongs to a mode or
// control name, whether a chosen volume can be scanned, how list rows read, and whether a
// destination collides with the scanned source. Names are looked up in constant tables where the
// first match wins, and a miss gives null or kNone. Volumes, disks and partitions arrive as
// arguments, and nothing is kept between calls. The tagScannedSource factories record what was
// scanned; JudgeDestination later reads that record according to its kind.
constexpr tagModeTab kModeTabs[] = {
    {1, kPageDiskList, u"PAGE_DISKLIST", u"tabDeletedFileRy", u"RecoverFileButton"},
    {2, kPagePartitionFormat, u"PAGE_PARTITIONFORMAT", u"tabFormattedRy", u"FormatHDButton"},
    {3, kPageRemovable, u"PAGE_REMOVEABLEDISKLIST", u"tabUSBRy", u"RecoverUButton"},
    {5, kPagePartitionRecv, u"PAGE_PARTITIONRECV", u"tabPartMissRy", u"PartitionLostButton"},
    {6, kPageSuperRecv, u"PAGE_SUPERRECV", u"tabDeepRy", u"OrkuReocverButton"},
};

// Names are views of string literals, so they stay valid for the whole run. Several names may
// share one command, as the two rescan buttons and the two view options do.
struct tagClickEntry {
    std::u16string_view m_Name;
    EMainCommand m_Command;
};

// First match wins, as the window's dispatcher reads it.
constexpr tagClickEntry kClickTable[] = {
    {u"btnClose", EMainCommand::kClose},
    {u"btnMax", EMainCommand::kMaximise},
    {u"btnMin", EMainCommand::kMinimise},
    {u"btnRestore", EMainCommand::kRestore},
    {u"btnMen", EMainCommand::kMainMenu},
    {u"RecoverFileButton", EMainCommand::kModeDeleted},
    {u"RecoverUButton", EMainCommand::kModeRemovable},
    {u"FormatHDButton", EMainCommand::kModeFormatted},
    {u"PartitionLostButton", EMainCommand::kModeLostPartition},
    {u"OrkuReocverButton", EMainCommand::kModeDeep},
    {u"btnPrevToHome", EMainCommand::kGoHome},
    {u"btnPrev_LostDiskListCtrl", EMainCommand::kPageHome},
    {u"btnPrevToPartRecv", EMainCommand::kPartitionRecvPage},
    {u"RecoverRecycleButton", EMainCommand::kModeRecycle},
    {u"btnPrev_ScanResult", EMainCommand::kLeaveResults},
    {u"btnRestoreFiles", EMainCommand::kRestoreFiles},
    {u"btnMainMenu", EMainCommand::kMainMenu},
    {u"btnReview", EMainCommand::kPreview},
    {u"btnPauseScan", EMainCommand::kPauseScanPage},
    {u"ScanRemoveableDiskTop", EMainCommand::kRescanRemovable},
    {u"ScanRemoveableDisk", EMainCommand::kRescanRemovable},
    {u"btnNext_ScanLostPart", EMainCommand::kNextFoundPartition},
    {u"btnSite", EMainCommand::kOpenSite},
    {u"btnQQLine", EMainCommand::kOpenChat},
    {u"btnUpdate", EMainCommand::kCheckUpdate},
    {u"btnNext_DiskList", EMainCommand::kDiskListPage},
    {u"btn_LoadVirtualDisk", EMainCommand::kLoadImage},
    {u"btnPrev_TypeList", EMainCommand::kPrevTypeList},
    {u"ListCheckAllType", EMainCommand::kCheckAllTypes},
    {u"btnNext_TypeList", EMainCommand::kNextTypeList},
    {u"checkSelectAll", EMainCommand::kCheckSelectAll},
    {u"btnNext_DiskListCtrl", EMainCommand::kNextDiskList},
    {u"btnNext_AllDiskListCtrl", EMainCommand::kNextFormatted},
    {u"btnNext_RemoveableCtrl", EMainCommand::kNextRemovable},
    {u"btnNext_LostDiskListCtrl", EMainCommand::kNextLostDiskList},
    {u"btnNext_HDListCtrl", EMainCommand::kNextLostPartition},
    {u"btnNext_HDPartListCtrl", EMainCommand::kNextDeepSource},
    {u"btnDeepScanPart", EMainCommand::kPartitionWizard},
    {u"optThumbView", EMainCommand::kViewOption},
    {u"optListView", EMainCommand::kViewOption},
    {u"optTypeFilter", EMainCommand::kFilterType},
    {u"optPathFilter", EMainCommand::kFilterPath},
    {u"optTimeFilter", EMainCommand::kFilterTime},
    {u"btnPause", EMainCommand::kPause},
    {u"btnResume", EMainCommand::kResume},
    {u"btnStop", EMainCommand::kStop},
    {u"btn_LoadData", EMainCommand::kLoadResult},
    {u"btn_AdvSetting", EMainCommand::kAdvancedSettings},
    {u"btnNext_DeepScan", EMainCommand::kNone},
    {u"SaveScanResultButton", EMainCommand::kSaveResult},
    {u"tabDeletedFileRy", EMainCommand::kTabDeleted},
    {u"tabUSBRy", EMainCommand::kTabRemovable},
    {u"tabFormattedRy", EMainCommand::kTabFormatted},
    {u"tabPartMissRy", EMainCommand::kTabLostPartition},
    {u"tabDeepRy", EMainCommand::kTabDeep},
};

// m_Next points to a string literal, so the pointer NextButtonOfList hands out stays valid and
// must not be freed.
struct tagActivateEntry {
    std::u16string_view m_List;
    const char16_t* m_Next;
};

// Maps a list to the button whose click it stands for; that name can go on to CommandOfControl:
// listDisk gives btnNext_DiskListCtrl, which gives kNextDiskList.
constexpr tagActivateEntry kActivateTable[] = {
    {u"listDisk", u"btnNext_DiskListCtrl"},
    {u"listAllDisk", u"btnNext_AllDiskListCtrl"},
    {u"listRemoveableDisk", u"btnNext_RemoveableCtrl"},
    {u"listLostDisk", u"btnNext_HDListCtrl"},
    {u"listHD", u"btnNext_HDListCtrl"},
    {u"listFindPart", u"btnNext_ScanLostPart"},
    {u"listMobileDisk", u"btnNext_MoblieDiskCtrl"},
    {u"listHDAndPart", u"btnNext_HDPartListCtrl"},
};

// These codes are the ones GetFileSystemCode returns, so a new file system has to be added in both
// places. An unknown kind gives an empty name, and the partition's row then ends after its size.
CString FileSystemNameOfKind(int kind) {
    switch (kind) {
    case 11: return u"FAT32";
    case 6: return u"FAT";
    case 7: return u"NTFS";
    case -7: return u"exFAT";
    default: return CString();
    }
}

bool SameDriveLetter(const CString& a, const CString& b) {
    // An unknown root matches nothing, not even another empty one; otherwise two missing roots
    // would count as the same drive.
    if (a.IsEmpty() || b.IsEmpty())
        return false;
    // Only the first two characters count, in either case, so "C:\" and "c:\Recovered" are the
    // same drive.
    return a.Left(2).CompareNoCase(b.Left(2)) == 0;
}

} // namespace

const tagModeTab* FindModeTab(int mode) {
    for (const tagModeTab& tab : kModeTabs)
        if (tab.m_Mode == mode)
            return &tab;
    // Modes without a row, such as 4, end here, so callers must be ready for null.
    return nullptr;
}

// The whole name must match exactly, including case. kNone is the answer both for an unlisted name
// and for btnNext_DeepScan, which is listed with it, so a caller cannot tell the two apart.
EMainCommand CommandOfControl(const CString& name) {
    for (const tagClickEntry& entry : kClickTable)
        if (entry.m_Name == name.View())
            return entry.m_Command;
    return EMainCommand::kNone;
}

const char16_t* NextButtonOfList(const CString& listName) {
    for (const tagActivateEntry& entry : kActivateTable)
        if (entry.m_List == listName.View())
            return entry.m_Next;
    return nullptr;
}

EVolumeNext DecideVolumeNext(int selection, const VolumeInfo* volume, bool supportedFileSystem) {
    // The order matters: a missing selection is reported before the volume is looked at, and the
    // file system only counts once there is a volume with a root.
    if (selection < 0)
        return EVolumeNext::kSelectDisk;
    if (!volume || volume->m_Root.IsEmpty())
        return EVolumeNext::kNothing;
    return supportedFileSystem ? EVolumeNext::kStartScan : EVolumeNext::kUnknownFileSystem;
}

int UsedSpacePercent(uint32_t totalClusters, uint32_t freeClusters) {
    // Besides avoiding a division by zero, this keeps the unsigned subtraction below from wrapping
    // when more clusters are reported free than exist.
    if (totalClusters == 0 || freeClusters >= totalClusters)
        return 0;
    // 64 bits are needed because used × 100 can pass 32 bits. With 1000 clusters and 250 free, 750
    // × 100 / 1000 gives 75; fractions are dropped.
    const uint64_t used = static_cast<uint64_t>(totalClusters) - freeClusters;
    return static_cast<int>(std::min<uint64_t>(100, used * 100 / totalClusters));
}

CString VolumeRowName(const VolumeInfo& volume) {
    return FormatText(u"%s (%s)", volume.m_Label, volume.m_Root);
}

CString VolumeRowInfo(const CString& diskInfoFormat, const VolumeInfo& volume) {
    CString out;
    // The format is supplied by the caller and is filled in the order file system, free size,
    // total size. When it cannot be filled, the row shows the bare format text instead of nothing.
    if (TryFormatText(&out, diskInfoFormat.GetString(), volume.m_FileSystem, volume.FormatFreeSize(),
                      volume.FormatTotalSize()))
        return out;
    return diskInfoFormat;
}

CString DiskRowName(const PhysicalDiskInfo& disk) {
    // The size is rounded to whole GB on its own first, so 465.7 appears as 466, and then goes
    // into the row as text.
    const CString size = FormatText(u"%.0f", static_cast<double>(disk.m_SizeGB));
    return FormatText(u"HD%d: %s (%s GB)", disk.m_DriveNumber, disk.m_Model, size);
}

CString DiskRowInfo(const PhysicalDiskInfo& disk) {
    // A temporary partition spanning the whole disk borrows FormatSize, so disk and partition
    // sizes are written the same way.
    PartitionEntry whole;
    whole.m_SectorCount = disk.m_SectorCount;
    return whole.FormatSize();
}

CString LostPartitionRowName(const PartitionEntry& partition, const CString& defaultName) {
    // Binds to one of two existing strings without a copy; both outlive this call.
    const CString& name = partition.m_Name.IsEmpty() ? defaultName : partition.m_Name;
    // The trailing space in the format separates the closing bracket from the file system name
    // added after it.
    return FormatText(u"%s (%s) ", name, partition.FormatSize()) + FileSystemNameOfKind(partition.m_Type);
}

int GetFileSystemCode(int mode, const VolumeInfo* volume, const PartitionEntry* partition) {
    // Mode 5, the lost-partition tab, takes its code from the partition's own type; the other
    // modes ignore the partition and translate the volume's file system name. 0 means unknown or
    // nothing chosen.
    if (mode == 5)
        return partition ? partition->m_Type : 0;
    if (!volume)
        return 0;
    const CString& name = volume->m_FileSystem;
    // Each comparison covers the whole name regardless of case, so "FAT" does not catch "FAT32"
    // and the order of the tests is free.
    if (name.CompareNoCase(u"NTFS") == 0)
        return 7;
    if (name.CompareNoCase(u"FAT32") == 0)
        return 11;
    if (name.CompareNoCase(u"FAT") == 0)
        return 6;
    if (name.CompareNoCase(u"exFAT") == 0)
        return -7;
    return 0;
}

const VolumeInfo* FindVolumeByRoot(const CVolumeList& volumes, const CString& root) {
    // Without this, an empty root would match the first volume that has none.
    if (root.IsEmpty())
        return nullptr;
    // Fixed volumes are searched first, then removable and raw ones, so the earlier group wins if
    // a root appears twice. The pointer returned is the list's own, not a copy made here.
    for (int i = 0; i < volumes.GetFixedCount(); ++i)
        if (volumes.GetFixedVolume(i)->m_Root.CompareNoCase(root) == 0)
            return volumes.GetFixedVolume(i);
    for (int i = 0; i < volumes.GetRemovableCount(); ++i)
        if (volumes.GetRemovableVolume(i)->m_Root.CompareNoCase(root) == 0)
            return volumes.GetRemovableVolume(i);
    for (int i = 0; i < volumes.GetRawCount(); ++i)
        if (volumes.GetRawVolume(i)->m_Root.CompareNoCase(root) == 0)
            return volumes.GetRawVolume(i);
    return nullptr;
}

tagHomeButtonRects SwapHomeButtonsForRemovableFirst(const tagHomeButtonRects& rects) {
    tagHomeButtonRects out = rects;
    // The three places rotate: removable takes deleted's, deleted takes formatted's and formatted
    // takes removable's. Reading from rects and writing to out keeps an earlier step from
    // overwriting what a later one needs.
    std::copy(std::begin(rects.m_Deleted), std::end(rects.m_Deleted), out.m_Removable);
    std::copy(std::begin(rects.m_Formatted), std::end(rects.m_Formatted), out.m_Deleted);
    std::copy(std::begin(rects.m_Removable), std::end(rects.m_Removable), out.m_Formatted);
    return out;
}

tagScannedSource tagScannedSource::Volume(const VolumeInfo& volume) {
    tagScannedSource s;
    s.m_Kind = EScannedKind::kVolume;
    s.m_Root = volume.m_Root;
    // -1 marks an unknown disk. JudgeDestination compares volumes by root alone and does not read
    // this number for them.
    s.m_DiskNumber = volume.m_HasDeviceNumber ? static_cast<int>(volume.m_Device.m_DeviceNumber) : -1;
    return s;
}

tagScannedSource tagScannedSource::PhysicalDrive(int disk) {
    tagScannedSource s;
    s.m_Kind = EScannedKind::kPhysicalDrive;
    s.m_DiskNumber = disk;
    return s;
}

// Judged by its disk number, as a whole drive is: a lost partition is recorded without a root to
// compare.
tagScannedSource tagScannedSource::LostPartition(int disk) {
    tagScannedSource s;
    s.m_Kind = EScannedKind::kLostPartition;
    s.m_DiskNumber = disk;
    return s;
}

tagScannedSource tagScannedSource::ImageFile() {
    tagScannedSource s;
    s.m_Kind = EScannedKind::kImageFile;
    return s;
}

EDestinationVerdict JudgeDestination(const tagScannedSource& source, const CString& destinationRoot,
                                     int destinationDisk) {
    switch (source.m_Kind) {
    case EScannedKind::kVolume:
        // Only the drive letter decides, so another volume on the same physical disk is still
        // allowed.
        return SameDriveLetter(source.m_Root, destinationRoot) ? EDestinationVerdict::kSameVolume
                                                               : EDestinationVerdict::kAllowed;
    case EScannedKind::kPhysicalDrive:
    case EScannedKind::kLostPartition:
        // The source number must be 0 or more, so an unknown source of -1 does not match a
        // destination that is also -1.
        return source.m_DiskNumber >= 0 && destinationDisk == source.m_DiskNumber ? EDestinationVerdict::kSameDisk
                                                                                  : EDestinationVerdict::kAllowed;
    case EScannedKind::kNone:
    case EScannedKind::kImageFile:
    case EScannedKind::kRecycleBins:
        break;
    }
    // Reached by the kinds with no drive or disk to compare, such as an image file; any
    // destination is allowed for them.
    return EDestinationVerdict::kAllowed;
}

bool LangKeyOfLayoutText(const CString& text, CString* key) {
    // A lone "@" is refused as well, since it would leave an empty key. "@Title" yields "Title";
    // on false, key is left as it was.
    if (text.GetLength() < 2 || text[0] != u'@')
        return false;
    *key = text.Mid(1);
    return true;
}

tagViewOptionColours ViewOptionColours(int viewMode) {
    // The marked option takes the band's bright blue, the other the panel's white.
    constexpr uint32_t kMarked = 0xFF00B7EF;
    constexpr uint32_t kPlain = 0xFFFFFFFF;
    tagViewOptionColours colours;
    colours.m_Thumb = viewMode == 0 ? kMarked : kPlain;
    colours.m_List = viewMode == 0 ? kPlain : kMarked;
    return colours;
}

CString ImageFileDialogFilter(const CString& imageTypesName, const CString& allFilesName) {
    static constexpr char16_t kImagePatterns[] = u"*.img;*.dd;*.raw;*.bin;*.iso;*.vhd;*.001";
    CString filter = imageTypesName;
    filter += u" (";
    filter += kImagePatterns;
    filter += u")";
    filter += CString(u'\0');
    filter += kImagePatterns;
    filter += CString(u'\0');
    filter += allFilesName;
    filter += u" (*.*)";
    filter += CString(u'\0');
    filter += u"*.*";
    filter += CString(u'\0');
    filter += CString(u'\0');
    return filter;
}

bool IsSameLostPartition(const PartitionEntry& a, const PartitionEntry& b) {
    // A partition found by its boot sector keeps the volume's start in its hidden sectors: the
    // volume begins at the sum, as the search itself compares them.
    return a.m_DiskNumber == b.m_DiskNumber && a.m_StartSector + a.m_HiddenSectors == b.m_StartSector + b.m_HiddenSectors;
}

tagSavedPartition SavedPartitionOf(const PartitionEntry& p) {
    tagSavedPartition saved;
    saved.m_DiskNumber = p.m_DiskNumber;
    saved.m_BytesPerSector = p.m_BytesPerSector;
    saved.m_Bootable = p.m_Bootable;
    saved.m_PartitionType = p.m_Type;
    saved.m_TableStyle = p.m_TableStyle;
    saved.m_StartSector = p.m_StartSector;
    saved.m_SectorCount = p.m_SectorCount;
    saved.m_HiddenSectors = p.m_HiddenSectors;
    saved.m_Name = p.m_Name;
    saved.m_TypeGuidText = p.m_TypeGuid;
    return saved;
}

PartitionEntry PartitionOfSaved(const tagSavedPartition& saved) {
    PartitionEntry entry;
    entry.m_DiskNumber = saved.m_DiskNumber;
    entry.m_BytesPerSector = saved.m_BytesPerSector;
    entry.m_Type = saved.m_PartitionType;
    entry.m_TableStyle = saved.m_TableStyle;
    entry.m_StartSector = saved.m_StartSector;
    entry.m_SectorCount = saved.m_SectorCount;
    entry.m_HiddenSectors = saved.m_HiddenSectors;
    return entry;
}
