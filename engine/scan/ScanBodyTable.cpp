// CScanBodyTable and the program's list of scan bodies.
#include "engine/scan/ScanBodyTable.h"

#include "engine/scan/FATFamilyScan.h"
#include "engine/scan/NTFSScan.h"
#include "engine/scan/RecycleBinScan.h"
#include "engine/deepscan/SuperRecover.h"

void CScanBodyTable::Set(EScanBody kind, const CString& fileSystemName, ScanBodyFn body) {
    for (auto it = m_Entries.begin(); it != m_Entries.end(); ++it) {
        if (it->kind == kind && it->fileSystemName == fileSystemName) {
            if (body)
                it->body = body;
            else
                m_Entries.erase(it);
            return;
        }
    }
    if (body)
        m_Entries.push_back({kind, fileSystemName, body});
}

ScanBodyFn CScanBodyTable::Find(EScanBody kind, const CString& fileSystemName) const {
    for (const auto& e : m_Entries) {
        if (e.kind == kind && e.fileSystemName == fileSystemName)
            return e.body;
    }
    return nullptr;
}

void InstallScanBodies(CScanBodyTable* table) {
    // The walks of each file system join this list as they are written.
    table->Set(EScanBody::kDirectories, u"NTFS", &NTFSScanDirectories);
    table->Set(EScanBody::kDirectories, u"FAT32", &FAT32ScanDirectories);
    table->Set(EScanBody::kDirectories, u"FAT", &FAT16ScanDirectories);
    table->Set(EScanBody::kDirectories, u"exFAT", &ExFATScanDirectories);
    table->Set(EScanBody::kFormatted, u"NTFS", &NTFSScanFormatted);
    table->Set(EScanBody::kFormatted, u"FAT32", &FAT32ScanFormatted);
    table->Set(EScanBody::kFormatted, u"FAT", &FAT16ScanFormatted);
    table->Set(EScanBody::kFormatted, u"exFAT", &ExFATScanFormatted);
    table->Set(EScanBody::kRecycleBin, CString(), &ScanRecycleBin);
    table->Set(EScanBody::kDeepScan, CString(), &SuperRecover);
}
