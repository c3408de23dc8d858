// What the fake adb and nc share: the scenario folder named by DRAVOLIN_FAKE_PHONE, its settings,
// the journal of every command they receive, and raw output to the interpreter.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace fakephone {

/// The scenario folder (DRAVOLIN_FAKE_PHONE), with a trailing backslash; empty when unset.
inline std::string Folder() {
    char buffer[MAX_PATH] = {};
    const DWORD n = ::GetEnvironmentVariableA("DRAVOLIN_FAKE_PHONE", buffer, MAX_PATH);
    if (n == 0 || n >= MAX_PATH)
        return std::string();
    std::string folder(buffer, n);
    if (folder.back() != '\\')
        folder += '\\';
    return folder;
}

inline bool ReadFileBytes(const std::string& path, std::string* out) {
    HANDLE h = ::CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                             nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return false;
    out->clear();
    char buffer[65536];
    DWORD read = 0;
    while (::ReadFile(h, buffer, sizeof(buffer), &read, nullptr) && read > 0)
        out->append(buffer, read);
    ::CloseHandle(h);
    return true;
}

inline bool WriteFileBytes(const std::string& path, const std::string& bytes) {
    HANDLE h = ::CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return false;
    DWORD written = 0;
    const bool ok = ::WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
                    written == bytes.size();
    ::CloseHandle(h);
    return ok;
}

/// A setting "key=value" of scenario.txt, or fallback.
inline std::string Setting(const std::string& key, const std::string& fallback = std::string()) {
    std::string text;
    if (!ReadFileBytes(Folder() + "scenario.txt", &text))
        return fallback;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(at, end - at);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.compare(0, key.size() + 1, key + "=") == 0)
            return line.substr(key.size() + 1);
        at = end + 1;
    }
    return fallback;
}

/// Appends one line to journal.txt.
inline void Journal(const std::string& line) {
    HANDLE h = ::CreateFileA((Folder() + "journal.txt").c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE,
                             nullptr, OPEN_ALWAYS, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return;
    const std::string text = line + "\n";
    DWORD written = 0;
    ::WriteFile(h, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    ::CloseHandle(h);
}

/// Writes bytes to standard output as they are.
inline void Out(const std::string& bytes) {
    HANDLE h = ::GetStdHandle(STD_OUTPUT_HANDLE);
    DWORD written = 0;
    size_t at = 0;
    while (at < bytes.size() && ::WriteFile(h, bytes.data() + at, static_cast<DWORD>(bytes.size() - at), &written, nullptr) &&
           written > 0)
        at += written;
}

/// A text of the scenario with each line end as adb's terminal prints it ("\r\r\n").
inline std::string Terminal(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '\r')
            continue;
        if (c == '\n')
            out += "\r\r\n";
        else
            out += c;
    }
    return out;
}

} // namespace fakephone
