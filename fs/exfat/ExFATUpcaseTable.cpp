// CExFATUpcaseTable: the exFAT up-case table.
#include "fs/exfat/ExFATUpcaseTable.h"

uint32_t CExFATUpcaseTable::TableChecksum(CByteSpan bytes) {
    uint32_t sum = 0;
    for (size_t i = 0; i < bytes.Size(); ++i)
        sum = ((sum & 1) ? 0x80000000u : 0) + (sum >> 1) + bytes.Data()[i];
    return sum;
}

bool CExFATUpcaseTable::Load(CByteSpan bytes, uint32_t expectedChecksum) {
    m_Map.clear();
    if (bytes.Size() < 2 || bytes.Size() > kMaxBytes || bytes.Size() % 2 != 0 ||
        TableChecksum(bytes) != expectedChecksum)
        return false;
    std::vector<char16_t> map;
    map.reserve(65536);
    const size_t units = bytes.Size() / 2;
    for (size_t i = 0; i < units && map.size() < 65536; ++i) {
        const char16_t u = static_cast<char16_t>(CByteSpan::LoadU16(bytes.Data() + 2 * i));
        if (u == 0xFFFF && i + 1 < units) {
            // A run of units that map to themselves.
            const size_t run = CByteSpan::LoadU16(bytes.Data() + 2 * (i + 1));
            for (size_t k = 0; k < run && map.size() < 65536; ++k)
                map.push_back(static_cast<char16_t>(map.size()));
            ++i;
            continue;
        }
        map.push_back(u);
    }
    m_Map = std::move(map);
    return true;
}

uint16_t CExFATUpcaseTable::NameHash(const CString& name) const {
    uint16_t hash = 0;
    for (int i = 0; i < name.GetLength(); ++i) {
        const char16_t u = UpCase(name[i]);
        hash = static_cast<uint16_t>(((hash & 1) ? 0x8000 : 0) + (hash >> 1) + (u & 0xFF));
        hash = static_cast<uint16_t>(((hash & 1) ? 0x8000 : 0) + (hash >> 1) + (u >> 8));
    }
    return hash;
}
