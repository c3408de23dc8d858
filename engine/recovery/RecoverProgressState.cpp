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

int RunBarValue(const tagRecoverProgressView& view) {
    if (view.m_Count == 0)
        return view.m_PerMille;
    const uint64_t index = view.m_Index < view.m_Count ? view.m_Index : view.m_Count;
    const uint64_t value = (index * 1000 + static_cast<uint64_t>(view.m_PerMille)) / view.m_Count;
    return value > 1000 ? 1000 : static_cast<int>(value);
}
