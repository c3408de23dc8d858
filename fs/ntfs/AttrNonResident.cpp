// CAttrNonResident: data runs and reads through them.
#include "fs/ntfs/AttrNonResident.h"

#include "fs/ntfs/NTFSVolume.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr size_t kStartVcnOffset = 16;    // u64
constexpr size_t kLastVcnOffset = 24;     // u64; all ones when the attribute has no clusters
constexpr size_t kRunsOffsetOffset = 32;  // u16, mapping pairs from the header
constexpr size_t kAllocatedOffset = 40;   // u64
constexpr size_t kRealSizeOffset = 48;    // u64
constexpr size_t kInitializedOffset = 56; // u64
constexpr size_t kNonResidentHeaderSize = 64;

} // namespace

CAttrNonResident::CAttrNonResident(CByteSpan header, CFileRecord* record) : CAttrBase(header, record) {
    uint64_t lastVcn = 0;
    uint16_t runsOffset = 0;
    if (!m_Valid || header.Size() < kNonResidentHeaderSize || !header.U64(kStartVcnOffset, &m_StartVcn) ||
        !header.U64(kLastVcnOffset, &lastVcn) || !header.U16(kRunsOffsetOffset, &runsOffset) ||
        !header.U64(kAllocatedOffset, &m_Allocated) || !header.U64(kRealSizeOffset, &m_RealSize) ||
        !header.U64(kInitializedOffset, &m_Initialized) || runsOffset > header.Size()) {
        m_Valid = false;
        return;
    }
    m_Initialized = std::min(m_Initialized, m_RealSize);
    m_EndVcn = m_StartVcn;
    ParseDataRuns(header.From(runsOffset), static_cast<int64_t>(lastVcn));
}

bool CAttrNonResident::PickDataRun(CByteSpan pairs, size_t* pos, uint64_t* length, int64_t* offset,
                                   bool* hasOffset) {
    uint8_t h = 0;
    if (!pairs.U8(*pos, &h))
        return false;
    const size_t lengthSize = h & 0x0F;
    const size_t offsetSize = h >> 4;
    if (lengthSize == 0 || lengthSize > 8 || offsetSize > 8)
        return false;
    uint64_t count = 0;
    if (!pairs.UVar(*pos + 1, lengthSize, &count) || static_cast<int64_t>(count) <= 0)
        return false;
    int64_t delta = 0;
    if (offsetSize && !pairs.SVar(*pos + 1 + lengthSize, offsetSize, &delta))
        return false;
    *length = count;
    *offset = delta;
    *hasOffset = offsetSize != 0;
    *pos += 1 + lengthSize + offsetSize;
    return true;
}

void CAttrNonResident::ParseDataRuns(CByteSpan pairs, int64_t headerLastVcn) {
    const uint64_t clusterCount = m_Volume ? m_Volume->GetClusterCount() : 0;
    int64_t lcn = 0;
    uint64_t vcn = m_StartVcn;
    size_t pos = 0;
    m_Usable = true;
    // Every pair takes at least two bytes, so the walk ends within the attribute.
    for (;;) {
        uint8_t h = 0;
        if (!pairs.U8(pos, &h) || h == 0)
            break;
        uint64_t length = 0;
        int64_t delta = 0;
        bool hasOffset = false;
        if (!PickDataRun(pairs, &pos, &length, &delta, &hasOffset))
            break; // a malformed pair ends the list; what came before stays usable
        tagDataRun_Entry run;
        run.clusters = length;
        if (hasOffset) {
            if (delta > 0 && lcn > INT64_MAX - delta) {
                m_Usable = false;
                break;
            }
            lcn += delta;
            const uint64_t first = static_cast<uint64_t>(lcn);
            if (lcn < 0 || length > clusterCount || first > clusterCount - length) {
                m_Usable = false; // before the volume or past its end
                break;
            }
            run.lcn = lcn;
        }
        if (length - 1 > UINT64_MAX - vcn || headerLastVcn < 0 ||
            vcn + (length - 1) > static_cast<uint64_t>(headerLastVcn)) {
            m_Runs.clear(); // runs beyond what the header covers: nothing of them can be trusted
            m_EndVcn = m_StartVcn;
            m_Usable = false;
            return;
        }
        run.startVcn = vcn;
        run.lastVcn = vcn + (length - 1);
        vcn = run.lastVcn + 1;
        m_Runs.push_back(run);
        m_EndVcn = vcn;
    }
}

uint64_t CAttrNonResident::GetDataSize(uint64_t* allocated) const {
    if (allocated)
        *allocated = m_Allocated;
    return m_RealSize;
}

uint64_t CAttrNonResident::GetMappedSize() const {
    if (!m_Volume)
        return 0;
    uint64_t mapped = 0;
    uint64_t volume = 0;
    if (!CheckedMul(m_EndVcn, m_ClusterSize, &mapped))
        mapped = UINT64_MAX;
    if (!CheckedMul(m_Volume->GetClusterCount(), m_ClusterSize, &volume))
        volume = UINT64_MAX;
    return std::min(mapped, volume);
}

uint64_t GetBoundedDataSize(const CAttrBase& data, bool* cut) {
    const uint64_t size = data.GetDataSize(nullptr);
    const auto* runs = data.IsNonResident() ? dynamic_cast<const CAttrNonResident*>(&data) : nullptr;
    const uint64_t bound = runs ? std::min(size, runs->GetMappedSize()) : size;
    if (cut)
        *cut = bound < size;
    return bound;
}

