// Windows backend of the files, devices and folders.
#include "platform/Errors.h"
#include "platform/FileOps.h"
#include "platform/OutputFile.h"
#include "platform/OutputFolder.h"
#include "platform/RawFile.h"

#include <windows.h>
#include <winioctl.h>

namespace {

// Opens, reads, writes, lists, renames and deletes through the Win32 calls, reporting most
// failures as a Windows error code or a kError constant. The reader and the writer each own one
// handle, held as an integer with kInvalid meaning none, and both close what they hold before
// opening anew. Reads carry their own offset, so callers may jump about; writes follow on from the
// handle's current position. Device paths can be read, but the writer refuses them.
HANDLE AsHandle(intptr_t h) { return reinterpret_cast<HANDLE>(h); }

// True for names in the Win32 device namespace, such as \\.\PhysicalDrive0.
bool IsDevicePath(const CString& path) { return path.StartsWith(u"\\\\.\\"); }

} // namespace

CRawFile::~CRawFile() { Close(); }

// The source is left at kInvalid, so its destructor closes nothing and the handle keeps a single
// owner.
CRawFile::CRawFile(CRawFile&& other) noexcept : m_Handle(other.m_Handle) { other.m_Handle = kInvalid; }

CRawFile& CRawFile::operator=(CRawFile&& other) noexcept {
    // Without this test a self-move would close the handle and leave the object empty.
    if (this != &other) {
        Close();
        m_Handle = other.m_Handle;
        other.m_Handle = kInvalid;
    }
    return *this;
}

