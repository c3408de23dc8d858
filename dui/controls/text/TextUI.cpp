// The multi-line text with links.
#include "dui/controls/text/TextUI.h"

namespace DuiLib {

CTextUI::CTextUI() {
    // Assigned, not added, so the label's initial vertical centring and single line are dropped.
    m_TextStyle = kTextWordBreak;
}

// Parses the current text on each call; index counts the targets in the order ParseHtmlText lists
// them.
CString CTextUI::GetLinkTarget(int index) const {
    std::vector<CString> targets;
    ParseHtmlText(m_Text, &targets);
    if (index < 0 || static_cast<size_t>(index) >= targets.size())
        return CString();
    return targets[static_cast<size_t>(index)];
}

// Clicks are tested against the rectangles kept by the last PaintText. The first one that contains
// the point wins, and the base class does not see that event.
void CTextUI::DoEvent(tagEventUI& event) {
    if (event.type == EUIEvent::kButtonUp && IsEnabled() && m_ShowHtml) {
        for (const auto& [link, rect] : m_LinkRects) {
            if (rect.Contains(event.point)) {
                Notify(notify::kLink, static_cast<uintptr_t>(link));
                return;
            }
        }
    }
    CLabelUI::DoEvent(event);
}

void CTextUI::PaintText(IRenderUI& render) {
    m_LinkRects = DrawLabelText(render, m_Text, CurrentTextColor());
}

} // namespace DuiLib