bool CAttrNonResident::AppendExtent(const CAttrNonResident& next) {
    if (!m_Valid || !next.m_Valid || next.m_StartVcn != m_EndVcn)
        return false;
    m_Runs.insert(m_Runs.end(), next.m_Runs.begin(), next.m_Runs.end());
    m_EndVcn = next.m_EndVcn;
    m_Usable = m_Usable && next.m_Usable;
    return true;
}

size_t CAttrNonResident::FindRun(uint64_t vcn) const {
    auto it = std::upper_bound(m_Runs.begin(), m_Runs.end(), vcn,
                               [](uint64_t v, const tagDataRun_Entry& r) { return v < r.startVcn; });
    if (it == m_Runs.begin())
        return m_Runs.size();
    --it;
    return vcn <= it->lastVcn ? static_cast<size_t>(it - m_Runs.begin()) : m_Runs.size();
}

bool CAttrNonResident::CopyFromRuns(uint64_t offset, uint8_t* out, uint32_t length) {
    if (m_ClusterSize == 0 || !m_Volume)
        return false;
    const uint64_t cs = m_ClusterSize;
    uint64_t pos = offset;
    uint32_t done = 0;
    while (done < length) {
        const uint64_t vcn = pos / cs;
        const uint64_t within = pos % cs;
        const size_t index = FindRun(vcn);
        if (index == m_Runs.size())
            return false;
        const tagDataRun_Entry& run = m_Runs[index];
        const uint32_t left = length - done;
        // Clusters of this run that the rest of the request touches; small enough to multiply.
        const uint64_t wanted = (within + left + cs - 1) / cs;
        const uint64_t inRun = std::min<uint64_t>(wanted, run.lastVcn - vcn + 1);
        const uint32_t n = static_cast<uint32_t>(std::min<uint64_t>(left, inRun * cs - within));
        if (run.lcn < 0) {
            std::memset(out + done, 0, n);
        } else {
            // lcn + clusters lie inside the volume (checked at decoding), so this cannot overflow.
            const uint64_t at = (static_cast<uint64_t>(run.lcn) + (vcn - run.startVcn)) * cs + within;
            uint32_t got = 0;
            if (!m_Volume->ReadVolume(at, out + done, n, &got) || got != n)
                return false;
        }
        done += n;
        pos += n;
    }
    return true;
}

bool CAttrNonResident::ReadData(uint64_t offset, void* buffer, uint32_t length, uint32_t* read) {
    if (length == 0) {
        *read = 0;
        return true;
    }
    if (!buffer || !m_Valid || offset > m_RealSize)
        return false;
    const uint32_t n = static_cast<uint32_t>(std::min<uint64_t>(length, m_RealSize - offset));
    // What lies past the initialized size was never written by the file system: it reads as zeros,
    // not as whatever the clusters hold.
    const uint32_t stored =
        offset < m_Initialized ? static_cast<uint32_t>(std::min<uint64_t>(n, m_Initialized - offset)) : 0;
    auto* out = static_cast<uint8_t*>(buffer);
    if (stored && !CopyFromRuns(offset, out, stored))
        return false;
    std::memset(out + stored, 0, n - stored);
    *read = n;
    return true;
}

bool CAttrNonResident::ReadClusters(void* buffer, uint32_t n, int64_t lcn) {
    uint64_t bytes = 0;
    if (!buffer || !m_Volume || !CheckedMul(n, m_ClusterSize, &bytes) || bytes > UINT32_MAX)
        return false;
    if (lcn == -1) {
        std::memset(buffer, 0, static_cast<size_t>(bytes));
        return true;
    }
    const uint64_t clusterCount = m_Volume->GetClusterCount();
    if (lcn < 0 || n > clusterCount || static_cast<uint64_t>(lcn) > clusterCount - n)
        return false;
    uint32_t got = 0;
    return m_Volume->ReadVolume(static_cast<uint64_t>(lcn) * m_ClusterSize, buffer,
                                static_cast<uint32_t>(bytes), &got) &&
           got == bytes;
}

bool CAttrNonResident::ReadVirtualClusters(uint64_t vcn, uint32_t n, void* buffer, uint64_t size,
                                           uint64_t* read) {
    uint64_t bytes = 0;
    if (!buffer || vcn < m_StartVcn || n > m_EndVcn - m_StartVcn ||
        vcn - m_StartVcn > m_EndVcn - m_StartVcn - n || !CheckedMul(n, m_ClusterSize, &bytes) || bytes > size)
        return false;
    auto* out = static_cast<uint8_t*>(buffer);
    uint64_t delivered = 0;
    while (n > 0) {
        const size_t index = FindRun(vcn);
        if (index == m_Runs.size())
            break;
        const tagDataRun_Entry& run = m_Runs[index];
        const uint32_t m = static_cast<uint32_t>(std::min<uint64_t>(n, run.lastVcn - vcn + 1));
        const int64_t lcn = run.lcn < 0 ? -1 : run.lcn + static_cast<int64_t>(vcn - run.startVcn);
        if (!ReadClusters(out + delivered, m, lcn))
            break; // the caller compares what was delivered with what it asked for
        delivered += uint64_t{m} * m_ClusterSize;
        vcn += m;
        n -= m;
    }
    *read = delivered;
    return true;
}
