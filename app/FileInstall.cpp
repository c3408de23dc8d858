// Installing a carried file through a temporary name and a replace.
#include "app/FileInstall.h"

#include "platform/FileOps.h"
#include "platform/Format.h"
#include "platform/OutputFile.h"

#include <cstring>
#include <vector>

namespace {

// Temporary names tried beside the file; another instance may be writing one of them right now.
constexpr int kTemporaryNames = 16;

} // namespace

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
    for (int i = 0; i < kTemporaryNames; ++i) {
        const CString temporary = FormatText(u"%s.new%d", path, i);
        COutputFile out;
        if (out.Create(temporary, COutputFile::Mode::kCreateNew) != 0)
            continue;
        const bool written = out.Write(data, static_cast<uint32_t>(size)) == 0;
        const bool closed = out.Close() == 0;
        if (written && closed && RenameReplacing(temporary, path) == 0)
            return EFileInstall::kWritten;
        (void)DeleteFileAt(temporary);
        break;
    }
    // Another instance may have put the same bytes in place meanwhile.
    return FileHoldsBytes(path, data, size) ? EFileInstall::kAlreadyCurrent : EFileInstall::kFailed;
}
