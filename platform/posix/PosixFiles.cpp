// Native backend of the files, devices and folders: POSIX calls, Win32 error codes.
#include "platform/Errors.h"
#include "platform/FileOps.h"
#include "platform/OutputFile.h"
#include "platform/OutputFolder.h"
#include "platform/RawFile.h"

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace {

// Gives the UTF-8 bytes POSIX calls take, with each backslash turned into a slash: "out\a.txt"
// becomes "out/a.txt". The single-name checks of COutputFolder rely on this, since looking for '/'
// then catches "a\b" too.
std::string NativePath(const CString& path) {
    std::string p = path.ToUtf8();
    for (auto& c : p) {
        if (c == '\\')
            c = '/';
    }
    return p;
}

// Several errno values share one code, so the result can't be mapped back, and a value without a
// case becomes kErrorGenFailure. Pass errno straight after the failed call, before another call
// can change it.
uint32_t ErrnoToWin32(int e) {
    switch (e) {
    case 0:
        return kErrorSuccess;
    case ENOENT:
        return kErrorFileNotFound;
    case ENOTDIR:
        return kErrorPathNotFound;
    case EACCES:
    case EPERM:
    case EROFS:
        return kErrorAccessDenied;
    case EBADF:
        return kErrorInvalidHandle;
    case ENOMEM:
        return kErrorNotEnoughMemory;
    case EEXIST:
        return kErrorFileExists;
    case ENOSPC:
    case EDQUOT:
        return kErrorDiskFull;
    case EMFILE:
    case ENFILE:
        return kErrorTooManyOpenFiles;
    case EINVAL:
        return kErrorInvalidParameter;
    case ENAMETOOLONG:
        return kErrorInvalidName;
    case ENOTEMPTY:
        return kErrorDirNotEmpty;
    // A failed read of the medium is reported as Windows reports a bad sector, as a data error.
    case EIO:
        return kErrorCrc;
    case ENXIO:
    case ENODEV:
        return kErrorNotReady;
    default:
        return kErrorGenFailure;
    }
}

} // namespace

CRawFile::~CRawFile() { Close(); }

// The source gives up its handle; otherwise both destructors would close the same descriptor.
CRawFile::CRawFile(CRawFile&& other) noexcept : m_Handle(other.m_Handle) { other.m_Handle = kInvalid; }

CRawFile& CRawFile::operator=(CRawFile&& other) noexcept {
    // Assigning an object to itself would otherwise close its descriptor and lose it.
    if (this != &other) {
        Close();
        m_Handle = other.m_Handle;
        other.m_Handle = kInvalid;
    }
    return *this;
}

