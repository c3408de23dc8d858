// CButtonUI: a label that can be pressed, with pictures for its states.
#pragma once

#include "dui/controls/text/LabelUI.h"

namespace DuiLib {

/// A button: pressed with the left mouse button (released over it), the space key (released) or enter,
/// it notifies "click". Hot, pushed, focused and disabled states have pictures and colours of their own.
class CButtonUI : public CLabelUI {
public:
    CButtonUI();
    std::u16string_view GetClass() const override { return u"Button"; }

    uint32_t GetButtonState() const { return m_ButtonState; }
    bool Activate() override;
    bool IsTabStop() const override { return IsKeyboardEnabled(); }
    bool IsButton() const override { return true; }
    bool IsDefaultButton() const override { return m_Default; }
    void SetEnabled(bool enabled = true) override;
    void DoEvent(tagEventUI& event) override;
    void PaintBkColor(IRenderUI& render) override;
    void PaintStatusImage(IRenderUI& render) override;
    void PaintFocusMark(IRenderUI& render) override;
    EAttributeResult SetAttribute(std::u16string_view name, const CString& value) override;

protected:
    uint32_t CurrentTextColor() const override;
    /// The state picture of a plain button for the current state.
    const tagImageDrawing& StateImage() const;

    uint32_t m_ButtonState = 0;
    bool m_Default = false; ///< the layout's default="true": Enter presses it
    uint32_t m_HotTextColor = 0;
    uint32_t m_PushedTextColor = 0;
    uint32_t m_FocusedTextColor = 0;
    uint32_t m_HotBkColor = 0;
    tagImageDrawing m_NormalImage, m_HotImage, m_PushedImage, m_FocusedImage, m_DisabledImage, m_ForeImage,
        m_HotForeImage;
};

} // namespace DuiLib
