// CTextUI: a multi-line text whose markup links can be clicked.
#pragma once

#include "dui/controls/text/LabelUI.h"

#include <vector>

namespace DuiLib {

/// A label that breaks its text into lines; with markup on, a click on an "<a>" link notifies
/// "link" with the link's index in wParam.
class CTextUI : public CLabelUI {
public:
    CTextUI();
    std::u16string_view GetClass() const override { return u"Text"; }
    /// The target written in the link's tag ("<a target>"), or empty.
    CString GetLinkTarget(int index) const;

    void DoEvent(tagEventUI& event) override;
    void PaintText(IRenderUI& render) override;

private:
    std::vector<std::pair<int, tagUIRect>> m_LinkRects;
};

} // namespace DuiLib
