// CAttr_VolName: decoding the volume label.
#include "fs/ntfs/Attr_VolName.h"

#include "platform/System.h"

CAttr_VolName::CAttr_VolName(CByteSpan header, CFileRecord* record) : CAttrResident(header, record) {
    if (!m_Valid)
        return;
    std::u16string name(m_Value.Size() / 2, u'\0');
    for (size_t i = 0; i < name.size(); ++i)
        name[i] = static_cast<char16_t>(CByteSpan::LoadU16(m_Value.Data() + 2 * i));
    m_Name = CString(std::move(name));
    m_Ansi = WideToAnsi(m_Name);
}
