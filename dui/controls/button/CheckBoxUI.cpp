// The check box.
#include "dui/controls/button/CheckBoxUI.h"

namespace DuiLib {

CCheckBoxUI::CCheckBoxUI() {
    m_TextStyle = kTextLeft | kTextVCenter | kTextSingleLine;
}

} // namespace DuiLib
