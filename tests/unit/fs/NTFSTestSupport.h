// Helpers of the NTFS reader's tests: the Sleuth Kit oracle files, mapped images, path lookup.
#pragma once

#include "fs/ntfs/NTFSVolume.h"
#include "platform/String.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class CAttrBase;

/// One MFT record as The Sleuth Kit read it (IMAGE.tsk, written by tests/fixtures/ntfs-oracle.py).
struct tagTskRecord {
    uint64_t record = 0;
    bool readable = false;
    bool allocated = false;
    bool directory = false;
    uint64_t base = 0;
    std::string name;     ///< UTF-8; empty when TSK showed none
    std::string parent;   ///< a number, or "-"
    std::string dataKind; ///< none, resident or nonresident
    uint64_t size = 0;
    uint64_t initialized = 0;
    std::string runs;     ///< "lcn:count,..." with lcn -1 for sparse runs
    std::string modified; ///< $STANDARD_INFORMATION's modification time, UTC; "-" without one
};
bool ReadTskRecords(const CString& image, std::vector<tagTskRecord>* out);

/// One live name that `fls -r -p` listed (IMAGE.paths).
struct tagTskPath {
    uint64_t record = 0;
    bool directory = false;
    std::string path; ///< "/"-separated, UTF-8
};
bool ReadTskPaths(const CString& image, std::vector<tagTskPath>* out);

/// Points the drive path "\\.\<letter>:" at the image and opens it as a volume.
std::unique_ptr<CNTFSVolume> OpenImageAsDrive(const CString& image, char16_t letter = u'E');

/// The record a "/"-separated path names, walked from the root through the directory indexes;
/// kNoReference when a component is not found.
uint64_t ResolvePath(CNTFSVolume* volume, const std::string& path);

/// Reads a stream whole in 64 KiB pieces, as the recoverer does; the SHA-256 of what was read,
/// or "read failed at N".
std::string ReadStreamSha(CAttrBase* stream);

/// The runs of a non-resident attribute in the oracle's form; an extent that starts past VCN 0
/// begins with a sparse run up to its start, as The Sleuth Kit shows it.
std::string RunsText(CAttrBase* attr);

/// A FILETIME as The Sleuth Kit prints it: "YYYY-MM-DD HH:MM:SS.nnnnnnnnn" (UTC).
std::string FileTimeText(uint64_t fileTime);

/// The image's bytes, for tests that patch a copy in memory.
std::vector<uint8_t> ReadImage(const CString& image);

/// A boot sector with the given geometry, laid out as mkntfs writes one.
std::vector<uint8_t> MakeNTFSBootSector(uint16_t bytesPerSector, uint8_t sectorsPerClusterCode,
                                        uint64_t totalSectors, uint64_t mftLcn, int8_t recordCode = -10,
                                        int8_t indexCode = 1);

/// The byte offset of MFT record n in the volume's image, through $MFT's own runs.
uint64_t RecordOffset(CNTFSVolume* volume, uint64_t n);

/// Changes record bytes in an image the way the file system would: the fixup is undone, edit sees
/// the record as the reader does, and the fixup is laid over it again.
void EditRecord(std::vector<uint8_t>* image, uint64_t offset, uint32_t recordSize,
                const std::function<void(uint8_t* record)>& edit);

/// Finds attribute type in a fixed-up record: its offset from the record start, or 0 when none.
size_t FindAttributeOffset(const uint8_t* record, uint32_t recordSize, uint32_t type);

/// Little-endian stores for patching test bytes.
void Store16(uint8_t* p, uint16_t v);
void Store32(uint8_t* p, uint32_t v);
void Store64(uint8_t* p, uint64_t v);
