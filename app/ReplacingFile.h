// CReplacingFile: a file written beside its target under a new name, which replaces the target only once complete.
#pragma once

#include "platform/OutputFile.h"
#include "platform/String.h"

#include <cstdint>

/// A file written in place of the one at a path without ever exposing half of it: the bytes go to
/// a new file beside the target ("<path>.newN"), which replaces the target in one step when Commit
/// succeeds. Until then the target keeps what it held; a write that fails, a Discard or the
/// destructor deletes the new file. A run killed half way leaves the target as it was.
class CReplacingFile {
public:
    CReplacingFile() = default;
    ~CReplacingFile();
    CReplacingFile(const CReplacingFile&) = delete;
    CReplacingFile& operator=(const CReplacingFile&) = delete;

    /// Creates the new file beside path (never through a link, never over a name in use, such as
    /// another instance's new file); a Win32 error code, 0 on success.
    [[nodiscard]] uint32_t Create(const CString& path);
    /// Writes all the bytes or fails: 0, or the Win32 error code (kErrorDiskFull ...).
    [[nodiscard]] uint32_t Write(const void* data, uint32_t length);
    /// Closes the new file and puts it in place of the target: 0, or the error, with the new file
    /// deleted and the target as it was.
    [[nodiscard]] uint32_t Commit();
    /// Closes and deletes the new file; the target stays as it was.
    void Discard();
    /// The new file's path while one is open, else empty.
    const CString& GetTemporaryPath() const { return m_Temporary; }

private:
    COutputFile m_File;
    CString m_Path;
    CString m_Temporary;
};
