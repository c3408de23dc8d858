// The test build's control dump.
#include "tests/hooks/win32/ControlDump.h"

#include "dui/core/ControlUI.h"
#include "platform/Format.h"

#include <string>

namespace {

// Visible only when the control and every container above it are.
bool IsShown(DuiLib::CControlUI* control) {
    for (DuiLib::CControlUI* c = control; c; c = c->GetParent())
        if (!c->IsVisible())
            return false;
    return true;
}

// Tabs separate the fields of a dump line and a newline ends it, so a control's text must hold
// neither. Each such character becomes one space: "a\r\nb" turns into "a", two spaces, "b".
CString OneLine(const CString& text) {
    CString out = text;
    out.Replace(u'\t', u' ');
    out.Replace(u'\r', u' ');
    out.Replace(u'\n', u' ');
    return out;
}

} // namespace

// Windows gives every process that registers the same string the same number, so a test gets this
// value by registering the name itself.
UINT GetControlDumpMessage() {
    static const UINT message = ::RegisterWindowMessageW(L"DravolinControlDump");
    return message;
}

void WriteControlDump(DuiLib::CPaintManagerUI& manager, HWND window, const std::vector<CString>& extra) {
    wchar_t path[MAX_PATH] = {};
    // An unset or empty variable returns 0, and the message then writes nothing.
    if (!::GetEnvironmentVariableW(L"DRAVOLIN_CONTROL_DUMP", path, MAX_PATH))
        return;
    std::string out;
    // These lines go in as given, without OneLine, so a newline inside one would start another
    // dump line.
    for (const CString& line : extra)
        out += line.ToUtf8() + "\n";
    // Control positions are relative to the client area. With its corner at (100, 50) on screen, a
    // control at left 10 is written as 110.
    POINT origin = {0, 0};
    ::ClientToScreen(window, &origin);
    if (DuiLib::CControlUI* root = manager.GetRoot()) {
        root->ForEach([&](DuiLib::CControlUI* c) {
            const DuiLib::tagUIRect& r = c->GetPos();
            const CString line =
                FormatText(u"%s\t%s\t%d,%d,%d,%d\t%d\t%d\t%s", c->GetName(), CString(c->GetClass()),
                           r.left + origin.x, r.top + origin.y, r.right + origin.x, r.bottom + origin.y,
                           IsShown(c) ? 1 : 0, c->IsEnabled() ? 1 : 0, OneLine(c->GetText()));
            out += line.ToUtf8() + "\n";
        });
    }
    // Written to a temporary name and moved into place, so the test never reads half a dump.
    const std::wstring target(path);
    const std::wstring temporary = target + L".part";
    HANDLE file = ::CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return;
    DWORD written = 0;
    const BOOL ok = ::WriteFile(file, out.data(), static_cast<DWORD>(out.size()), &written, nullptr);
    ::CloseHandle(file);
    // After a failed or short write the previous dump stays in place.
    if (ok && written == out.size())
        ::MoveFileExW(temporary.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING);
}
