// The scrambling key of scan-result files.
#include "engine/resultfile/ResultFileKey.h"

#include "app/AppGlobals.h"

CResultFileKey CResultFileKey::FromAppFolder() {
    return CResultFileKey(g_AppDir);
}

uint8_t CResultFileKey::Byte(uint64_t index) const {
    const uint64_t n = static_cast<uint64_t>(m_Folder.GetLength());
    if (n == 0)
        return 0;
    return static_cast<uint8_t>(m_Folder.GetAt(static_cast<int>(index % n)) & 0xFF);
}

void CResultFileKey::Apply(uint8_t* data, size_t length, uint64_t index) const {
    const uint8_t key = Byte(index);
    for (size_t i = 0; i < length; ++i)
        data[i] ^= key;
}
