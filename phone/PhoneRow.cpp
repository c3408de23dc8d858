// The phone scanner's row records and their list.
#include "phone/PhoneRow.h"

// Finds a row's column by the role given to it, first match in column order, and supports the row
// list with a kind test and a removal by index.
const PhoneColumnValue* PhoneRowRecord::WithRole(int32_t role) const {
    for (const PhoneColumnValue& column : m_Columns)
        if (column.m_Role == role)
            return &column;
    return nullptr;
}

bool IsIntegerKind(int32_t kind) {
    return (kind >= kValueInt8 && kind <= kValueInt64) || kind == kValueZero || kind == kValueOne;
}

size_t PhoneRowList::RemoveAt(size_t index) {
    // An index past the end removes nothing. After a removal the next row has moved down to index,
    // so loops continue there without adding one.
    if (index < m_Rows.size())
        m_Rows.erase(m_Rows.begin() + static_cast<std::ptrdiff_t>(index));
    return index;
}
