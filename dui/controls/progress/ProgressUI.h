// CProgressUI: a bar that fills as a value goes from its minimum to its maximum.
#pragma once

#include "dui/controls/text/LabelUI.h"

namespace DuiLib {

/// A progress bar. The fore picture (or a plain colour) is revealed from the left (or from the
/// bottom when vertical) in proportion to the value.
class CProgressUI : public CLabelUI {
public:
    CProgressUI();
    std::u16string_view GetClass() const override { return u"Progress"; }

    bool IsHorizontal() const { return m_Horizontal; }
    void SetHorizontal(bool horizontal);
    int GetMinValue() const { return m_Min; }
    void SetMinValue(int value);
    int GetMaxValue() const { return m_Max; }
    void SetMaxValue(int value);
    int GetValue() const { return m_Value; }
    /// Sets the value, clamped to the range (0 to 100 unless changed).
    void SetValue(int value);
    /// The part of the control the bar covers at the current value.
    tagUIRect GetFillRect() const;

    void PaintStatusImage(IRenderUI& render) override;
    EAttributeResult SetAttribute(std::u16string_view name, const CString& value) override;

protected:
    bool m_Horizontal = true;
    int m_Min = 0;
    int m_Max = 100;
    int m_Value = 0;
    tagImageDrawing m_ForeImage;
};

} // namespace DuiLib
