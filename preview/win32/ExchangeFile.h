// ExchangeFile: the file through which a preview handler that reads only files gets a found file.
#pragma once

#include "platform/String.h"

#include <windows.h>
#include <objidl.h>

/// A file of the stream's bytes in a folder of its own under the temporary folder, made new for each
/// preview and deleted with its folder when the preview closes, so that no recovered content stays
/// behind and nothing planted in the temporary folder can redirect the write.
class ExchangeFile {
public:
    ExchangeFile() = default;
    ~ExchangeFile();
    ExchangeFile(const ExchangeFile&) = delete;
    ExchangeFile& operator=(const ExchangeFile&) = delete;

    void SetStream(IStream* stream) { m_Stream = stream; }
    /// Copies the stream into a new "Exchange.tmp" of a new private folder: 0 on success, 1 when
    /// there is no stream, else the system's error code.
    int WriteStream();
    /// Gives the file the extension ext (a leading '.' skipped).
    void RenameExt(const CString& ext);
    /// Where the file is now.
    const CString& GetPath() const { return m_Path; }
    /// The private folder, empty before the first write.
    const CString& GetFolder() const { return m_Folder; }

private:
    bool MakeFolder();
    void Remove();

    IStream* m_Stream = nullptr;
    CString m_Folder;
    CString m_Path;
};
