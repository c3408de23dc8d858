// The system's structured storage (compound files), where the system has one.
#pragma once

#include "platform/String.h"

#include <cstdint>
#include <vector>

/// Whether the system offers structured storage (Windows); natively the program reads compound
/// files with its own reader instead.
bool HasSystemStorage();

/// Reads, in one read, at most maxBytes of the stream named name directly under the root storage of
/// the compound file at path, through the system's structured storage: the file is opened for
/// reading with deny-write sharing and the stream for exclusive reading. On success out holds the
/// bytes read (possibly none). False when the file, the stream or the read fails, or natively.
[[nodiscard]] bool ReadSystemStorageStream(const CString& path, const CString& name, uint32_t maxBytes,
                                           std::vector<uint8_t>* out);
