// Fuzzes the adb reply matcher and its storage parsers with what a hostile phone could print: every
// state judges the same text, and a device path that reaches the list is one that may be typed back.
#include "phone/AdbReply.h"

#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const CString reply = CString::FromUtf8(std::string(reinterpret_cast<const char*>(data), size));
    const CString folder(u"C:\\Program Files\\C#Tools");
    for (int32_t state = 0; state <= 23; ++state) {
        CString prompt = state == ReplyChangeFolder ? CString() : MakeShellPrompt(folder);
        CString error;
        PhonePartitionList list;
        const int result = MatchReply(state, reply + prompt, folder, &prompt, &error, &list);
        if (result < -1 || result > 1)
            std::abort();
        for (size_t i = 0; i < list.Count(); ++i) {
            const PhonePartitionEntry* e = list.At(i);
            if (e->m_Kind == 2 && !e->m_DevicePath.IsEmpty() && !IsSafeDevicePath(e->m_DevicePath))
                std::abort();
            if (e->m_Size > (uint64_t(1) << 40))
                std::abort();
        }
    }
    return 0;
}
