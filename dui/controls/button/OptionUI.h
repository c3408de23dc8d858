// COptionUI: a button that stays selected; options of one group exclude each other.
#pragma once

#include "dui/controls/button/ButtonUI.h"

namespace DuiLib {

/// An option. In a group a click selects it and clears the others of the group; without a group a
/// click toggles it (a check box). The click notifies "click" first, while the state is still the
/// old one, then the change of state "selectchanged".
class COptionUI : public CButtonUI {
public:
    ~COptionUI() override;
    std::u16string_view GetClass() const override { return u"Option"; }

    const CString& GetGroup() const { return m_Group; }
    void SetGroup(const CString& group);
    bool IsSelected() const { return m_Selected; }
    /// Selects or clears the option; selecting clears the others of its group.
    virtual void Selected(bool selected, bool sendNotify = true);

    bool Activate() override;
    void SetManager(CPaintManagerUI* manager, CControlUI* parent, bool init = true) override;
    void PaintBkColor(IRenderUI& render) override;
    void PaintStatusImage(IRenderUI& render) override;
    EAttributeResult SetAttribute(std::u16string_view name, const CString& value) override;

protected:
    uint32_t CurrentTextColor() const override;

    CString m_Group;
    bool m_Selected = false;
    uint32_t m_SelectedTextColor = 0;
    uint32_t m_SelectedBkColor = 0;
    tagImageDrawing m_SelectedImage, m_SelectedHotImage, m_SelectedForeImage;
};

} // namespace DuiLib
