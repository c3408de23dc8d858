// Putting a file that the program carries (the skin archive) in place without ever exposing half of it.
#pragma once

#include "platform/String.h"

#include <cstddef>
#include <cstdint>

/// What InstallFileIfDifferent found and did.
enum class EFileInstall {
    kAlreadyCurrent, ///< the file held exactly these bytes; nothing was written
    kWritten,        ///< the bytes were written and the file now holds them
    kFailed,         ///< the file is missing or different and could not be replaced
};

/// Makes the file at path hold exactly the given bytes. A file of the same size and content is
/// left alone, so a run writes nothing when nothing changed. Otherwise the bytes go to a new file
/// beside it, which then replaces the old one in one step: a reader sees the old file or the new
/// one, never a part.
[[nodiscard]] EFileInstall InstallFileIfDifferent(const CString& path, const uint8_t* data, size_t size);

/// Whether the file at path holds exactly the given bytes.
bool FileHoldsBytes(const CString& path, const uint8_t* data, size_t size);
