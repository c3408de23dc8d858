// CScrollBarUI: the skinned scroll bar a container shows when its content does not fit.
#pragma once

#include "dui/core/ControlUI.h"

namespace DuiLib {

class CContainerUI;

/// A vertical or horizontal scroll bar owned by a container: arrow buttons (optional), a track and
/// a thumb that can be dragged; it moves its owner's scroll position.
class CScrollBarUI : public CControlUI {
public:
    CScrollBarUI();
    std::u16string_view GetClass() const override { return u"ScrollBar"; }

    CContainerUI* GetOwner() const { return m_Owner; }
    void SetOwner(CContainerUI* owner) { m_Owner = owner; }
    bool IsHorizontal() const { return m_Horizontal; }
    void SetHorizontal(bool horizontal);
    int GetScrollRange() const { return m_Range; }
    void SetScrollRange(int range);
    int GetScrollPos() const { return m_ScrollPos; }
    void SetScrollPos(int pos);
    int GetLineSize() const { return m_LineSize; }
    void SetLineSize(int size) { m_LineSize = size > 0 ? size : 1; }
    bool IsShowButton1() const { return m_ShowButton1; }
    void SetShowButton1(bool show);
    bool IsShowButton2() const { return m_ShowButton2; }
    void SetShowButton2(bool show);
    /// The rectangles of the parts after the last SetPos.
    const tagUIRect& GetThumbRect() const { return m_Thumb; }
    const tagUIRect& GetButton1Rect() const { return m_Button1; }
    const tagUIRect& GetButton2Rect() const { return m_Button2; }

    void SetPos(const tagUIRect& rect) override;
    void DoEvent(tagEventUI& event) override;
    void DoPaint(IRenderUI& render, const tagUIRect& paintRect) override;
    EAttributeResult SetAttribute(std::u16string_view name, const CString& value) override;

private:
    void ScrollTo(int pos);
    void LayoutParts();
    void PaintPart(IRenderUI& render, const tagUIRect& rect, uint32_t state, const tagImageDrawing& normal,
                   const tagImageDrawing& hot, const tagImageDrawing& pushed, uint32_t fallback);

    CContainerUI* m_Owner = nullptr;
    bool m_Horizontal = false;
    int m_Range = 100;
    int m_ScrollPos = 0;
    int m_LineSize = 8;
    bool m_ShowButton1 = true;
    bool m_ShowButton2 = true;
    tagUIRect m_Button1, m_Button2, m_Thumb;
    uint32_t m_Button1State = 0, m_Button2State = 0, m_ThumbState = 0;
    bool m_Dragging = false;
    int m_DragStart = 0;    ///< pointer coordinate where the drag began
    int m_DragStartPos = 0; ///< scroll position where the drag began
    tagImageDrawing m_BkNormal, m_Button1Normal, m_Button1Hot, m_Button1Pushed, m_Button2Normal, m_Button2Hot,
        m_Button2Pushed, m_ThumbNormal, m_ThumbHot, m_ThumbPushed, m_RailNormal;
};

} // namespace DuiLib
