// Reads of a volume that lies at a byte offset of its device: its boot sector and its byte ranges.
#include "fs/VolumeDevice.h"

#include "platform/ByteSpan.h"
#include "platform/Errors.h"

uint32_t OpenVolumeDevice(CRawFile* file, const CString& devicePath, uint64_t start, uint8_t* sector,
                          uint32_t length) {
    uint32_t error = file->Open(devicePath);
    if (error != 0)
        return error;
    uint32_t done = 0;
    error = file->ReadAt(start, sector, length, &done);
    if (error == 0 && done != length)
        error = kErrorHandleEof;
    if (error != 0)
        file->Close();
    return error;
}

bool ReadVolumeRange(const CRawFile& file, uint64_t start, uint64_t offset, void* buffer, uint32_t length) {
    uint64_t at = 0;
    if (buffer == nullptr || !CheckedAdd(offset, start, &at))
        return false;
    uint32_t done = 0;
    return file.ReadAt(at, buffer, length, &done) == 0 && done == length;
}
