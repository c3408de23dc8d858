// CEditUI: a text field; typing happens in a native edit box the window puts over it.
#pragma once

#include "dui/controls/text/LabelUI.h"

namespace DuiLib {

/// An edit field. A click (or the focus) opens the window's native edit box over it; every change
/// typed there comes back through OnNativeTextChanged and notifies "textchanged".
class CEditUI : public CLabelUI {
public:
    CEditUI();
    std::u16string_view GetClass() const override { return u"Edit"; }
    bool IsTabStop() const override { return IsKeyboardEnabled(); }

    bool IsReadOnly() const { return m_ReadOnly; }
    void SetReadOnly(bool readOnly);
    bool IsPasswordMode() const { return m_Password; }
    void SetPasswordMode(bool on);
    int GetMaxChar() const { return m_MaxChar; }
    /// At most count characters (255 unless changed; 0 or less restores that).
    void SetMaxChar(int count);
    /// Digits only (what the user types or pastes; the program's SetText is kept as given).
    bool IsNumberOnly() const { return m_NumberOnly; }
    void SetNumberOnly(bool on) { m_NumberOnly = on; }
    uint32_t GetNativeBkColor() const { return m_NativeBkColor; }
    /// The native edit box reports what the user typed; the control keeps it within its limits and
    /// notifies "textchanged" when that changed its text.
    void OnNativeTextChanged(const CString& text);
    /// text within the limits: the digits alone when numberOnly, then at most maxChar characters.
    static CString LimitText(const CString& text, bool numberOnly, int maxChar);

    void SetText(const CString& text) override;
    void DoEvent(tagEventUI& event) override;
    void PaintStatusImage(IRenderUI& render) override;
    void PaintText(IRenderUI& render) override;
    EAttributeResult SetAttribute(std::u16string_view name, const CString& value) override;

private:
    bool m_ReadOnly = false;
    bool m_Password = false;
    bool m_NumberOnly = false;
    int m_MaxChar = 255;
    uint32_t m_NativeBkColor = 0xFFFFFFFF;
    uint32_t m_EditState = 0;
    tagImageDrawing m_NormalImage, m_HotImage, m_FocusedImage, m_DisabledImage;
};

} // namespace DuiLib
