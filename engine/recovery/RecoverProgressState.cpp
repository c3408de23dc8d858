// The latest progress of a recovery.
#include "engine/recovery/RecoverProgressState.h"

void CRecoverProgressState::Report(uintptr_t wParam, intptr_t lParam) {
    std::lock_guard<std::mutex> hold(m_Lock);
    if (lParam != 0) {
        m_View.m_Index = wParam;
        m_View.m_Count = lParam > 0 ? static_cast<size_t>(lParam) : 0;
        m_View.m_PerMille = 0;
        ++m_View.m_Items;
    } else {
        m_View.m_PerMille = wParam > 1000 ? 1000 : static_cast<int>(wParam);
    }
    m_Changed = true;
}

bool CRecoverProgressState::TakeChanged(tagRecoverProgressView* out) {
    std::lock_guard<std::mutex> hold(m_Lock);
    if (!m_Changed)
        return false;
    m_Changed = false;
    *out = m_View;
    return true;
}
