// The option and its group.
#include "dui/controls/button/OptionUI.h"

#include "dui/core/PaintManagerUI.h"

namespace DuiLib {

// Keeps the selected state of an option and, through the manager's group lists, the exclusion
// within its group. An option is registered under its group name with its manager, so it must
// leave that list before the name or manager changes and before it is destroyed. Selected is where
// the state changes; clicks, attributes and group changes all pass through it. Painting puts the
// selected look before the button's own.
COptionUI::~COptionUI() {
    if (m_Manager && !m_Group.IsEmpty())
        m_Manager->RemoveOptionGroup(m_Group, this);
}

void COptionUI::SetGroup(const CString& group) {
    if (group == m_Group)
        return;
    // Must run while m_Group still holds the old name, since the list is found by it.
    if (m_Manager && !m_Group.IsEmpty())
        m_Manager->RemoveOptionGroup(m_Group, this);
    m_Group = group;
    if (m_Manager && !m_Group.IsEmpty())
        m_Manager->AddOptionGroup(m_Group, this);
    // The state does not change here, but a selected option joining a group thereby clears the
    // others, without notifications.
    Selected(m_Selected, false);
}

void COptionUI::SetManager(CPaintManagerUI* manager, CControlUI* parent, bool init) {
    // Done before the base class takes the new manager, while m_Manager still refers to the one
    // holding the registration.
    if (m_Manager && m_Manager != manager && !m_Group.IsEmpty())
        m_Manager->RemoveOptionGroup(m_Group, this);
    CButtonUI::SetManager(manager, parent, init);
    if (init && manager && !m_Group.IsEmpty()) {
        manager->AddOptionGroup(m_Group, this);
        Selected(m_Selected, false);
    }
}

void COptionUI::Selected(bool selected, bool sendNotify) {
    const bool changed = m_Selected != selected;
    m_Selected = selected;
    if (selected && m_Manager && !m_Group.IsEmpty()) {
        if (const std::vector<CControlUI*>* group = m_Manager->GetOptionGroup(m_Group)) {
            // Works on a copy because the notifications sent in the loop can run handlers that
            // change the group's list.
            const std::vector<CControlUI*> members = *group;
            for (CControlUI* c : members) {
                auto* other = static_cast<COptionUI*>(c);
                if (other != this && other->IsSelected())
                    other->Selected(false, sendNotify);
            }
        }
    }
    // Selecting an option again still clears the others above but sends no notification of its
    // own.
    if (changed) {
        Invalidate();
        if (sendNotify)
            Notify(notify::kSelectChanged);
    }
}

bool COptionUI::Activate() {
    // Calls CControlUI directly, because CButtonUI::Activate would send a second click.
    if (!CControlUI::Activate())
        return false;
    // Handlers of the click see the state before it changes ("the edits follow the option as it
    // becomes checked" reads the old state and inverts it).
    Notify(notify::kClick);
    // In a group, a click on the selected option leaves it selected, so "click" is sent but not
    // "selectchanged".
    Selected(m_Group.IsEmpty() ? !m_Selected : true);
    return true;
}

uint32_t COptionUI::CurrentTextColor() const {
    if (m_Selected && m_SelectedTextColor && IsEnabled())
        return m_SelectedTextColor;
    return CButtonUI::CurrentTextColor();
}

void COptionUI::PaintBkColor(IRenderUI& render) {
    // The selected colour takes precedence over the hot one.
    if (m_Selected && m_SelectedBkColor) {
        render.FillRect(m_Pos, m_SelectedBkColor);
        return;
    }
    CButtonUI::PaintBkColor(render);
}

void COptionUI::PaintStatusImage(IRenderUI& render) {
    if (m_Selected) {
        const tagImageDrawing& image = ((m_ButtonState & kStateHot) && !m_SelectedHotImage.IsEmpty())
                                        ? m_SelectedHotImage
                                        : m_SelectedImage;
        // Without a selected picture, the option is drawn with the plain button's state pictures.
        if (!image.IsEmpty()) {
            DrawImage(render, image);
            DrawImage(render, m_SelectedForeImage.IsEmpty() ? m_ForeImage : m_SelectedForeImage);
            return;
        }
    }
    CButtonUI::PaintStatusImage(render);
}

EAttributeResult COptionUI::SetAttribute(std::u16string_view name, const CString& value) {
    bool flag = false;
    if (name == u"group") {
        SetGroup(value);
    } else if (name == u"selected") {
        if (!ParseUIBool(value, &flag))
            return EAttributeResult::kBadValue;
        // Silent, so setting the attribute does not trigger selection handlers.
        Selected(flag, false);
    } else if (name == u"selectedimage") {
        Invalidate();
        return ParseImageAttribute(value, &m_SelectedImage);
    } else if (name == u"selectedhotimage") {
        Invalidate();
        return ParseImageAttribute(value, &m_SelectedHotImage);
    } else if (name == u"selectedforeimage") {
        Invalidate();
        return ParseImageAttribute(value, &m_SelectedForeImage);
    } else if (name == u"selectedtextcolor") {
        return ParseUIColor(value, &m_SelectedTextColor) ? EAttributeResult::kOk
                                                         : EAttributeResult::kBadValue;
    } else if (name == u"selectedbkcolor") {
        return ParseUIColor(value, &m_SelectedBkColor) ? EAttributeResult::kOk : EAttributeResult::kBadValue;
    } else {
        return CButtonUI::SetAttribute(name, value);
    }
    return EAttributeResult::kOk;
}

} // namespace DuiLib
