// ExchangeFile: a new file in a private folder, deleted with it.
#include "preview/win32/ExchangeFile.h"

#include "platform/Format.h"

#include <vector>

namespace {

// Copies a COM stream into a file of its own, so that code which reads only files can open the
// bytes. WriteStream clears what an earlier write left, makes a new folder below the temporary
// path, creates the file there and copies the stream from its start. RenameExt can then change the
// extension, and the destructor deletes the file and the folder. m_Path and m_Folder record what
// there is to delete, so a step that makes or moves something has to keep them current.
bool IsPlainFolder(const CString& path) {
    const DWORD attributes = ::GetFileAttributesW(path.W());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) &&
           !(attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

} // namespace

ExchangeFile::~ExchangeFile() {
    Remove();
}

bool ExchangeFile::MakeFolder() {
    wchar_t temp[MAX_PATH + 1] = {};
    const DWORD length = ::GetTempPathW(MAX_PATH, temp);
    // A result above MAX_PATH is the size the call would have needed; the buffer then holds no
    // path.
    if (length == 0 || length > MAX_PATH)
        return false;
    CString base = CString::FromW(temp);
    // GetTempPathW ends its path with a backslash, so none is added here.
    base += u"Dravolin";
    ::CreateDirectoryW(base.W(), nullptr);
    if (!IsPlainFolder(base))
        return false;
    // A new folder whose name nobody could have known: an existing one is never reused.
    for (int attempt = 0; attempt < 16; ++attempt) {
        LARGE_INTEGER counter = {};
        ::QueryPerformanceCounter(&counter);
        // The attempt term changes the tag even if the counter reads the same twice.
        const uint32_t tag = static_cast<uint32_t>(counter.QuadPart) ^ (::GetCurrentProcessId() << 16) ^
                             static_cast<uint32_t>(attempt * 0x9E3779B9u);
        const CString folder = FormatText(u"%s\\preview-%08x", base, tag);
        if (::CreateDirectoryW(folder.W(), nullptr)) {
            m_Folder = folder;
            return true;
        }
    }
    return false;
}

int ExchangeFile::WriteStream() {
    if (!m_Stream)
        return 1;
    Remove();
    if (!MakeFolder())
        return static_cast<int>(::GetLastError() ? ::GetLastError() : ERROR_PATH_NOT_FOUND);
    m_Path = m_Folder + CString(u"\\Exchange.tmp");
    const HANDLE file = ::CreateFileW(m_Path.W(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_NEW,
                                      FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return static_cast<int>(::GetLastError());
    LARGE_INTEGER zero = {};
    HRESULT result = m_Stream->Seek(zero, STREAM_SEEK_SET, nullptr);
    std::vector<uint8_t> chunk(64 * 1024);
    while (SUCCEEDED(result)) {
        ULONG got = 0;
        result = m_Stream->Read(chunk.data(), static_cast<ULONG>(chunk.size()), &got);
        // A successful read of no bytes is the end of the stream.
        if (FAILED(result) || got == 0)
            break;
        DWORD written = 0;
        if (!::WriteFile(file, chunk.data(), got, &written, nullptr) || written != got) {
            result = HRESULT_FROM_WIN32(::GetLastError());
            break;
        }
    }
    ::CloseHandle(file);
    // After a failed copy the partial file stays until the next write or the destructor removes
    // it.
    return SUCCEEDED(result) ? 0 : static_cast<int>(result);
}

void ExchangeFile::RenameExt(const CString& ext) {
    const std::u16string& path = m_Path.Str();
    const size_t dot = path.rfind(u'.');
    if (dot == std::u16string::npos)
        return;
    std::u16string suffix = ext.Str();
    if (!suffix.empty() && suffix[0] == u'.')
        suffix.erase(0, 1);
    // With "Exchange.tmp", both ".jpg" and "jpg" give "Exchange.jpg".
    const CString renamed(path.substr(0, dot + 1) + suffix);
    // The folder is ours alone, so nothing can be waiting at the new name.
    if (::GetFileAttributesW(m_Path.W()) != INVALID_FILE_ATTRIBUTES)
        ::MoveFileExW(m_Path.W(), renamed.W(), 0);
    m_Path = renamed;
}

void ExchangeFile::Remove() {
    if (!m_Path.IsEmpty())
        ::DeleteFileW(m_Path.W());
    // RemoveDirectoryW takes only an empty folder, so the file has to go first.
    if (!m_Folder.IsEmpty())
        ::RemoveDirectoryW(m_Folder.W());
    m_Path.Empty();
    m_Folder.Empty();
}
