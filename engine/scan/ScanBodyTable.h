// CScanBodyTable: which function scans what, by kind of scan and file-system name.
#pragma once

#include "platform/String.h"

#include <cstdint>
#include <vector>

class CScanContext;

/// The kinds of work a scan worker runs; with the volume's file-system name they pick the body.
enum class EScanBody : uint8_t {
    kDirectories, ///< deleted files of a live file system (modes 1 and 3), by file system
    kFormatted,   ///< what a formatted volume held (mode 2), by file system
    kRecycleBin,  ///< the recycle bins of the fixed volumes (mode 4); file-system name empty
    kDeepScan,    ///< the signature scan (mode 6); file-system name empty
};

/// A scan body. It runs on the worker, calls scan.WaitToContinue() before every item and returns
/// when it is false; the control posts the final report and WM_SCAN_FINISHED after it.
using ScanBodyFn = void (*)(CScanContext& scan);

/// The bodies a scan engine can run. File-system names compare exactly ("NTFS", "FAT32", "FAT",
/// "exFAT"), as the volume reports them.
class CScanBodyTable {
public:
    /// Sets (or, with a null body, removes) the body of a kind and file system.
    void Set(EScanBody kind, const CString& fileSystemName, ScanBodyFn body);
    /// The body of a kind and file system, or null.
    ScanBodyFn Find(EScanBody kind, const CString& fileSystemName) const;

private:
    struct tagEntry {
        EScanBody kind;
        CString fileSystemName;
        ScanBodyFn body;
    };
    std::vector<tagEntry> m_Entries;
};

/// The program's scan bodies, one explicit list; every scan engine starts with it.
void InstallScanBodies(CScanBodyTable* table);
