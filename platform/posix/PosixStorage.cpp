// Native side of structured storage: the system has none; callers use the program's own reader.
#include "platform/StructuredStorage.h"

bool HasSystemStorage() {
    return false;
}

bool ReadSystemStorageStream(const CString&, const CString&, uint32_t, std::vector<uint8_t>*) {
    return false;
}
