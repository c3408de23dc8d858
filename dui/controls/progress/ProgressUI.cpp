// The progress bar.
#include "dui/controls/progress/ProgressUI.h"

#include <algorithm>

namespace DuiLib {

namespace {

// The bar's colour when the skin gives no fore picture.
constexpr uint32_t kFallbackBarColor = 0xFF00B7EF;

} // namespace

CProgressUI::CProgressUI() {
    m_TextStyle = kTextCenter | kTextVCenter | kTextSingleLine;
}

void CProgressUI::SetHorizontal(bool horizontal) {
    m_Horizontal = horizontal;
    Invalidate();
}

// The value follows the new bound: raising the minimum to 50 lifts a value of 20 to 50. std::clamp
// is undefined when its low bound exceeds its high one, so with a minimum of 150 over a maximum of
// 100 both bounds become 150, and so does the value.
void CProgressUI::SetMinValue(int value) {
    m_Min = value;
    m_Value = std::clamp(m_Value, m_Min, std::max(m_Min, m_Max));
    Invalidate();
}

void CProgressUI::SetMaxValue(int value) {
    m_Max = value;
    m_Value = std::clamp(m_Value, m_Min, std::max(m_Min, m_Max));
    Invalidate();
}

void CProgressUI::SetValue(int value) {
    const int clamped = std::clamp(value, m_Min, std::max(m_Min, m_Max));
    if (clamped == m_Value)
        return;
    m_Value = clamped;
    Invalidate();
}

tagUIRect CProgressUI::GetFillRect() const {
    tagUIRect r = m_Pos;
    // Taken in 64 bits because the distance between two ints can exceed an int; the products below
    // are then 64-bit as well.
    const int64_t span = static_cast<int64_t>(m_Max) - m_Min;
    const int64_t done = static_cast<int64_t>(m_Value) - m_Min;
    if (span <= 0)
        return tagUIRect{r.left, r.top, r.left, r.top};
    // For the range 0 to 100, value 25 and a width of 200, the bar is 200 * 25 / 100 = 50 wide.
    if (m_Horizontal)
        r.right = r.left + static_cast<int>(r.Width() * done / span);
    else
        r.top = r.bottom - static_cast<int>(r.Height() * done / span);
    return r;
}

void CProgressUI::PaintStatusImage(IRenderUI& render) {
    const tagUIRect fill = GetFillRect();
    if (fill.IsEmpty())
        return;
    // The picture is laid out over the whole of m_Pos and clipped to the filled part, so a growing
    // value uncovers it instead of stretching it.
    render.PushClip(fill);
    if (m_ForeImage.IsEmpty() || !render.DrawImage(m_Pos, m_ForeImage))
        render.FillRect(fill, kFallbackBarColor);
    render.PopClip();
}

EAttributeResult CProgressUI::SetAttribute(std::u16string_view name, const CString& value) {
    int number = 0;
    bool flag = false;
    if (name == u"hor") {
        if (!ParseUIBool(value, &flag))
            return EAttributeResult::kBadValue;
        SetHorizontal(flag);
    } else if (name == u"min") {
        if (!ParseUIInt(value, &number))
            return EAttributeResult::kBadValue;
        SetMinValue(number);
    } else if (name == u"max") {
        if (!ParseUIInt(value, &number))
            return EAttributeResult::kBadValue;
        SetMaxValue(number);
    } else if (name == u"value") {
        // Clamped to the range held at this moment: with the default maximum, value 150 followed
        // by max 200 leaves 100.
        if (!ParseUIInt(value, &number))
            return EAttributeResult::kBadValue;
        SetValue(number);
    } else if (name == u"foreimage") {
        Invalidate();
        return ParseImageAttribute(value, &m_ForeImage);
    } else {
        return CLabelUI::SetAttribute(name, value);
    }
    return EAttributeResult::kOk;
}

} // namespace DuiLib
