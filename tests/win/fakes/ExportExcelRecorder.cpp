// A test "ExportExcel.dll": writes what it receives, one line per header and cell, to the file named
// by DRAVOLIN_EXPORT_RECORD (UTF-8), and reports success.
#include "phone/PhoneExportAbi.h"

#include <windows.h>

#include <string>

namespace {

std::string Utf8(const char16_t* text) {
    // Marks a null pointer in the record, so that it can be told from an empty text.
    if (!text)
        return "(null)";
    const wchar_t* w = reinterpret_cast<const wchar_t*>(text);
    // With -1 as length the count includes the terminator: "ab" gives n = 3 and a string of 2
    // characters. An empty text gives 1 and a failure 0, and both end as an empty string.
    const int n = ::WideCharToMultiByte(CP_UTF8, 0, w, -1, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<size_t>(n > 0 ? n - 1 : 0), '\0');
    if (n > 1)
        ::WideCharToMultiByte(CP_UTF8, 0, w, -1, &out[0], n, nullptr, nullptr);
    return out;
}

} // namespace

extern "C" __declspec(dllexport) int __cdecl ExportExcel(const tagExportHeaderList* headers,
                                                          const tagExportCellList* cells, char16_t* buffer) {
    char path[MAX_PATH] = {};
    // Without a target file or either list nothing is recorded: the caller gets 0 and, if it
    // passed a buffer, a '?' in its first character.
    if (!::GetEnvironmentVariableA("DRAVOLIN_EXPORT_RECORD", path, MAX_PATH) || !headers || !cells) {
        if (buffer)
            buffer[0] = u'?';
        return 0;
    }
    std::string text;
    for (int i = 0; i < headers->m_Count; ++i) {
        const tagExportHeader& h = headers->m_Items[i];
        // The text comes last because it may contain spaces; the three numbers before it do not,
        // as in "header 3 0 120 Name".
        text += "header " + std::to_string(h.m_Count) + " " + std::to_string(h.m_Index) + " " +
                std::to_string(h.m_Width) + " " + Utf8(h.m_Text) + "\n";
    }
    for (int i = 0; i < cells->m_Count; ++i) {
        const tagExportCell& c = cells->m_Items[i];
        text += "cell " + std::to_string(c.m_RowCount) + " " + std::to_string(c.m_Row) + " " +
                std::to_string(c.m_Column) + " " + Utf8(c.m_Text) + "\n";
    }
    // CREATE_ALWAYS replaces an earlier record, so the file holds the latest export only.
    HANDLE h = ::CreateFileA(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return 0;
    DWORD written = 0;
    ::WriteFile(h, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    ::CloseHandle(h);
    return 1;
}
