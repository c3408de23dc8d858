// COutputFolder: a folder of the destination held open, inside which folders and files are made by name.
#pragma once

#include "platform/String.h"

#include <cstdint>

class COutputFile;

/// A folder held open while files are written into it. Folders below it and files in it are made
/// relative to the held folder, one name at a time, and never through a link: natively each is
/// opened with openat (O_DIRECTORY|O_NOFOLLOW for a folder, O_EXCL|O_NOFOLLOW for a file), so a
/// folder of the path that is swapped for a link after it was checked is not followed; on Windows
/// a folder is opened without delete sharing (it cannot be renamed or replaced while held) and
/// refused when it is a reparse point, and a file is created new without following one.
class COutputFolder {
public:
    COutputFolder() = default;
    ~COutputFolder();
    COutputFolder(COutputFolder&& other) noexcept;
    COutputFolder& operator=(COutputFolder&& other) noexcept;
    COutputFolder(const COutputFolder&) = delete;
    COutputFolder& operator=(const COutputFolder&) = delete;

    /// Opens the folder path names: the destination the user chose, taken as it is (a link the
    /// user made to it is theirs). A Win32 error code.
    [[nodiscard]] uint32_t Open(const CString& path);
    /// Makes the folder name inside this one, or enters it when it is a real folder there already,
    /// into *child. A file, a link or a reparse point of that name is never followed:
    /// kErrorFileExists. Other Win32 errors as they come.
    [[nodiscard]] uint32_t CreateOrEnter(const CString& name, COutputFolder* child) const;
    /// Creates the file name new inside this folder into *file: never through a link, never over
    /// a name that exists (kErrorFileExists).
    [[nodiscard]] uint32_t CreateNewFile(const CString& name, COutputFile* file) const;
    /// Deletes the file name inside this folder; a Win32 error code.
    uint32_t RemoveFile(const CString& name) const;
    /// Whether anything takes name inside this folder, a link (even a dangling one) included.
    bool Exists(const CString& name) const;
    bool IsOpen() const { return m_Handle != kInvalid; }
    /// The folder's path as it was opened or made (the folder itself is what was opened).
    const CString& GetPath() const { return m_Path; }

private:
    void Close();

    static constexpr intptr_t kInvalid = -1;
    intptr_t m_Handle = kInvalid;
    CString m_Path;
};
