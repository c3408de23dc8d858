// The language file: texts looked up by key in the sections "UI" and "Message" of "cn.dat".
#pragma once

#include "platform/Format.h"
#include "platform/String.h"

#include <cstddef>
#include <cstdint>

/// The 32-bit mask that the language files' words are scrambled with; the tool that writes the
/// files (tools/make_langfile.py) uses the same value.
constexpr uint32_t kLangScrambleMask = 0x5D3A96C7;
/// Only the first 128 KiB of a section's stream are read; entries beyond are never found.
constexpr uint32_t kLangReadLimit = 131072;
/// The buffer of GetLangText and GetLangMessage in characters: texts are cut to 259.
constexpr size_t kLangTextCapacity = 260;

/// The language file's full path: the program folder's "language" folder and "cn.dat" for code page
/// 936, "tr.dat" for 950, "en.dat" otherwise.
CString GetLangFilePath();

/// Looks key up (whole text, case-sensitive) in the stream named section of the language file at
/// filePath. Found: copies at most length - 1 characters of the value into buffer, terminates it and
/// returns true. Otherwise copies the default the same way and returns false. Every call opens and
/// reads the file again; any thread may call it.
[[nodiscard]] bool ReadLangString(const CString& section, const CString& key, const CString& defaultText,
                                  char16_t* buffer, size_t length, const CString& filePath);

/// The "UI" text of key, cut to 259 characters; empty when missing.
CString GetLangText(const CString& key);
/// The "Message" text of key, cut to 259 characters; empty when missing (the message boxes read
/// their caption "Title" and their texts through it).
CString GetLangMessage(const CString& key);

/// Undoes the language files' scrambling in place: XORs the little-endian 32-bit word i (bytes 4i to
/// 4i + 3) with the mask whenever 4i + 4 is less than byteCount; the rest stays as read.
void UnscrambleLangData(uint8_t* bytes, size_t byteCount);

/// Looks key up in the unscrambled bytes of a stream as ReadLangString does after reading them;
/// true with the value when found.
[[nodiscard]] bool FindLangEntry(const uint8_t* bytes, size_t byteCount, const CString& key, CString* value);

/// Traces a language text whose conversions do not fit the arguments its caller passes.
void TraceLangFormatMismatch(const CString& text);

/// A language text used as a printf format. Its conversions are checked against the arguments
/// given: when they do not fit (a bad language file), the text is returned as it stands and the
/// mismatch is traced, so a language file can never make the program read a wrong argument.
template <class... A> CString FormatLangText(const CString& text, const A&... args) {
    CString out;
    if (TryFormatText(&out, text.GetString(), args...))
        return out;
    TraceLangFormatMismatch(text);
    return text;
}

/// The "UI" text of key used as a format with the arguments (see FormatLangText).
template <class... A> CString FormatLangTextOf(const CString& key, const A&... args) {
    return FormatLangText(GetLangText(key), args...);
}
