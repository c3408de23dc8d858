// CRawFile: a disk, volume or image opened read-only for positional reads.
#pragma once

#include "platform/String.h"

#include <cstdint>
#include <functional>

/// A read-only source: a file, a volume ("\\.\E:") or a physical drive ("\\.\PhysicalDrive3").
/// It is opened sharing reading and writing, never for writing. Reads are positional; the
/// object may be read from several threads at once.
class CRawFile {
public:
    CRawFile() = default;
    ~CRawFile();
    CRawFile(const CRawFile&) = delete;
    CRawFile& operator=(const CRawFile&) = delete;
    CRawFile(CRawFile&& other) noexcept;
    CRawFile& operator=(CRawFile&& other) noexcept;

    /// Opens the path read-only; returns a Win32 error code (0 on success). Device names listed in
    /// the device map are opened as the image files they stand for. Only regular files and devices
    /// open: a folder gives kErrorAccessDenied, a FIFO, pipe or terminal kErrorNotSupported.
    [[nodiscard]] uint32_t Open(const CString& path);
    void Close();
    bool IsOpen() const { return m_Handle != kInvalid; }

    /// Reads up to length bytes at offset; *done receives the bytes read. Returns 0 or a Win32 error
    /// code; a read that starts at or past the end returns kErrorHandleEof with *done = 0.
    [[nodiscard]] uint32_t ReadAt(uint64_t offset, void* buffer, uint32_t length, uint32_t* done) const;
    /// The size in bytes: the file size, or the device length of a disk or volume.
    [[nodiscard]] uint32_t GetSize(uint64_t* size) const;
    /// The native handle (a HANDLE on Windows, a descriptor natively), for the platform's own calls.
    intptr_t NativeHandle() const { return m_Handle; }

private:
    static constexpr intptr_t kInvalid = -1;
    intptr_t m_Handle = kInvalid;
};

/// The length in bytes of a device whose whole 512-byte sectors read from 0 up to some end, found by
/// reading: readsSectorAt(offset) tells whether the sector at offset reads in full. 0 when the first
/// does not. For devices whose length the system does not give (Wine's volumes on block devices).
uint64_t FindReadableLength(const std::function<bool(uint64_t offset)>& readsSectorAt);

/// Test-only: makes a device path such as "\\.\E:" or "\\.\PhysicalDrive3" open an image file.
/// The product never sets it, so its map is empty.
void SetDeviceMapping(const CString& devicePath, const CString& imagePath);
void ClearDeviceMappings();
/// The image a device path stands for, or the path itself when it is not mapped.
CString ResolveDevicePath(const CString& path);
