// CRecoverFileFAT32: the copy of the FAT family made once for this volume type.
#include "engine/recovery/RecoverFileFAT32.h"

template class CRecoverFileFATFamily<tagFAT32RecoverTraits>;
