// File names: layout names of the skin, cleaning of names that come from disk, unique output names.
#pragma once

#include "platform/String.h"

#include <functional>
#include <vector>

/// The layout file of a window: name + ".xml".
CString MakeSkinFileName(const CString& name);

/// The text with each of \ / * ? < > | " replaced by replacement; every other character, spaces
/// and ":" included, is kept.
CString SanitizeFileName(const CString& text, char16_t replacement);

/// One component of an output path made from a name found on disk, safe to create under a folder:
/// \ / : * ? " < > | and control characters become "_", trailing dots and spaces become "_" (so "."
/// and ".." become "_" and "__"), a device name (CON, PRN, AUX, NUL, COM1-9, LPT1-9, also with an
/// extension, as "con.txt") gets a leading "_", and an empty component becomes "_".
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

/// A path in folder that does not exist yet: folder + the name (made safe by SanitizePathComponent);
/// while that exists, folder + stem + "(n)" + extension for n = 1, 2, ..., where the extension is the
/// text from the name's last "." on (the whole name when it has none, so README gives "(1)README").
/// Empty when every candidate up to a large bound exists.
CString MakeUniqueFileName(const CString& folder, const CString& name);
/// As above, also passing over every candidate path for which taken is true: names a caller has
/// promised to files it has not created yet.
CString MakeUniqueFileName(const CString& folder, const CString& name,
                           const std::function<bool(const CString&)>& taken);
