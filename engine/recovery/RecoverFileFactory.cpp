// MakeRecoverFile: one recoverer class per file system.
#include "engine/recovery/RecoverFileFactory.h"

#include "engine/recovery/RecoverFileExFAT.h"
#include "engine/recovery/RecoverFileFAT16.h"
#include "engine/recovery/RecoverFileFAT32.h"
#include "engine/recovery/RecoverFileNTFS.h"

std::unique_ptr<CRecoverFile> MakeRecoverFile(const CString& fileSystemName, IScanOwner* progress) {
    if (fileSystemName == u"NTFS")
        return std::make_unique<CRecoverFileNTFS>(progress);
    if (fileSystemName == u"FAT32")
        return std::make_unique<CRecoverFileFAT32>(progress);
    if (fileSystemName == u"FAT")
        return std::make_unique<CRecoverFileFAT16>(progress);
    if (fileSystemName == u"exFAT")
        return std::make_unique<CRecoverFileExFAT>(progress);
    return nullptr;
}
