// The main window's page decisions: pages and modes, the click table, the next buttons' checks, the
// texts of the source rows, and the record of the scanned source that judges a recovery destination.
#pragma once

#include "disk/PartitionEntry.h"
#include "disk/PhysicalDiskInfo.h"
#include "disk/VolumeInfo.h"
#include "disk/VolumeList.h"
#include "engine/resultfile/SavedPartition.h"
#include "platform/String.h"

#include <cstdint>

/// Pages of "tabMain"; for modes 1, 2, 3, 5 and 6 the page index equals the mode.
enum EMainPage : int {
    kPageHome = 0,
    kPageDiskList = 1,
    kPagePartitionFormat = 2,
    kPageRemovable = 3,
    kPageEmpty = 4,
    kPagePartitionRecv = 5,
    kPageSuperRecv = 6,
    kPageFileType = 7,
    kPageScan = 8,
    kPageScanResult = 9,
    kPageFindLostPart = 10,
    kMainPageCount = 21, ///< pages 11 to 20 are the phone pages (ui/PhonePages.h)
};

/// One mode of the home page: its page, the name of that page's mode strip and the strip's option.
struct tagModeTab {
    int m_Mode;
    int m_Page;
    const char16_t* m_Strip;
    const char16_t* m_Option;
    const char16_t* m_HomeButton;
};

/// The mode's row for modes 1, 2, 3, 5 and 6; null for any other.
const tagModeTab* FindModeTab(int mode);

/// What a click on a control of the main window does.
enum class EMainCommand {
    kNone,
    kClose,
    kMaximise,
    kMinimise,
    kRestore,
    kMainMenu,
    kModeDeleted,
    kModeRemovable,
    kModeFormatted,
    kModeLostPartition,
    kModeDeep,
    kGoHome,
    kPageHome,          ///< "btnPrev_LostDiskListCtrl": page 0 without the mode strip's reset
    kPartitionRecvPage, ///< "btnPrevToPartRecv": page 5
    kModeRecycle,
    kLeaveResults,
    kRestoreFiles,
    kPreview,
    kPauseScanPage,
    kRescanRemovable,
    kNextFoundPartition,
    kOpenSite,
    kOpenChat,
    kCheckUpdate,
    kDiskListPage, ///< "btnNext_DiskList": page 1
    kLoadImage,
    kPrevTypeList,
    kCheckAllTypes,
    kNextTypeList,
    kCheckSelectAll,
    kNextDiskList,
    kNextFormatted,
    kNextRemovable,
    kNextLostDiskList,
    kNextLostPartition,
    kNextDeepSource,
    kPartitionWizard,
    kViewOption,
    kFilterType,
    kFilterPath,
    kFilterTime,
    kPause,
    kResume,
    kStop,
    kLoadResult,
    kAdvancedSettings,
    kSaveResult,
    kTabDeleted,
    kTabRemovable,
    kTabFormatted,
    kTabLostPartition,
    kTabDeep,
};

/// The command of a clicked control, by its name (exact); kNone for names no handler knows.
EMainCommand CommandOfControl(const CString& name);

/// The next button a double click on a row of that list presses; null for other lists ("listFile"
/// previews instead, which the window decides).
const char16_t* NextButtonOfList(const CString& listName);

/// What a next button of a volume page does.
enum class EVolumeNext {
    kSelectDisk,        ///< no row selected: "SelectDisk"
    kNothing,           ///< the row's volume is gone or has no root
    kUnknownFileSystem, ///< "FileSystemUnknow"
    kStartScan,
};

/// The decision of a volume page's next button: the list's selection, the volume its row stands for
/// (null when it is gone) and whether the engine reads its file system.
EVolumeNext DecideVolumeNext(int selection, const VolumeInfo* volume, bool supportedFileSystem);

/// The used share of a volume in percent: (total - free) x 100 / total, 0 for a volume without
/// clusters, and within 0..100 whatever the counts say.
int UsedSpacePercent(uint32_t totalClusters, uint32_t freeClusters);

