// A file written under a new name beside its target and renamed over it once complete.
#include "app/ReplacingFile.h"

#include "platform/Errors.h"
#include "platform/FileOps.h"
#include "platform/Format.h"

namespace {

// New names tried beside the target; another instance may be writing one of them right now, and
// a run that was killed may have left one behind.
constexpr int kTemporaryNames = 16;

} // namespace

CReplacingFile::~CReplacingFile() { Discard(); }

uint32_t CReplacingFile::Create(const CString& path) {
    Discard();
    uint32_t error = kErrorFileExists;
    for (int i = 0; i < kTemporaryNames && error == kErrorFileExists; ++i) {
        const CString temporary = FormatText(u"%s.new%d", path, i);
        error = m_File.Create(temporary, COutputFile::Mode::kCreateNew);
        if (error == 0) {
            m_Path = path;
            m_Temporary = temporary;
        }
    }
    return error;
}

uint32_t CReplacingFile::Write(const void* data, uint32_t length) {
    if (m_Temporary.IsEmpty())
        return kErrorInvalidHandle;
    return m_File.Write(data, length);
}

uint32_t CReplacingFile::Commit() {
    if (m_Temporary.IsEmpty())
        return kErrorInvalidHandle;
    // Closing flushes what the system still holds: a failure there is a failed write too.
    uint32_t error = m_File.Close();
    if (error == 0)
        error = RenameReplacing(m_Temporary, m_Path);
    if (error != 0) {
        Discard();
        return error;
    }
    m_Temporary.Empty();
    return 0;
}

void CReplacingFile::Discard() {
    if (m_Temporary.IsEmpty())
        return;
    (void)m_File.Close();
    (void)DeleteFileAt(m_Temporary);
    m_Temporary.Empty();
}
