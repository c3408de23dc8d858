// File names: layout names of the skin, cleaning of names that come from disk, unique output names.
#pragma once

#include "platform/OutputFolder.h"
#include "platform/String.h"

#include <cstdint>
#include <functional>
#include <vector>

/// The layout file of a window: name + ".xml".
CString MakeSkinFileName(const CString& name);

/// The text with each of \ / * ? < > | " replaced by replacement; every other character, spaces
/// and ":" included, is kept.
CString SanitizeFileName(const CString& text, char16_t replacement);

/// One component of an output path made from a name found on disk, safe to create under a folder:
/// \ / : * ? " < > | and control characters become "_", a name longer than 255 bytes in UTF-8 is
/// shortened keeping its extension, trailing dots and spaces become "_" (so "." and ".." become "_"
/// and "__"), a device name (CON, PRN, AUX, NUL, COM1-9, LPT1-9, also with an extension, as
/// "con.txt") gets a leading "_", and an empty component becomes "_".
CString SanitizePathComponent(const CString& component);

/// The components of a relative folder path from disk, split at "\" and "/", empty ones dropped.
std::vector<CString> SplitPathComponents(const CString& relativePath);

/// Whether path lies inside folder: it begins with folder and a separator, and no later component is
/// empty, made only of dots and spaces (".", "..", ". ."), or holds ":" (a stream of a file).
bool IsPathUnder(const CString& folder, const CString& path);

/// destination + the sanitised folder components + the sanitised name, each joined with a separator.
/// False, with out untouched, when destination is empty or the result would not lie inside it.
[[nodiscard]] bool MakeSafeOutputPath(const CString& destination,
                                      const std::vector<CString>& folderComponents, const CString& name,
                                      CString* out);

/// A path in folder that nothing takes yet (no file, folder or link, even a dangling one): folder +
/// the name (made safe by SanitizePathComponent); while that is taken, folder + stem + "(n)" +
/// extension for n = 1, 2, ..., where the extension is the text from the name's last "." on (the
/// whole name when it has none, so README gives "(1)README"), the stem shortened so that the name
/// keeps within 255 bytes. Empty when every candidate up to a large bound is taken.
CString MakeUniqueFileName(const CString& folder, const CString& name);
/// As above, also passing over every candidate path for which taken is true: names a caller has
/// promised to files it has not created yet.
CString MakeUniqueFileName(const CString& folder, const CString& name,
                           const std::function<bool(const CString&)>& taken);

/// Makes or enters destination + the sanitised folder components, one folder at a time, without
/// following a link: a component whose name is taken by a file, a link or a reparse point becomes
/// the first free "name(n)" (or the real folder of that name made earlier), so files of the folders
/// of a disk always land inside the destination. Each folder is made and opened inside the one
/// above it (COutputFolder), so a folder swapped for a link meanwhile is never followed. *out
/// receives the last folder, held open; a Win32 error code.
[[nodiscard]] uint32_t MakeOutputFolder(const CString& destination, const std::vector<CString>& folderComponents,
                                        COutputFolder* out);
