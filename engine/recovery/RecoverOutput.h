// CRecoverOutput: the output file of one recovered file, removed again unless it was finished.
#pragma once

#include "engine/recovery/RecoverSink.h"
#include "platform/OutputFile.h"
#include "platform/OutputFolder.h"
#include "platform/String.h"

#include <cstdint>

/// An output file that never stays behind half written: unless Finish succeeds, the destructor
/// closes and deletes it. The first failed write is kept.
class CRecoverOutput : public IRecoverSink {
public:
    CRecoverOutput() = default;
    ~CRecoverOutput() override;
    CRecoverOutput(const CRecoverOutput&) = delete;
    CRecoverOutput& operator=(const CRecoverOutput&) = delete;

    /// Creates the file new: never through a link, never over a name that exists (kErrorFileExists,
    /// also when the name appeared after it was found free). A Win32 error code, 0 on success.
    [[nodiscard]] uint32_t Create(const CString& path);
    /// Creates the file name new inside a held folder, as Create does; the folder must outlive the
    /// output, which deletes the file there too.
    [[nodiscard]] uint32_t Create(const COutputFolder& folder, const CString& name);
    /// Creates the file new in place of what the path names (a file the user chose to replace, or a
    /// link, which goes and is not followed); a folder there is not replaced.
    [[nodiscard]] uint32_t CreateReplacing(const CString& path);
    [[nodiscard]] bool Write(const uint8_t* data, uint32_t length) override;
    /// Closes the file and keeps it; false (and the file deleted) when the last flush failed.
    [[nodiscard]] bool Finish();
    /// Closes and deletes the file.
    void Discard();
    /// The error of the failed write or close, 0 when none.
    uint32_t GetError() const { return m_Error; }

private:
    void DeleteCreated();

    COutputFile m_File;
    CString m_Path;                          ///< the file's path, or its name inside m_Folder
    const COutputFolder* m_Folder = nullptr; ///< the folder it was created in, when held
    bool m_Created = false;
    uint32_t m_Error = 0;
};
