// MakeRecoverFile: the recoverer of a volume's file system.
#pragma once

#include "engine/recovery/RecoverFile.h"

#include <memory>

/// The recoverer for a file-system name as the volume reports it ("NTFS", "FAT32", "FAT", "exFAT");
/// null for any other.
std::unique_ptr<CRecoverFile> MakeRecoverFile(const CString& fileSystemName, IScanOwner* progress);
