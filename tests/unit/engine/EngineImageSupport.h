// Helpers of the engine tests on real images: a drive mapped to an image, a scan run to its end.
#pragma once

#include "engine/FileItem.h"
#include "engine/scan/ScanContext.h"
#include "engine/ScanOwner.h"
#include "platform/String.h"
#include "support/TestSupport.h"

#include <memory>
#include <string>
#include <vector>

/// The drive letter every test maps its image to.
constexpr char16_t kTestDrive = u'E';

/// Maps "\\.\E:" to an image for the life of the object, with the engine's texts fixed ("LostDir"
/// for the lost-folder text), and restores both afterwards.
class CMappedDrive {
public:
    CMappedDrive(const CString& image, const CString& fileSystem);
    ~CMappedDrive();
    const tagScanVolume& Volume() const { return m_Volume; }

private:
    tagScanVolume m_Volume;
};

/// What one scan gave its owner.
struct tagScanOutcome {
    bool started = false;
    bool finished = false; ///< WM_SCAN_FINISHED arrived
    std::vector<std::unique_ptr<CFileItem>> files;
    std::vector<tagOwnerMessageBox> boxes;
};

/// Runs a mode-1 scan of the mapped volume through CScanDiskDlg and a queue owner, to its end.
tagScanOutcome RunDeletedScan(const tagScanVolume& volume, const CString& startFolder, bool subfolders);

/// The full path the engine gives a file ("E:\Docs\a.txt") as a manifest path ("Docs/a.txt").
std::string ManifestPathOf(const CFileItem& item);
