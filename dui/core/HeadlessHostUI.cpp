// The window-less host.
#include "dui/core/HeadlessHostUI.h"

#include "dui/controls/text/EditUI.h"
#include "dui/core/PaintManagerUI.h"

namespace DuiLib {

// Stands in for a window by recording requests in counters and maps that the caller reads back. No
// timer fires and nothing is drawn here; the caller drives the manager itself.
void CHeadlessHostUI::Invalidate(const tagUIRect& rect) {
    ++m_Invalidations;
    // Tests read the latest marks; a manager that lives long keeps only a bounded number of them.
    if (m_Invalidated.size() >= kKeptInvalidations)
        m_Invalidated.erase(m_Invalidated.begin(), m_Invalidated.begin() + kKeptInvalidations / 2);
    // The list is halved at 1024 entries, so it holds 513 after this push, while m_Invalidations
    // keeps the full count.
    m_Invalidated.push_back(rect);
}

bool CHeadlessHostUI::StartTimer(uint32_t hostId, uint32_t elapseMs) {
    m_Timers[hostId] = elapseMs;
    return true;
}

void CHeadlessHostUI::StopTimer(uint32_t hostId) {
    m_Timers.erase(hostId);
}

tagUISize CHeadlessHostUI::MeasureText(std::u16string_view text, const tagHtmlStyle& style) {
    const int size = m_Manager ? m_Manager->GetFont(style.font).size : 12;
    int width = 0;
    // At size 12, two narrow characters and one wide one measure 6 + 6 + 12 = 24.
    for (char16_t c : text)
        width += c < 0x2E80 ? size / 2 : size;
    return tagUISize{width, size + 4};
}

tagUISize CHeadlessHostUI::MeasureImage(const CString&, int) {
    return tagUISize{16, 16};
}

void CHeadlessHostUI::ControlRemoved(CControlUI* control) {
    if (control == m_Editing)
        m_Editing = nullptr;
}

} // namespace DuiLib
