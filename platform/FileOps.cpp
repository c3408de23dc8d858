// The portable part of the file operations: wildcards and whole-file reads.
#include "platform/Errors.h"
#include "platform/FileOps.h"
#include "platform/RawFile.h"

bool MatchWildcard(const CString& pattern, const CString& name) {
    // Iterative match with one back-track point for the last "*", linear in practice.
    size_t p = 0, n = 0, starP = SIZE_MAX, starN = 0;
    const auto& pat = pattern.Str();
    const auto& str = name.Str();
    while (n < str.size()) {
        if (p < pat.size() && (pat[p] == u'?' || FoldCase(pat[p]) == FoldCase(str[n]))) {
            ++p;
            ++n;
        } else if (p < pat.size() && pat[p] == u'*') {
            starP = p++;
            starN = n;
        } else if (starP != SIZE_MAX) {
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    while (p < pat.size() && pat[p] == u'*')
        ++p;
    // "*.*" matches names without a dot too, as on Windows.
    if (p + 1 == pat.size() && pat[p] == u'.' && p > 0 && pat[p - 1] == u'*')
        return true;
    return p == pat.size();
}

uint32_t ReadWholeFile(const CString& path, std::vector<uint8_t>* bytes, uint64_t limit) {
    CRawFile file;
    if (const uint32_t err = file.Open(path))
        return err;
    uint64_t size = 0;
    if (const uint32_t err = file.GetSize(&size))
        return err;
    if (size > limit)
        size = limit;
    std::vector<uint8_t> data(static_cast<size_t>(size));
    uint32_t done = 0;
    if (size > 0) {
        if (const uint32_t err = file.ReadAt(0, data.data(), static_cast<uint32_t>(size), &done))
            return err;
    }
    data.resize(done);
    *bytes = std::move(data);
    return kErrorSuccess;
}
