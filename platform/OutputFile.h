// COutputFile: a file the program writes (recovered files, results, settings), every write checked.
#pragma once

#include "platform/String.h"

#include <cstdint>

/// A file opened for writing. Never used on a source disk; recovery writes to a destination the
/// user chose.
class COutputFile {
    friend class COutputFolder; // creates files inside a held folder
public:
    enum class Mode { kCreateNew, kCreateAlways, kAppend };
    COutputFile() = default;
    ~COutputFile();
    COutputFile(const COutputFile&) = delete;
    COutputFile& operator=(const COutputFile&) = delete;

    /// Opens or creates the file; returns a Win32 error code (0 on success).
    [[nodiscard]] uint32_t Create(const CString& path, Mode mode = Mode::kCreateAlways);
    /// Writes all the bytes or fails: returns 0, or the Win32 error code (kErrorDiskFull ...).
    [[nodiscard]] uint32_t Write(const void* data, uint32_t length);
    /// Closes the file; returns the error of the final flush, if any.
    uint32_t Close();
    bool IsOpen() const { return m_Handle != kInvalid; }

private:
    static constexpr intptr_t kInvalid = -1;
    intptr_t m_Handle = kInvalid;
};
