// The message-key table: each entry the Base64 form of the key named beside it.
#include "app/MessageKeys.h"

#include "app/Base64.h"

CString DecodeMessageKey(const char* entry) {
    // The keys are ASCII names, so their bytes read the same in any narrow code page.
    return CString::FromUtf8(CBase64::Decode(entry ? entry : ""));
}

// Entries in the order of the members; the unit test decodes each one and compares it with its name.
const tagMessageKeyTable g_MessageKeyTable = {
    "U2VsZWN0UmVjb3ZlckZpbGU=",         // SelectRecoverFile
    "U2VsZWN0UmVjb3ZlclR5cGU=",         // SelectRecoverType
    "RmlsZVJlY29yZFBhcnNlRXJy",         // FileRecordParseErr
    "Tm90U3VwcG9ydENvbXByZXNzZWQ=",     // NotSupportCompressed
    "Tm90U3VwcG9ydEVuY3J5cHRlZA==",     // NotSupportEncrypted
    "UmVhZERhdGFFcnI=",                 // ReadDataErr
    "Q3JlYXRlRmlsZUVycg==",             // CreateFileErr
    "RXJyb3JXaGVuUmVjb3Zlcg==",         // ErrorWhenRecover
    "RmlsZVN5c3RlbVVua25vdw==",         // FileSystemUnknow
    "UmVjb3ZlckRpZmZEcml2ZQ==",         // RecoverDiffDrive
    "RGlza05vU3BhY2U=",                 // DiskNoSpace
    "Tm9WZXJzaW9u",                     // NoVersion
    "SGFzVXBkYXRl",                     // HasUpdate
    "VXBkYXRpbmc=",                     // Updating
    "U2VsZWN0RGlzaw==",                 // SelectDisk
    "TlRGU0ludmFsaWQ=",                 // NTFSInvalid
    "RkFUMzJJbnZhbGlk",                 // FAT32Invalid
    "RkFUSW52YWxpZA==",                 // FATInvalid
    "ZXhGQVRJbnZhbGlk",                 // exFATInvalid
    "RXJyV2hlblJlYWRTZWN0b3I=",         // ErrWhenReadSector
    "U2Nhbm5pbmdIRA==",                 // ScanningHD
    "Rm91bmRMb3N0RHJpdmU=",             // FoundLostDrive
    "U2VsZWN0TG9zdFBhcnRpdGlvbg==",     // SelectLostPartition
    "aW5wdXRTdWdnZXN0",                 // inputSuggest
    "c3VnZ2VzdE9L",                     // suggestOK
    "c3VnZ2VzdEZhaWw=",                 // suggestFail
    "VW5pbnN0VGV4dA==",                 // UninstText
    "Tm90RW5vdWdoTWVtb3J5",             // NotEnoughMemory
    "RXJyV2hlbk9wZW5IaXN0b3J5T2JqZWN0", // ErrWhenOpenHistoryObject
    "V3JvbmdEYXRhRmlsZQ==",             // WrongDataFile
    "V3JvbmdEaXNr",                     // WrongDisk
    "UmVhZFJlc3VsdERhdGFFcnJvcg==",     // ReadResultDataError
    "QWRkT25seU9uZQ==",                 // AddOnlyOne
    "Tm9TdXBwb3J0VmlydHVhbERpc2s=",     // NoSupportVirtualDisk
    "Tm9TdXBwb3J0U2F2ZVZoZFJlc3VsdA==", // NoSupportSaveVhdResult
    "U2F2ZVJlc3VsdE9r",                 // SaveResultOk
    "SW5pdERsbEZhaWxlZA==",             // InitDllFailed
    "Tm9GaWxlQ2FuUmVjb3ZlcmVk",         // NoFileCanRecovered
    "SW5zdGFsbERlY29kZXI=",             // InstallDecoder
    // Further keys.
    "UmVjb3ZlckRpZmZEaXNr",             // RecoverDiffDisk
    "Q292ZXJFeGlzdEZpbGU=",             // CoverExistFile
    "UmVjb3ZlRmlsZTEwME0=",             // RecoveFile100M
    "UHJldmlld0ZpbGUxMDBN",             // PreviewFile100M
    "Tm90Q29tcGxldGVSZXN0b3Jl",         // NotCompleteRestore
    "Tm90UmVzdG9yZQ==",                 // NotRestore
    "UmVjb3ZlclNpbmdsZVN1Y2Nlc3M=",     // RecoverSingleSuccess
    "VXBkYXRlRmFpbA==",                 // UpdateFail
    "bm90RW5vdWdoTWVtb3J5",             // notEnoughMemory
    "U2NhbkZhaWxlZA==",                 // ScanFailed
    "U2VsZWN0UmVjdlR5cGU=",             // SelectRecvType
    "U2Nhbm5pbmdPdGhlckhE",             // ScanningOtherHD
    "RXJyb3JBY2Nlc3NMb3N0UGFydHRpb24=", // ErrorAccessLostParttion
    "RG9EZXB0aFNjYW4=",                 // DoDepthScan
    "dW5rbm93bkVycm9y",                 // unknownError
    "bm9EYXRhRmlsZQ==",                 // noDataFile
    "Q2hvb3NlRGF0YUZpbGU=",             // ChooseDataFile
    "RXJyV2hlbkRlbERhdGFGaWxl",         // ErrWhenDelDataFile
    "Tm9TdXBwb3J0U2F2ZURpcg==",         // NoSupportSaveDir
    "U2F2ZVJlc3VsdEludGVycnVwdA==",     // SaveResultInterrupt
    "UmVjb3ZlcldoZW5TY2FubmluZw==",     // RecoverWhenScanning
    "U3RvcFNjYW5Ub1JlY292ZXI=",         // StopScanToRecover
    "R29Ib21lV2hlblNjYW5uaW5n",         // GoHomeWhenScanning
    "Tm9QYXJ0aXRpb25DYW5SZWNvdmVyZWQ=", // NoPartitionCanRecovered
    "SW5wdXRTa2lwQmFkU2VjdG9y",         // InputSkipBadSector
    "RG93bmxvYWRDYW5jZWw=",             // DownloadCancel
};
