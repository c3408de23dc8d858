// CListHeaderItemUI: one column caption of a list header; a click notifies "headerclick".
#pragma once

#include "dui/controls/button/ButtonUI.h"

namespace DuiLib {

/// A column caption. Its width is the column's; with "dragable" its right edge (sepwidth pixels)
/// can be dragged to resize the column.
class CListHeaderItemUI : public CButtonUI {
public:
    CListHeaderItemUI();
    std::u16string_view GetClass() const override { return u"ListHeaderItem"; }

    bool IsDragable() const { return m_Dragable; }
    void SetDragable(bool dragable) { m_Dragable = dragable; }
    int GetSepWidth() const { return m_SepWidth; }
    bool Activate() override;
    void DoEvent(tagEventUI& event) override;
    void PaintStatusImage(IRenderUI& render) override;
    EAttributeResult SetAttribute(std::u16string_view name, const CString& value) override;

private:
    bool m_Dragable = false;
    int m_SepWidth = 4;
    bool m_Sizing = false;
    int m_SizingStart = 0;
    int m_SizingWidth = 0;
    tagImageDrawing m_SepImage;
};

} // namespace DuiLib
