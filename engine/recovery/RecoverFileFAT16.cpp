// CRecoverFileFAT16: the copy of the FAT family made once for this volume type.
#include "engine/recovery/RecoverFileFAT16.h"

template class CRecoverFileFATFamily<tagFAT16RecoverTraits>;