uint32_t CRawFile::Open(const CString& path) {
    Close();
    // The device map is asked with the path as the caller wrote it, before its backslashes are
    // turned.
    const std::string native = NativePath(ResolveDevicePath(path));
    // Opened without waiting: a FIFO would otherwise block the open until a writer comes, and its
    // reads for ever. Only a regular file or a block device is a source.
    const int fd = ::open(native.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return ErrnoToWin32(errno);
    struct stat st;
    // The check runs on the open descriptor, not on the path, so it judges the very object that
    // will be read.
    if (::fstat(fd, &st) != 0 || !(S_ISREG(st.st_mode) || S_ISBLK(st.st_mode))) {
        const bool folder = S_ISDIR(st.st_mode);
        ::close(fd);
        return folder ? kErrorAccessDenied : kErrorNotSupported;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    m_Handle = fd;
    return kErrorSuccess;
}

void CRawFile::Close() {
    if (m_Handle != kInvalid) {
        ::close(static_cast<int>(m_Handle));
        // Clearing the handle makes a second Close harmless. The system reuses descriptor numbers,
        // so closing an old one again could close somebody else's file.
        m_Handle = kInvalid;
    }
}

// pread takes its own offset and leaves the descriptor's file position alone, which lets several
// threads read through one object.
uint32_t CRawFile::ReadAt(uint64_t offset, void* buffer, uint32_t length, uint32_t* done) const {
    *done = 0;
    if (m_Handle == kInvalid)
        return kErrorInvalidHandle;
    // off_t is signed, so a larger offset would turn negative in the cast below.
    if (offset > static_cast<uint64_t>(INT64_MAX))
        return kErrorNegativeSeek;
    uint32_t total = 0;
    auto* out = static_cast<uint8_t*>(buffer);
    // One pread may return less than asked, so reading goes on until the buffer is full or the end
    // is met. Asking for 4096 bytes at offset 1000 of a 1500-byte file gets 500, then 0: *done is
    // 500 and the call succeeds.
    while (total < length) {
        const ssize_t n = ::pread(static_cast<int>(m_Handle), out + total, length - total,
                                  static_cast<off_t>(offset + total));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            *done = total;
            // Bytes that arrived before the error are still counted in *done.
            return ErrnoToWin32(errno);
        }
        if (n == 0)
            break;
        total += static_cast<uint32_t>(n);
    }
    *done = total;
    // Only a read that got nothing counts as end of file; a request for 0 bytes succeeds at
    // whatever offset.
    if (total == 0 && length > 0)
        return kErrorHandleEof;
    return kErrorSuccess;
}

uint32_t CRawFile::GetSize(uint64_t* size) const {
    if (m_Handle == kInvalid)
        return kErrorInvalidHandle;
    struct stat st;
    if (::fstat(static_cast<int>(m_Handle), &st) != 0)
        return ErrnoToWin32(errno);
    // st_size doesn't hold the length of a block device, so the driver is asked for it, in bytes.
    if (S_ISBLK(st.st_mode)) {
        uint64_t bytes = 0;
        if (::ioctl(static_cast<int>(m_Handle), BLKGETSIZE64, &bytes) != 0)
            return ErrnoToWin32(errno);
        *size = bytes;
        return kErrorSuccess;
    }
    *size = static_cast<uint64_t>(st.st_size);
    return kErrorSuccess;
}

// An error from this Close is lost; a caller that must know whether the data arrived calls Close
// itself first.
COutputFile::~COutputFile() { Close(); }

// With kCreateNew a taken name, even a dangling link, gives kErrorFileExists. kCreateAlways
// empties an existing file, and kAppend puts each write at the current end.
uint32_t COutputFile::Create(const CString& path, Mode mode) {
    Close();
    int flags = O_WRONLY | O_CREAT | O_CLOEXEC;
    if (mode == Mode::kCreateNew)
        flags |= O_EXCL | O_NOFOLLOW;
    else if (mode == Mode::kCreateAlways)
        flags |= O_TRUNC;
    else
        flags |= O_APPEND;
    const int fd = ::open(NativePath(path).c_str(), flags, 0644);
    if (fd < 0)
        return ErrnoToWin32(errno);
    m_Handle = fd;
    return kErrorSuccess;
}

// On failure the bytes already written stay in the file, and the count of them is not reported.
uint32_t COutputFile::Write(const void* data, uint32_t length) {
    if (m_Handle == kInvalid)
        return kErrorInvalidHandle;
    const auto* in = static_cast<const uint8_t*>(data);
    uint32_t total = 0;
    while (total < length) {
        const ssize_t n = ::write(static_cast<int>(m_Handle), in + total, length - total);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return ErrnoToWin32(errno);
        }
        // A write that takes nothing yet reports no error would repeat for ever, so it ends as a
        // full disk.
        if (n == 0)
            return kErrorDiskFull;
        total += static_cast<uint32_t>(n);
    }
    return kErrorSuccess;
}

uint32_t COutputFile::Close() {
    if (m_Handle == kInvalid)
        return kErrorSuccess;
    const int rc = ::close(static_cast<int>(m_Handle));
    // The handle is dropped whatever close returned: Linux frees the descriptor even when it
    // reports an error, so a retry could hit another file.
    m_Handle = kInvalid;
    return rc == 0 ? kErrorSuccess : ErrnoToWin32(errno);
}

// stat follows links: a dangling link gives false, and a folder gives true.
bool FileExists(const CString& path) {
    struct stat st;
    return ::stat(NativePath(path).c_str(), &st) == 0;
}

