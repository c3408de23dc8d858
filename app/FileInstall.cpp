// Installing a carried file through a temporary name and a replace.
#include "app/FileInstall.h"

#include "app/ReplacingFile.h"
#include "platform/FileOps.h"

#include <cstring>
#include <vector>

bool FileHoldsBytes(const CString& path, const uint8_t* data, size_t size) {
    std::vector<uint8_t> existing;
    if (ReadWholeFile(path, &existing, static_cast<uint64_t>(size) + 1) != 0)
        return false;
    return existing.size() == size && (size == 0 || std::memcmp(existing.data(), data, size) == 0);
}

EFileInstall InstallFileIfDifferent(const CString& path, const uint8_t* data, size_t size) {
    if (FileHoldsBytes(path, data, size))
        return EFileInstall::kAlreadyCurrent;
    if (size > UINT32_MAX)
        return EFileInstall::kFailed;
    CReplacingFile out;
    if (out.Create(path) == 0 && out.Write(data, static_cast<uint32_t>(size)) == 0 && out.Commit() == 0)
        return EFileInstall::kWritten;
    // Another instance may have put the same bytes in place meanwhile.
    return FileHoldsBytes(path, data, size) ? EFileInstall::kAlreadyCurrent : EFileInstall::kFailed;
}
