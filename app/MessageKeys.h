// The message keys that the engine and the windows pass to the message boxes, stored Base64-encoded.
#pragma once

#include "platform/String.h"

/// One narrow text per key of the language file's "Message" section: the standard Base64 form
/// (RFC 4648 alphabet, "=" padding) of the key, which the message-box wrappers decode just before
/// the lookup. Members are named exactly as the keys; each says who passes it.
struct tagMessageKeyTable {
    const char* SelectRecoverFile;        ///< the recover command, nothing checked
    const char* SelectRecoverType;        ///< the deep-scan start, no type chosen
    const char* FileRecordParseErr;       ///< the NTFS recoverer
    const char* NotSupportCompressed;     ///< the NTFS recoverer
    const char* NotSupportEncrypted;      ///< the NTFS recoverer
    const char* ReadDataErr;              ///< the NTFS recoverer
    const char* CreateFileErr;            ///< every recoverer; formatted with the system error code
    const char* ErrorWhenRecover;         ///< every recoverer
    const char* FileSystemUnknow;         ///< the recovery worker and the page "next" handlers
    const char* RecoverDiffDrive;         ///< the recover and save commands
    const char* DiskNoSpace;              ///< the recovery worker
    const char* NoVersion;                ///< the manual update check
    const char* HasUpdate;                ///< the pending-installer question
    const char* Updating;                 ///< the update command while a check runs
    const char* SelectDisk;               ///< the page "next" handlers and the lost-partition wizard
    const char* NTFSInvalid;              ///< the NTFS scans and the lost-partition listing
    const char* FAT32Invalid;             ///< the FAT32 scan
    const char* FATInvalid;               ///< the FAT16 scan
    const char* exFATInvalid;             ///< the exFAT scan
    const char* ErrWhenReadSector;        ///< the lost-partition probe
    const char* ScanningHD;               ///< the lost-partition wizard
    const char* FoundLostDrive;           ///< the lost-partition wizard; formatted with the count
    const char* SelectLostPartition;      ///< the lost-partition wizard
    const char* inputSuggest;             ///< the feedback dialog
    const char* suggestOK;                ///< the feedback dialog
    const char* suggestFail;              ///< the feedback dialog
    const char* UninstText;               ///< the "/uninstall" switch
    const char* NotEnoughMemory;          ///< the scan-result loader
    const char* ErrWhenOpenHistoryObject; ///< the scan-result loader
    const char* WrongDataFile;            ///< the scan-result loader
    const char* WrongDisk;                ///< the scan-result loader
    const char* ReadResultDataError;      ///< the scan-result loader
    const char* AddOnlyOne;               ///< the advanced scan settings dialog
    const char* NoSupportVirtualDisk;     ///< the virtual-disk command
    const char* NoSupportSaveVhdResult;   ///< the save command
    const char* SaveResultOk;             ///< the save command
    const char* InitDllFailed;            ///< the format plug-in registry
    const char* NoFileCanRecovered;       ///< the end of a scan that found nothing
    const char* InstallDecoder;           ///< the media player
    // Further keys the table holds; no reachable code passes them.
    const char* RecoverDiffDisk;
    const char* CoverExistFile;
    const char* RecoveFile100M;
    const char* PreviewFile100M;
    const char* NotCompleteRestore;
    const char* NotRestore;
    const char* RecoverSingleSuccess;
    const char* UpdateFail;
    const char* notEnoughMemory;
    const char* ScanFailed;
    const char* SelectRecvType;
    const char* ScanningOtherHD;
    const char* ErrorAccessLostParttion;
    const char* DoDepthScan;
    const char* unknownError;
    const char* noDataFile;
    const char* ChooseDataFile;
    const char* ErrWhenDelDataFile;
    const char* NoSupportSaveDir;
    const char* SaveResultInterrupt;
    const char* RecoverWhenScanning;
    const char* StopScanToRecover;
    const char* GoHomeWhenScanning;
    const char* NoPartitionCanRecovered;
    const char* InputSkipBadSector;
    const char* DownloadCancel;
};

/// The table, filled from literals by static initialisation.
extern const tagMessageKeyTable g_MessageKeyTable;

/// The key an entry of the table stands for (its Base64 text decoded); empty for null. The one
/// decoder of the engine's message boxes and the windows' alike.
CString DecodeMessageKey(const char* entry);
