// CExFATDirDecoder: exFAT entry sets across cluster boundaries.
#include "fs/exfat/ExFATDirDecoder.h"

#include <cstring>

bool CExFATDirDecoder::Push(CByteSpan entry, std::vector<tagExFATEntrySet>* sets) {
    if (m_Ended)
        return false;
    tagRawEntry e;
    e.index = m_Index++;
    if (!entry.Copy(0, e.bytes.data(), kExFATEntrySize)) {
        m_Ended = true;
        return false;
    }
    Process(e, sets);
    return !m_Ended;
}

void CExFATDirDecoder::SkipEntries(uint64_t count) {
    m_Pending.clear();
    m_Needed = 0;
    m_Index += count;
}

void CExFATDirDecoder::Process(const tagRawEntry& e, std::vector<tagExFATEntrySet>* sets) {
    if (m_Ended)
        return;
    const uint8_t type = e.bytes[0];
    if (m_Pending.empty()) {
        if (type == kExFATTypeEnd) {
            m_Ended = true;
            return;
        }
        const uint8_t count = e.bytes[1];
        if ((type | kExFATInUse) == kExFATTypeFile && count >= kExFATMinFileSecondaries &&
            count <= kExFATMaxFileSecondaries) {
            m_Pending.push_back(e);
            m_Needed = 1 + static_cast<size_t>(count);
        }
        return;
    }
    m_Pending.push_back(e);
    const bool deleted = (m_Pending.front().bytes[0] & kExFATInUse) == 0;
    const bool fits = (type & 0x40) != 0 && ((type & kExFATInUse) != 0) == !deleted;
    if (!fits) {
        Replay(sets);
        return;
    }
    if (m_Pending.size() < m_Needed)
        return;
    std::vector<uint8_t> bytes(m_Pending.size() * kExFATEntrySize);
    for (size_t i = 0; i < m_Pending.size(); ++i)
        std::memcpy(bytes.data() + i * kExFATEntrySize, m_Pending[i].bytes.data(), kExFATEntrySize);
    tagExFATEntrySet set;
    if (DecodeExFATEntrySet(CByteSpan(bytes.data(), bytes.size()), &set)) {
        set.index = m_Pending.front().index;
        sets->push_back(std::move(set));
        m_Pending.clear();
        m_Needed = 0;
        return;
    }
    Replay(sets);
}

void CExFATDirDecoder::Replay(std::vector<tagExFATEntrySet>* sets) {
    // Drop the file entry and read what came after it again. Each replay is shorter than the
    // set it replays, so this ends after at most 19 levels.
    std::vector<tagRawEntry> again(m_Pending.begin() + 1, m_Pending.end());
    m_Pending.clear();
    m_Needed = 0;
    for (const tagRawEntry& r : again)
        Process(r, sets);
}

std::vector<tagExFATEntrySet> DecodeExFATDirectory(CByteSpan bytes) {
    std::vector<tagExFATEntrySet> sets;
    CExFATDirDecoder decoder;
    for (size_t off = 0; bytes.Has(off, kExFATEntrySize); off += kExFATEntrySize) {
        if (!decoder.Push(bytes.Sub(off, kExFATEntrySize), &sets))
            break;
    }
    return sets;
}
