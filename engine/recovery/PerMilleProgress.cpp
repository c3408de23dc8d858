// Thinned progress reports of the save and load workers.
#include "engine/recovery/PerMilleProgress.h"

#include "app/WindowMessages.h"

void CPerMilleProgress::Report(uint32_t done, uint32_t total) {
    if (total == 0)
        return;
    const int64_t perMille = static_cast<int64_t>(static_cast<uint64_t>(done) * 1000 / total);
    if (perMille == m_LastPerMille)
        return;
    m_LastPerMille = perMille;
    (void)m_Owner.PostOwnerMessage(WM_RECOVER_PROGRESS, done, static_cast<intptr_t>(total));
}
