// CRecoverFileExFAT: the copy of the FAT family made once for this volume type.
#include "engine/recovery/RecoverFileExFAT.h"

template class CRecoverFileFATFamily<tagExFATRecoverTraits>;
