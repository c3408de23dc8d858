// CAttr_StdInfo: times and file attributes.
#include "fs/ntfs/Attr_StdInfo.h"

#include "platform/Clock.h"

namespace {

constexpr size_t kCreationOffset = 0;        // FILETIME
constexpr size_t kWriteOffset = 8;           // FILETIME
constexpr size_t kAccessOffset = 24;         // FILETIME
constexpr size_t kFileAttributesOffset = 32; // u32
// The smallest $STANDARD_INFORMATION that NTFS writes (the 3.x form adds owner and security ids).
constexpr size_t kMinValueSize = 48;

constexpr uint64_t kTicksPerSecond = 10000000;
constexpr int64_t kSecondsFrom1601To1970 = 11644473600;

// Days from 1970-01-01 to a civil date (proleptic Gregorian).
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

} // namespace

CAttr_StdInfo::CAttr_StdInfo(CByteSpan header, CFileRecord* record) : CAttrResident(header, record) {
    if (!m_Valid || m_Value.Size() < kMinValueSize || !m_Value.U64(kCreationOffset, &m_Creation) ||
        !m_Value.U64(kWriteOffset, &m_Write) || !m_Value.U64(kAccessOffset, &m_Access) ||
        !m_Value.U32(kFileAttributesOffset, &m_FileAttributes))
        m_Valid = false;
}

uint64_t CAttr_StdInfo::FileTimeToLocal(uint64_t utc) {
    const int64_t seconds = static_cast<int64_t>(utc / kTicksPerSecond) - kSecondsFrom1601To1970;
    tagLocalTime t;
    if (!UtcToLocal(seconds, &t) || t.month < 1 || t.month > 12 || t.day < 1)
        return utc;
    const int64_t local =
        DaysFromCivil(t.year, static_cast<unsigned>(t.month), static_cast<unsigned>(t.day)) * 86400 +
        t.hour * 3600 + t.minute * 60 + t.second + kSecondsFrom1601To1970;
    if (local < 0)
        return utc;
    return static_cast<uint64_t>(local) * kTicksPerSecond + utc % kTicksPerSecond;
}

void CAttr_StdInfo::GetFileTime(uint64_t* write, uint64_t* creation, uint64_t* access) const {
    if (write)
        *write = FileTimeToLocal(m_Write);
    if (creation)
        *creation = FileTimeToLocal(m_Creation);
    if (access)
        *access = FileTimeToLocal(m_Access);
}
