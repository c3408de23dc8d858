// File and folder operations of the platform: existence, deletion, folders, free space, listing.
#pragma once

#include "platform/String.h"

#include <cstdint>
#include <vector>

/// One entry of a folder listing.
struct tagFolderEntry {
    CString name;
    bool isFolder = false;
    uint64_t size = 0;
};

bool FileExists(const CString& path);
bool FolderExists(const CString& path);
/// Whether anything has this name, a link (even one that leads nowhere) included; links are not followed.
bool PathExists(const CString& path);
/// Whether the path is a folder itself, not a link or reparse point that leads to one.
bool IsRealFolder(const CString& path);
/// Deletes a file; returns a Win32 error code.
uint32_t DeleteFileAt(const CString& path);
/// Renames over an existing file; returns a Win32 error code.
uint32_t RenameReplacing(const CString& from, const CString& to);
/// Creates a folder and its missing parents; returns a Win32 error code (0 also when it exists).
uint32_t CreateFolders(const CString& path);
/// Free bytes available to the caller on the volume that holds path.
[[nodiscard]] uint32_t GetFreeDiskBytes(const CString& path, uint64_t* freeBytes);
/// Lists the entries of folder whose names match pattern ("*", "*.dll", "file_*"; case-insensitive,
/// "*" and "?" as Windows has them). "." and ".." are left out.
[[nodiscard]] uint32_t ListFolder(const CString& folder, const CString& pattern, std::vector<tagFolderEntry>* entries);
/// Whether name matches the wildcard pattern, case-insensitively.
bool MatchWildcard(const CString& pattern, const CString& name);
/// Reads a whole small file into bytes (settings, language files); returns a Win32 error code.
[[nodiscard]] uint32_t ReadWholeFile(const CString& path, std::vector<uint8_t>* bytes, uint64_t limit);