uint32_t CRawFile::Open(const CString& path) {
    Close();
    const CString target = ResolveDevicePath(path);
    // Read access only: a source is never opened for writing.
    HANDLE h = ::CreateFileW(target.W(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return ::GetLastError();
    // Only a file, a volume or a drive is a source: a pipe (or a FIFO under Wine) would hold every
    // read until a writer sends something.
    if (::GetFileType(h) != FILE_TYPE_DISK) {
        ::CloseHandle(h);
        return kErrorNotSupported;
    }
    m_Handle = reinterpret_cast<intptr_t>(h);
    return kErrorSuccess;
}

void CRawFile::Close() {
    if (m_Handle != kInvalid) {
        ::CloseHandle(AsHandle(m_Handle));
        // The reset makes a second Close, such as the destructor's, do nothing.
        m_Handle = kInvalid;
    }
}

// Repeats ReadFile until length bytes have arrived or the data ends. A read cut short by the end
// succeeds with a smaller *done; one that gets nothing returns kErrorHandleEof, unless length was
// 0.
uint32_t CRawFile::ReadAt(uint64_t offset, void* buffer, uint32_t length, uint32_t* done) const {
    *done = 0;
    if (m_Handle == kInvalid)
        return kErrorInvalidHandle;
    uint32_t total = 0;
    auto* out = static_cast<uint8_t*>(buffer);
    while (total < length) {
        // On a handle opened without FILE_FLAG_OVERLAPPED this structure only supplies the start
        // offset; the call still waits for its data.
        OVERLAPPED ov = {};
        const uint64_t at = offset + total;
        // The offset is split in two halves: 0x123456789 gives Offset 0x23456789 and OffsetHigh 1.
        ov.Offset = static_cast<DWORD>(at);
        ov.OffsetHigh = static_cast<DWORD>(at >> 32);
        DWORD got = 0;
        if (!::ReadFile(AsHandle(m_Handle), out + total, length - total, &got, &ov)) {
            const DWORD err = ::GetLastError();
            *done = total;
            // With an explicit offset, the end may arrive as this error. Reading 600 bytes at 800
            // of a 1000-byte file gets 200, then fails here, and the result is success with *done
            // 200.
            if (err == ERROR_HANDLE_EOF)
                return total ? kErrorSuccess : kErrorHandleEof;
            return err;
        }
        if (got == 0)
            break;
        total += got;
    }
    *done = total;
    return total == 0 && length > 0 ? kErrorHandleEof : kErrorSuccess;
}

// Asks for the disk length first, then the file size, and as a last resort probes with ReadAt.
uint32_t CRawFile::GetSize(uint64_t* size) const {
    if (m_Handle == kInvalid)
        return kErrorInvalidHandle;
    GET_LENGTH_INFORMATION info = {};
    DWORD got = 0;
    if (::DeviceIoControl(AsHandle(m_Handle), IOCTL_DISK_GET_LENGTH_INFO, nullptr, 0, &info, sizeof(info), &got,
                          nullptr)) {
        *size = static_cast<uint64_t>(info.Length.QuadPart);
        return kErrorSuccess;
    }
    // Files, and drive letters that Wine links to image files, answer only the file-size query.
    LARGE_INTEGER li;
    if (!::GetFileSizeEx(AsHandle(m_Handle), &li))
        return ::GetLastError();
    *size = static_cast<uint64_t>(li.QuadPart);
    if (*size == 0) {
        // Wine answers 0 for a drive letter linked to a block device, which reads all the same:
        // its length is where the reads end. An empty file reads nothing and stays 0.
        *size = FindReadableLength([this](uint64_t offset) {
            // A probe counts only when a full 512-byte sector arrives.
            uint8_t sector[512];
            uint32_t done = 0;
            return ReadAt(offset, sector, sizeof sector, &done) == kErrorSuccess && done == sizeof sector;
        });
    }
    return kErrorSuccess;
}

COutputFile::~COutputFile() { Close(); }

// kCreateNew fails if the name exists, kCreateAlways empties an existing file, and the remaining
// mode keeps its contents. Others may read the file while it is open, but not open it for writing.
uint32_t COutputFile::Create(const CString& path, Mode mode) {
    Close();
    if (IsDevicePath(path))
        return kErrorAccessDenied;
    const DWORD disposition =
        mode == Mode::kCreateNew ? CREATE_NEW : (mode == Mode::kCreateAlways ? CREATE_ALWAYS : OPEN_ALWAYS);
    // A new file is never made through a link: a reparse point of that name is the name taken.
    const DWORD flags = FILE_ATTRIBUTE_NORMAL | (mode == Mode::kCreateNew ? FILE_FLAG_OPEN_REPARSE_POINT : 0);
    HANDLE h = ::CreateFileW(path.W(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, disposition, flags, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return ::GetLastError();
    // OPEN_ALWAYS starts at offset 0, so without this move the first write would overwrite the old
    // contents.
    if (mode == Mode::kAppend)
        ::SetFilePointer(h, 0, nullptr, FILE_END);
    m_Handle = reinterpret_cast<intptr_t>(h);
    return kErrorSuccess;
}

// Loops over partial writes. Bytes written before a failure stay in the file.
uint32_t COutputFile::Write(const void* data, uint32_t length) {
    if (m_Handle == kInvalid)
        return kErrorInvalidHandle;
    const auto* in = static_cast<const uint8_t*>(data);
    uint32_t total = 0;
    while (total < length) {
        DWORD put = 0;
        if (!::WriteFile(AsHandle(m_Handle), in + total, length - total, &put, nullptr))
            return ::GetLastError();
        // Success with no progress would otherwise repeat forever.
        if (put == 0)
            return kErrorDiskFull;
        total += put;
    }
    return kErrorSuccess;
}

// Returns the result of closing, which the destructor drops; a caller that needs it must call
// Close itself. The handle is forgotten even on failure, so it is not closed twice.
uint32_t COutputFile::Close() {
    if (m_Handle == kInvalid)
        return kErrorSuccess;
    const BOOL ok = ::CloseHandle(AsHandle(m_Handle));
    m_Handle = kInvalid;
    return ok ? kErrorSuccess : ::GetLastError();
}

// True for any entry whose attributes can be read, folders included.
bool FileExists(const CString& path) { return ::GetFileAttributesW(path.W()) != INVALID_FILE_ATTRIBUTES; }

bool FolderExists(const CString& path) {
    const DWORD a = ::GetFileAttributesW(path.W());
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

bool PathExists(const CString& path) { return ::GetFileAttributesW(path.W()) != INVALID_FILE_ATTRIBUTES; }

// Unlike FolderExists, rejects junctions and directory links, which carry the reparse attribute.
bool IsRealFolder(const CString& path) {
    const DWORD a = ::GetFileAttributesW(path.W());
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY) && !(a & FILE_ATTRIBUTE_REPARSE_POINT);
}

uint32_t DeleteFileAt(const CString& path) { return ::DeleteFileW(path.W()) ? kErrorSuccess : ::GetLastError(); }

// Without MOVEFILE_COPY_ALLOWED, a move to another volume fails instead of copying.
uint32_t RenameReplacing(const CString& from, const CString& to) {
    return ::MoveFileExW(from.W(), to.W(), MOVEFILE_REPLACE_EXISTING) ? kErrorSuccess : ::GetLastError();
}

// Creates missing parents first, by recursion. C:\a\b cuts at 4 and recurses for C:\a, whose
// parent C: is skipped as a bare drive; then C:\a and C:\a\b are made in turn.
uint32_t CreateFolders(const CString& path) {
    CString p = path;
    p.Replace(u'/', u'\\');
    p.TrimRight(u'\\');
    if (p.IsEmpty())
        return kErrorPathNotFound;
    if (FolderExists(p))
        return kErrorSuccess;
    const int cut = p.ReverseFind(u'\\');
    if (cut > 0) {
        const CString parent = p.Left(cut);
        if (!(parent.GetLength() == 2 && parent[1] == u':')) {
            if (const uint32_t err = CreateFolders(parent))
                return err;
        }
    }
    if (!::CreateDirectoryW(p.W(), nullptr)) {
        // Another process may have made the folder since the check above, which counts as success.
        const DWORD err = ::GetLastError();
        if (err != ERROR_ALREADY_EXISTS || !FolderExists(p))
            return err;
    }
    return kErrorSuccess;
}

uint32_t GetFreeDiskBytes(const CString& path, uint64_t* freeBytes) {
    ULARGE_INTEGER avail;
    if (!::GetDiskFreeSpaceExW(path.W(), &avail, nullptr, nullptr))
        return ::GetLastError();
    *freeBytes = avail.QuadPart;
    return kErrorSuccess;
}

// Asks the system for everything and filters with MatchWildcard, so the pattern follows that
// function's rules. *entries is replaced on success and untouched on failure.
uint32_t ListFolder(const CString& folder, const CString& pattern, std::vector<tagFolderEntry>* entries) {
    CString query = folder;
    if (!query.EndsWith(u"\\"))
        query += u'\\';
    query += u'*';
    WIN32_FIND_DATAW fd;
    HANDLE h = ::FindFirstFileW(query.W(), &fd);
    if (h == INVALID_HANDLE_VALUE) {
        const DWORD err = ::GetLastError();
        // The root of an empty volume has no dot entries, so finding nothing there means an empty
        // list.
        if (err == ERROR_FILE_NOT_FOUND) {
            entries->clear();
            return kErrorSuccess;
        }
        return err;
    }
    std::vector<tagFolderEntry> found;
    do {
        const CString name = CString::FromW(fd.cFileName);
        if (name == u"." || name == u".." || !MatchWildcard(pattern, name))
            continue;
        tagFolderEntry e;
        e.name = name;
        e.isFolder = (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        e.size = (static_cast<uint64_t>(fd.nFileSizeHigh) << 32) | fd.nFileSizeLow;
        found.push_back(std::move(e));
    } while (::FindNextFileW(h, &fd));
    ::FindClose(h);
    *entries = std::move(found);
    return kErrorSuccess;
}

namespace {

// A folder held for writing into: listing access, so that its sharing counts, and no delete
// sharing, so that neither it nor a folder above it can be renamed or removed while it is held.
HANDLE OpenHeldFolder(const CString& path, bool refuseReparsePoint) {
    const DWORD flags = FILE_FLAG_BACKUP_SEMANTICS | (refuseReparsePoint ? FILE_FLAG_OPEN_REPARSE_POINT : 0);
    HANDLE h = ::CreateFileW(path.W(), FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE,
                             nullptr, OPEN_EXISTING, flags, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return h;
    BY_HANDLE_FILE_INFORMATION info;
    const bool folder = ::GetFileInformationByHandle(h, &info) && (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
    const bool reparse = (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
    if (!folder || (refuseReparsePoint && reparse)) {
        ::CloseHandle(h);
        ::SetLastError(ERROR_FILE_EXISTS);
        return INVALID_HANDLE_VALUE;
    }
    return h;
}

bool IsPlainName(const CString& name) {
    return !name.IsEmpty() && name.Find(u'\\') < 0 && name.Find(u'/') < 0 && name.Find(u':') < 0;
}

} // namespace

void COutputFolder::Close() {
    if (m_Handle != kInvalid) {
        ::CloseHandle(AsHandle(m_Handle));
        m_Handle = kInvalid;
    }
}

uint32_t COutputFolder::Open(const CString& path) {
    Close();
    HANDLE h = OpenHeldFolder(path, false);
    if (h == INVALID_HANDLE_VALUE)
        return ::GetLastError();
    m_Handle = reinterpret_cast<intptr_t>(h);
    m_Path = path;
    return kErrorSuccess;
}

uint32_t COutputFolder::CreateOrEnter(const CString& name, COutputFolder* child) const {
    if (m_Handle == kInvalid)
        return kErrorInvalidHandle;
    if (!IsPlainName(name))
        return kErrorInvalidName;
    const CString path = m_Path.EndsWith(u"\\") ? m_Path + name : m_Path + u"\\" + name;
    if (!::CreateDirectoryW(path.W(), nullptr)) {
        const DWORD err = ::GetLastError();
        if (err != ERROR_ALREADY_EXISTS && err != ERROR_FILE_EXISTS)
            return err;
    }
    HANDLE h = OpenHeldFolder(path, true);
    if (h == INVALID_HANDLE_VALUE) {
        const DWORD err = ::GetLastError();
        return err == ERROR_FILE_EXISTS || err == ERROR_CANT_ACCESS_FILE ? kErrorFileExists : err;
    }
    child->Close();
    child->m_Handle = reinterpret_cast<intptr_t>(h);
    child->m_Path = path;
    return kErrorSuccess;
}

uint32_t COutputFolder::CreateNewFile(const CString& name, COutputFile* file) const {
    if (m_Handle == kInvalid)
        return kErrorInvalidHandle;
    if (!IsPlainName(name))
        return kErrorInvalidName;
    // The folders of the path are held, so the path names this folder; the file itself is made new
    // and never through a reparse point of its name.
    return file->Create(m_Path.EndsWith(u"\\") ? m_Path + name : m_Path + u"\\" + name,
                        COutputFile::Mode::kCreateNew);
}

uint32_t COutputFolder::RemoveFile(const CString& name) const {
    if (m_Handle == kInvalid)
        return kErrorInvalidHandle;
    if (!IsPlainName(name))
        return kErrorInvalidName;
    return DeleteFileAt(m_Path.EndsWith(u"\\") ? m_Path + name : m_Path + u"\\" + name);
}

bool COutputFolder::Exists(const CString& name) const {
    return m_Handle != kInvalid && IsPlainName(name) &&
           PathExists(m_Path.EndsWith(u"\\") ? m_Path + name : m_Path + u"\\" + name);
}
