// CRecoverMemory: the in-memory stream a preview fills.
#pragma once

#include "engine/recovery/RecoverSink.h"

#include <cstdint>
#include <vector>

/// Bytes in memory, up to a bound set at construction; a write past the bound fails.
class CRecoverMemory : public IRecoverSink {
public:
    explicit CRecoverMemory(uint64_t limit) : m_Limit(limit) {}
    [[nodiscard]] bool Write(const uint8_t* data, uint32_t length) override;
    std::vector<uint8_t>& Bytes() { return m_Bytes; }

private:
    uint64_t m_Limit;
    std::vector<uint8_t> m_Bytes;
};