/// "diskName" of a volume row: "%s (%s)" with the label and the root.
CString VolumeRowName(const VolumeInfo& volume);
/// "diskInfo" of a volume row: the "DiskInfo" format with the file system, the free and the total
/// size; the format as it stands when its conversions do not take three texts.
CString VolumeRowInfo(const CString& diskInfoFormat, const VolumeInfo& volume);
/// "diskName" of a drive row: "HD%d: %s (%s GB)" with the number, the model and "%.0f" of the size.
CString DiskRowName(const PhysicalDiskInfo& disk);
/// The secondary line of a drive row: its size in bytes as the lists show sizes.
CString DiskRowInfo(const PhysicalDiskInfo& disk);
/// "diskName" of a lost-partition row: "%s (%s) " with the name (defaultName when it has none) and
/// the size, then the file system's name for kinds 11, 6, 7 and -7.
CString LostPartitionRowName(const PartitionEntry& partition, const CString& defaultName);

/// FileSystemKind of the scanned source: in mode 5 the partition's kind (0 without one), otherwise
/// by the volume's file-system name (case-insensitive), 0 for none or another name.
int GetFileSystemCode(int mode, const VolumeInfo* volume, const PartitionEntry* partition);

/// The volume of the list whose root equals root (case-insensitive), fixed, removable or RAW.
const VolumeInfo* FindVolumeByRoot(const CVolumeList& volumes, const CString& root);

/// The three home buttons that the "oem.ini" value URecoverIsFirst swaps, as rectangles in the order
/// deleted, formatted, removable; the removable button takes the deleted one's place, the deleted
/// the formatted one's and the formatted the removable one's.
struct tagHomeButtonRects {
    int32_t m_Deleted[4];
    int32_t m_Formatted[4];
    int32_t m_Removable[4];
};
tagHomeButtonRects SwapHomeButtonsForRemovableFirst(const tagHomeButtonRects& rects);

/// What the last scan read, so that a recovery never writes onto it.
enum class EScannedKind { kNone, kVolume, kPhysicalDrive, kImageFile, kLostPartition, kRecycleBins };

/// Why a destination is refused.
enum class EDestinationVerdict {
    kAllowed,
    kSameVolume, ///< "RecoverDiffDrive": the destination is the scanned volume
    kSameDisk,   ///< "RecoverDiffDisk": the destination lies on the scanned physical drive
};

/// The one record of the scanned source: set when a scan starts, read when a destination is chosen.
struct tagScannedSource {
    EScannedKind m_Kind = EScannedKind::kNone;
    CString m_Root;       ///< the scanned volume ("E:\"), for kVolume
    int m_DiskNumber = -1; ///< the scanned drive, for kPhysicalDrive and kLostPartition; the volume's
                           ///< drive for kVolume when known

    static tagScannedSource Volume(const VolumeInfo& volume);
    static tagScannedSource PhysicalDrive(int disk);
    static tagScannedSource LostPartition(int disk);
    static tagScannedSource ImageFile();
};

/// Judges a destination volume (its root, and its drive number or -1 when unknown) against the
/// scanned source: the scanned volume itself is refused, and so is every volume on a scanned drive.
EDestinationVerdict JudgeDestination(const tagScannedSource& source, const CString& destinationRoot,
                                     int destinationDisk);

/// A layout's text that names a language key ("@Key"): true with the key.
bool LangKeyOfLayoutText(const CString& text, CString* key);

/// The background colours of "optThumbView" and "optListView": the shown view's option stands out.
struct tagViewOptionColours {
    uint32_t m_Thumb = 0;
    uint32_t m_List = 0;
};
/// Tiles (view mode 0) mark "optThumbView", rows (any other mode) "optListView".
tagViewOptionColours ViewOptionColours(int viewMode);

/// The filter of the image-file dialog: the usual disk-image types first, then every file, as the
/// open-file dialog takes it (pairs of a name and its patterns, each ended by a zero, a zero after
/// the last), named by the language's texts.
CString ImageFileDialogFilter(const CString& imageTypesName, const CString& allFilesName);

/// Whether two found partitions are the same one: the same drive and the same first sector of the
/// volume (start plus hidden sectors; the search wizard and the quick search may each report it).
bool IsSameLostPartition(const PartitionEntry& a, const PartitionEntry& b);

/// The listed lost partition as a scan-result file stores it.
tagSavedPartition SavedPartitionOf(const PartitionEntry& partition);
/// The partition a loaded result lists again: its drive, sector size, type, table style and
/// extent (what the listing and the recovery read).
PartitionEntry PartitionOfSaved(const tagSavedPartition& saved);
