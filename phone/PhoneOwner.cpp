// Posting the phone engine's progress records.
#include "phone/PhoneOwner.h"

#include "platform/Format.h"

// Packs one step of a phone task into a heap record and gives it to the owner.
void PostPhoneProgress(IPhoneOwner* owner, int32_t current, int32_t total, const CString& text, int32_t value,
                       int32_t flag) {
    if (!owner)
        return;
    auto record = std::make_unique<PhoneProgressRecord>();
    record->m_Current = current;
    // The division drops the remainder first: current 2500 with total 0 gives 2 * 1000 + 1000 =
    // 3000.
    record->m_Total = total < current ? (current / 1000) * 1000 + 1000 : total;
    record->m_Value = value;
    record->m_Flag = flag;
    CopyTextTo(record->m_Text, 260, text.View());
    owner->PostPhoneProgress(std::move(record));
}
