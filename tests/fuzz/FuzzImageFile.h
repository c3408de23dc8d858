// A fuzz input written as the start of a disk image, so the volume readers can open it by a
// device name as they open a real volume.
#pragma once

#include "platform/RawFile.h"
#include "platform/String.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>

/// The image file of this process.
inline const std::string& FuzzImagePath() {
    static const std::string path =
        "/tmp/dravolin-fuzz-" + std::to_string(static_cast<long>(::getpid())) + ".img";
    return path;
}

/// Removes the image once the volume has opened it (the open handle keeps it readable), so no file
/// is left behind when the fuzzer ends.
inline void RemoveFuzzImage() {
    ::unlink(FuzzImagePath().c_str());
}

/// Writes the bytes to a file of this process, grown (sparsely) to at least size bytes, and maps
/// "\\.\Z:" to it. Images are capped at 64 MiB.
inline bool WriteFuzzImage(const uint8_t* data, size_t count, uint64_t size) {
    static const std::string path =
        "/tmp/dravolin-fuzz-" + std::to_string(static_cast<long>(::getpid())) + ".img";
    FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr)
        return false;
    const bool ok = std::fwrite(data, 1, count, f) == count;
    std::fclose(f);
    const uint64_t cap = 64ull << 20;
    if (size > count)
        (void)::truncate(path.c_str(), static_cast<off_t>(size < cap ? size : cap));
    SetDeviceMapping(u"\\\\.\\Z:", CString::FromUtf8(path));
    return ok;
}
