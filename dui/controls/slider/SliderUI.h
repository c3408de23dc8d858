// CSliderUI: a bar with a thumb the user drags or moves by keys (seek and volume).
#pragma once

#include "dui/controls/progress/ProgressUI.h"

namespace DuiLib {

/// A slider over the progress bar's range. A press on the bar moves the thumb there and a drag
/// follows the pointer; the release notifies "valuechanged" when the value changed since the press.
/// Left and Down (Right and Up) move it by the step, Page Up and Page Down by a tenth of the range,
/// Home and End to the ends, a wheel notch by the step; each change by key or wheel notifies
/// "valuechanged". SetValue from the program notifies nothing.
class CSliderUI : public CProgressUI {
public:
    CSliderUI();
    std::u16string_view GetClass() const override { return u"Slider"; }
    bool IsTabStop() const override { return IsKeyboardEnabled(); }

    int GetChangeStep() const { return m_Step; }
    void SetChangeStep(int step) { m_Step = step > 0 ? step : 1; }
    tagUISize GetThumbSize() const { return m_ThumbSize; }
    void SetThumbSize(tagUISize size);
    /// Where the thumb is drawn at the current value.
    tagUIRect GetThumbRect() const;
    /// The value a pointer at pt stands for (the thumb's centre under it), clamped to the range.
    int ValueAtPoint(tagUIPoint pt) const;
    bool IsDragging() const { return m_Dragging; }

    void DoEvent(tagEventUI& event) override;
    void PaintStatusImage(IRenderUI& render) override;
    EAttributeResult SetAttribute(std::u16string_view name, const CString& value) override;

private:
    /// Sets the value by the user's hand and notifies when it changed.
    void MoveBy(int delta);
    void MoveTo(int value);

    int m_Step = 1;
    tagUISize m_ThumbSize{10, 10};
    bool m_Dragging = false;
    int m_ValueAtPress = 0;
    uint32_t m_ThumbState = 0;
    tagImageDrawing m_ThumbImage, m_ThumbHotImage, m_ThumbPushedImage;
};

} // namespace DuiLib
