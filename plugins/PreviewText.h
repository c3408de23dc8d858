// The short texts a format plug-in gives for a file's preview and thumbnail: what the file's first
// bytes say about it (an archive's entries, a document's version and title, a sound's format).
#pragma once

#include "plugins/FormatPlugin.h"

#include <string>

/// The most bytes of a file's start that a text is made from.
constexpr size_t kPreviewTextHeadBytes = 64 * 1024;

/// Whether the format has a text of its own (the pictures have none: they are shown as bitmaps).
bool HasPreviewText(const tagFormatPlugin& format);

/// The text for the bytes at the source's start, in UTF-8; false when the format has no text or
/// the bytes are not a file of the format. Reads at most kPreviewTextHeadBytes.
[[nodiscard]] bool DescribeFile(const tagFormatPlugin& format, IByteSource& source, std::string* text);

/// Copies text into a caller's buffer of capacity bytes, cut at a character boundary so that the
/// terminator always fits; returns 1 when a non-empty text was written, else 0 (the buffer then
/// holds an empty text when it has room for one).
int CopyPreviewText(const std::string& text, char* buffer, int capacity);
