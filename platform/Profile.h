// Profile (INI) files: the Windows profile functions, and natively a reader and writer with their rules.
#pragma once

#include "platform/String.h"

#include <cstdint>

// The rules both backends follow, as the system's GetPrivateProfileStringW, GetPrivateProfileIntW and
// WritePrivateProfileStringW have them:
// - A section starts at a line "[name]" (the name runs to the last "]" of the line); a key line is
//   "key=value", split at its first "="; a line without "=" names a key without a value, which reads
//   as missing. Lines before the first section form the section "". There are no comment lines.
// - Section and key names match without regard to ASCII case; names, values and the names asked
//   for are trimmed of ASCII blanks (space, tab, CR, LF, VT, FF). The first matching section and,
//   inside it, the first matching key win.
// - One pair of matching quotes (" or ') around a value is removed.
// - Reading, writing and folding are done on every call: nothing is cached between a write and a
//   later read.

/// The text of key in section, or the default (trailing spaces removed) when the key is missing,
/// cut as a buffer of capacity characters cuts it (at most capacity - 1 characters).
CString ReadProfileText(const CString& section, const CString& key, const CString& defaultText,
                        uint32_t capacity, const CString& path);

/// The integer of key in section: an optional sign, then "0x" (hexadecimal), "0o" (octal), "0b"
/// (binary) or decimal digits, read up to the first other character and wrapping at 32 bits; a value
/// that is not a number gives 0; a missing key or an empty value gives the default.
int ReadProfileInt(const CString& section, const CString& key, int defaultValue, const CString& path);

/// Sets key in section to the value (trimmed): replaces the key's line where it stands, or adds the
/// key at the end of its section, or the section with the key at the end of the file; creates the
/// file (not its folder). False when the file cannot be written.
[[nodiscard]] bool WriteProfileText(const CString& section, const CString& key, const CString& value,
                                    const CString& path);