bool FolderExists(const CString& path) {
    struct stat st;
    return ::stat(NativePath(path).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// lstat looks at the link itself, so a dangling link counts as present.
bool PathExists(const CString& path) {
    struct stat st;
    return ::lstat(NativePath(path).c_str(), &st) == 0;
}

bool IsRealFolder(const CString& path) {
    struct stat st;
    return ::lstat(NativePath(path).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

uint32_t DeleteFileAt(const CString& path) {
    return ::unlink(NativePath(path).c_str()) == 0 ? kErrorSuccess : ErrnoToWin32(errno);
}

// rename can't cross file systems; that errno has no case above and comes back as
// kErrorGenFailure.
uint32_t RenameReplacing(const CString& from, const CString& to) {
    return ::rename(NativePath(from).c_str(), NativePath(to).c_str()) == 0 ? kErrorSuccess : ErrnoToWin32(errno);
}

uint32_t CreateFolders(const CString& path) {
    const std::string native = NativePath(path);
    if (native.empty())
        return kErrorPathNotFound;
    // Starting at 1 skips a leading slash. "/a/b" makes "/a" at i = 2 and "/a/b" at i = 4.
    for (size_t i = 1; i <= native.size(); ++i) {
        if (i == native.size() || native[i] == '/') {
            const std::string part = native.substr(0, i);
            if (::mkdir(part.c_str(), 0755) != 0 && errno != EEXIST)
                return ErrnoToWin32(errno);
        }
    }
    struct stat st;
    // mkdir gives EEXIST for a plain file too, so the end result is checked to be a folder.
    if (::stat(native.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return kErrorPathNotFound;
    return kErrorSuccess;
}

// Counts the blocks open to ordinary users, without those reserved for root: 1000 blocks of 4096
// bytes give 4096000.
uint32_t GetFreeDiskBytes(const CString& path, uint64_t* freeBytes) {
    struct statvfs st;
    if (::statvfs(NativePath(path).c_str(), &st) != 0)
        return ErrnoToWin32(errno);
    *freeBytes = static_cast<uint64_t>(st.f_bavail) * st.f_frsize;
    return kErrorSuccess;
}

// Entries come in the order readdir gives them, unsorted; *entries is left alone when the folder
// can't be opened.
uint32_t ListFolder(const CString& folder, const CString& pattern, std::vector<tagFolderEntry>* entries) {
    const std::string native = NativePath(folder);
    DIR* dir = ::opendir(native.c_str());
    if (!dir)
        return ErrnoToWin32(errno);
    std::vector<tagFolderEntry> found;
    while (const dirent* e = ::readdir(dir)) {
        const std::string name = e->d_name;
        if (name == "." || name == "..")
            continue;
        const CString wide = CString::FromUtf8(name);
        if (!MatchWildcard(pattern, wide))
            continue;
        tagFolderEntry entry;
        entry.name = wide;
        struct stat st;
        // The raw name is used because the converted one may hold U+FFFD for invalid bytes. An
        // entry whose stat fails, such as a dangling link, is still listed, with its default size
        // and kind.
        if (::stat((native + "/" + name).c_str(), &st) == 0) {
            entry.isFolder = S_ISDIR(st.st_mode);
            entry.size = static_cast<uint64_t>(st.st_size);
        }
        found.push_back(std::move(entry));
    }
    ::closedir(dir);
    *entries = std::move(found);
    return kErrorSuccess;
}

// m_Path is kept, so it describes a held folder only while IsOpen is true.
void COutputFolder::Close() {
    if (m_Handle != kInvalid) {
        ::close(static_cast<int>(m_Handle));
        m_Handle = kInvalid;
    }
}

uint32_t COutputFolder::Open(const CString& path) {
    Close();
    const int fd = ::open(NativePath(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return ErrnoToWin32(errno);
    m_Handle = fd;
    m_Path = path;
    return kErrorSuccess;
}

uint32_t COutputFolder::CreateOrEnter(const CString& name, COutputFolder* child) const {
    if (m_Handle == kInvalid)
        return kErrorInvalidHandle;
    const std::string native = NativePath(name);
    if (native.empty() || native.find('/') != std::string::npos)
        return kErrorInvalidName;
    const int dir = static_cast<int>(m_Handle);
    // An existing name is no failure yet; the openat below decides whether it is a real folder.
    if (::mkdirat(dir, native.c_str(), 0755) != 0 && errno != EEXIST)
        return ErrnoToWin32(errno);
    // What is there now is opened as it is: a link (ELOOP) or a file (ENOTDIR) takes the name.
    const int fd = ::openat(dir, native.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return errno == ELOOP || errno == ENOTDIR ? kErrorFileExists : ErrnoToWin32(errno);
    // The new descriptor is already open here, so each failure above leaves child as it was.
    child->Close();
    child->m_Handle = fd;
    // Adds a separator only where none stands: "/out" and "a" give "/out/a", "/" and "a" give
    // "/a".
    child->m_Path = m_Path.EndsWith(u"/") || m_Path.EndsWith(u"\\") ? m_Path + name : m_Path + u"/" + name;
    return kErrorSuccess;
}

uint32_t COutputFolder::CreateNewFile(const CString& name, COutputFile* file) const {
    if (m_Handle == kInvalid)
        return kErrorInvalidHandle;
    const std::string native = NativePath(name);
    if (native.empty() || native.find('/') != std::string::npos)
        return kErrorInvalidName;
    // Whatever file held is closed before the attempt, so it ends up closed if the creation fails.
    file->Close();
    const int fd = ::openat(static_cast<int>(m_Handle), native.c_str(),
                            O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0)
        return ErrnoToWin32(errno);
    // From here the COutputFile owns the descriptor and closes it.
    file->m_Handle = fd;
    return kErrorSuccess;
}

uint32_t COutputFolder::RemoveFile(const CString& name) const {
    if (m_Handle == kInvalid)
        return kErrorInvalidHandle;
    const std::string native = NativePath(name);
    if (native.empty() || native.find('/') != std::string::npos)
        return kErrorInvalidName;
    // Without AT_REMOVEDIR a folder is not removed, and a link is deleted itself, not its target.
    return ::unlinkat(static_cast<int>(m_Handle), native.c_str(), 0) == 0 ? kErrorSuccess : ErrnoToWin32(errno);
}

// False also covers a closed folder or a failed query, so it doesn't promise that the name is
// free; CreateNewFile settles that with O_EXCL.
bool COutputFolder::Exists(const CString& name) const {
    if (m_Handle == kInvalid)
        return false;
    const std::string native = NativePath(name);
    struct stat st;
    return !native.empty() && ::fstatat(static_cast<int>(m_Handle), native.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
}
