// Shared text helpers: the size text of the result list and UTF-8 decoding.
#pragma once

#include "platform/String.h"

#include <cstddef>
#include <cstdint>

/// The size text of a byte count: above 2^30 bytes "%.2fGB", above 2^20 "%.2fMB", above 1024
/// "%.2fKB", else the whole count and the cached "Byte" text. The quotient is rounded to single
/// precision before it is formatted.
CString FormatSizeText(uint64_t count);
/// The same text in a buffer of bufferBytes bytes, cut to fit and always terminated; returns 1.
int FormatSizeText(uint64_t count, char16_t* buffer, size_t bufferBytes);

/// UTF-8 bytes decoded (count -1: up to the terminator); a leading U+FEFF is removed and a byte
/// that does not decode becomes U+FFFD.
CString Utf8ToCString(const char* bytes, int count = -1);
