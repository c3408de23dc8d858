// The change journal on Windows: FSCTL_QUERY_USN_JOURNAL and FSCTL_ENUM_USN_DATA on the volume device.
#include "platform/ChangeJournal.h"

#include "platform/RawFile.h"
#include "platform/String.h"

#include <windows.h>
#include <winioctl.h>

#include <algorithm>
#include <cstring>

namespace {

constexpr DWORD kQueryAnswerBytes = 56;
constexpr size_t kQueryMaxUsnOffset = 32;
constexpr DWORD kEnumRequestBytes = 24;
constexpr DWORD kEnumAnswerBytes = 4096;

// Reads the journal through an open volume handle; false when the volume has none.
bool EnumUsnRecords(HANDLE device, std::vector<uint32_t>* list, const std::function<bool()>& stop) {
    uint8_t query[kQueryAnswerBytes] = {};
    DWORD got = 0;
    if (!::DeviceIoControl(device, FSCTL_QUERY_USN_JOURNAL, nullptr, 0, query, sizeof query, &got, nullptr) ||
        got < kQueryMaxUsnOffset + 8)
        return false;
    int64_t maxUsn = 0;
    std::memcpy(&maxUsn, query + kQueryMaxUsnOffset, sizeof maxUsn);

    uint64_t start = 0;
    std::vector<uint8_t> answer(kEnumAnswerBytes);
    for (;;) {
        if (stop && stop())
            return true;
        uint8_t request[kEnumRequestBytes] = {};
        const int64_t lowUsn = 0;
        std::memcpy(request, &start, 8);
        std::memcpy(request + 8, &lowUsn, 8);
        std::memcpy(request + 16, &maxUsn, 8);
        got = 0;
        if (!::DeviceIoControl(device, FSCTL_ENUM_USN_DATA, request, sizeof request, answer.data(),
                               kEnumAnswerBytes, &got, nullptr))
            return true; // normally the end of the MFT (ERROR_HANDLE_EOF)
        uint64_t next = 0;
        // The answer's size is the system's word; it is still held to the buffer we gave.
        if (!DecodeUsnEnumAnswer(CByteSpan(answer.data(), std::min<DWORD>(got, kEnumAnswerBytes)), &next, list))
            return true;
        if (next <= start)
            return true; // no progress: a further call would give the same answer
        start = next;
    }
}

} // namespace

bool ListInUseRecords(char16_t letter, std::vector<uint32_t>* list, const std::function<bool()>& stop) {
    list->clear();
    const CString device = CString(u"\\\\.\\") + CString(letter) + CString(u":");
    // A volume the test map stands in for is an image: it has no journal of its own.
    if (ResolveDevicePath(device) != device)
        return false;
    const CString root = CString(letter) + CString(u":\\");
    wchar_t fsName[MAX_PATH + 1] = {};
    if (!::GetVolumeInformationW(root.W(), nullptr, 0, nullptr, nullptr, nullptr, fsName, MAX_PATH + 1) ||
        CString::FromW(fsName) != u"NTFS")
        return false;
    HANDLE h = ::CreateFileW(device.W(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return false;
    const bool ok = EnumUsnRecords(h, list, stop);
    ::CloseHandle(h);
    std::sort(list->begin(), list->end());
    list->erase(std::unique(list->begin(), list->end()), list->end());
    return ok;
}
