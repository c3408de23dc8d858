// CScanBodyTable and the program's list of scan bodies.
#include "engine/ScanBodyTable.h"

// Maps a pair of scan kind and file-system name to a function through a linear search over a short
// list. Set replaces a matching entry in place, so a pair occurs at most once and Find's first
// match is the only one.
void CScanBodyTable::Set(EScanBody kind, const CString& fileSystemName, ScanBodyFn body) {
    for (auto it = m_Entries.begin(); it != m_Entries.end(); ++it) {
        if (it->kind == kind && it->fileSystemName == fileSystemName) {
            // Erasing invalidates the loop's iterator, so the return below must follow without
            // another step.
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
    // The walks of each file system join this list as they are written, for example
    // table->Set(EScanBody::kDirectories, u"NTFS", &NTFSScanDirectories).
    (void)table;
}
