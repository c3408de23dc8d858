// CPerMilleProgress: WM_RECOVER_PROGRESS reports thinned to the steps a progress control can show.
#pragma once

#include "engine/ScanOwner.h"

#include <cstdint>

/// Posts WM_RECOVER_PROGRESS (done, total) to an owner whenever done × 1000 ÷ total, the per mille
/// its progress control shows, differs from the last one posted. A save or load of a million records
/// thus posts about a thousand messages instead of filling the window's queue; a post the queue
/// refuses is dropped, since the next one carries the newer count.
class CPerMilleProgress {
public:
    explicit CPerMilleProgress(IScanOwner& owner) : m_Owner(owner) {}

    void Report(uint32_t done, uint32_t total);

private:
    IScanOwner& m_Owner;
    int64_t m_LastPerMille = -1;
};
