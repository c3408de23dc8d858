// Helpers of the NTFS reader's tests.
#include "NTFSTestSupport.h"

#include "fs/ntfs/AttrNonResident.h"
#include "fs/ntfs/FileRecord.h"
#include "fs/ntfs/IndexEntry.h"
#include "fs/ntfs/NTFSConstants.h"
#include "platform/RawFile.h"
#include "support/TestSupport.h"

#include <cstdio>
#include <cstring>
#include <sstream>

namespace {

// Gives the NTFS tests their expected values and their means of damaging an image. The oracle's
// text files are split into lines and tab-separated fields and become records or paths; the
// reader's results are turned into the same text forms or a hash for comparison. For patching, an
// image is read into memory, RecordOffset finds a record in it, and EditRecord lifts the fixup
// around a callback, inside which FindAttributeOffset and the little-endian stores can work on
// plain record bytes.
std::vector<std::string> Lines(const std::vector<uint8_t>& bytes) {
    std::vector<std::string> lines;
    std::string text(bytes.begin(), bytes.end());
    std::stringstream ss(text);
    std::string line;
    while (std::getline(ss, line))
        lines.push_back(line);
    return lines;
}

// Empty fields are kept, so the count tells the line's shape: "a", tab, tab, "b" gives three
// fields, and a line without a tab gives one.
std::vector<std::string> Fields(const std::string& line) {
    std::vector<std::string> f;
    size_t start = 0;
    for (;;) {
        const size_t tab = line.find('\t', start);
        f.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
        if (tab == std::string::npos)
            return f;
        start = tab + 1;
    }
}

} // namespace

// A missing or empty file, or a line of unexpected shape, gives false and leaves *out as it was,
// because the list is moved there only at the end. A number field that is not a number makes
// std::stoull throw instead.
bool ReadTskRecords(const CString& image, std::vector<tagTskRecord>* out) {
    const auto bytes = ReadBytes(image + u".tsk");
    if (bytes.empty())
        return false;
    std::vector<tagTskRecord> list;
    for (const auto& line : Lines(bytes)) {
        const auto f = Fields(line);
        tagTskRecord r;
        r.record = std::stoull(f[0]);
        // Ten or more fields describe a record that was read; exactly two stand for one that was
        // not, which keeps readable false. Any other count rejects the file.
        if (f.size() >= 10) {
            r.readable = true;
            r.allocated = f[1] == "1";
            r.directory = f[2] == "1";
            r.base = std::stoull(f[3]);
            r.name = f[4];
            r.parent = f[5];
            r.dataKind = f[6];
            r.size = std::stoull(f[7]);
            r.initialized = std::stoull(f[8]);
            r.runs = f[9];
            r.modified = f.size() > 10 ? f[10] : "-";
        } else if (f.size() != 2) {
            return false;
        }
        list.push_back(r);
    }
    *out = std::move(list);
    return true;
}

bool ReadTskPaths(const CString& image, std::vector<tagTskPath>* out) {
    const auto bytes = ReadBytes(image + u".paths");
    if (bytes.empty())
        return false;
    std::vector<tagTskPath> list;
    for (const auto& line : Lines(bytes)) {
        const auto f = Fields(line);
        // The three fields are record number, directory flag and path.
        if (f.size() != 3)
            return false;
        list.push_back({std::stoull(f[0]), f[1] == "1", f[2]});
    }
    *out = std::move(list);
    return true;
}

std::unique_ptr<CNTFSVolume> OpenImageAsDrive(const CString& image, char16_t letter) {
    const char16_t device[] = {u'\\', u'\\', u'.', u'\\', letter, u':', 0};
    // The mapping must be in place before the volume is constructed, since the constructor is
    // given only the letter.
    SetDeviceMapping(CString(device), image);
    return std::make_unique<CNTFSVolume>(letter);
}

uint64_t ResolvePath(CNTFSVolume* volume, const std::string& path) {
    // An empty path never enters the loop and names the root itself. For "sizes/one.bin" the
    // root's index gives the record of "sizes", and that record's index gives the file.
    uint64_t current = kRecordRoot;
    size_t start = 0;
    while (start < path.size()) {
        size_t slash = path.find('/', start);
        if (slash == std::string::npos)
            slash = path.size();
        const CString name = CString::FromUtf8(path.substr(start, slash - start));
        CFileRecord folder(volume);
        folder.SetAttrMask(kMaskIndex);
        CIndexEntry entry;
        // The order matters: the index can be searched only after the record and then its
        // attributes are parsed. A folder that fails to parse gives the same result as a missing
        // name.
        if (!folder.ParseFileRecord(current) || !folder.ParseAttrs() || !folder.FindSubEntry(name, &entry))
            return kNoReference;
        current = entry.GetFileReference();
        start = slash + 1;
    }
    return current;
}

std::string ReadStreamSha(CAttrBase* stream) {
    const uint64_t size = stream->GetDataSize(nullptr);
    std::vector<uint8_t> all;
    all.reserve(static_cast<size_t>(size));
    std::vector<uint8_t> chunk(65536);
    for (uint64_t offset = 0; offset < size;) {
        uint32_t got = 0;
        // The whole chunk is asked for even at the end, but only what is left may come back: a
        // stream of 700 bytes is asked for 65536 and must give 700. Since want is never 0 here,
        // the offset always advances.
        const uint64_t want = std::min<uint64_t>(chunk.size(), size - offset);
        if (!stream->ReadData(offset, chunk.data(), static_cast<uint32_t>(chunk.size()), &got) || got != want)
            return "read failed at " + std::to_string(offset);
        all.insert(all.end(), chunk.begin(), chunk.begin() + got);
        offset += got;
    }
    return Sha256Hex(all);
}

std::string RunsText(CAttrBase* attr) {
    const auto* data = dynamic_cast<const CAttrNonResident*>(attr);
    if (!data)
        return "";
    std::string text;
    // For an extent that starts at VCN 4 with eight clusters at LCN 100 the text is "-1:4,100:8".
    // A resident attribute has already returned an empty text.
    if (data->GetStartVcn() > 0)
        text = "-1:" + std::to_string(data->GetStartVcn());
    for (const auto& run : data->GetRuns()) {
        if (!text.empty())
            text += ",";
        text += std::to_string(run.lcn) + ":" + std::to_string(run.clusters);
    }
    return text;
}

std::vector<uint8_t> ReadImage(const CString& image) {
    CRawFile file;
    uint64_t size = 0;
    if (file.Open(image) != 0 || file.GetSize(&size) != 0)
        return {};
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    for (uint64_t done = 0; done < size;) {
        uint32_t got = 0;
        // Pieces of at most 16 MiB; the minimum is taken in 64 bits, so the cast cannot cut a
        // large size.
        const uint32_t want = static_cast<uint32_t>(std::min<uint64_t>(size - done, 1u << 24));
        // A read that succeeds with no bytes counts as failure too, or the loop would never end.
        if (file.ReadAt(done, bytes.data() + done, want, &got) != 0 || got == 0)
            return {};
        done += got;
    }
    return bytes;
}

// Written byte by byte, so the result is little-endian on any host and p needs no alignment. The
// wider stores are built from this one.
void Store16(uint8_t* p, uint16_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}

void Store32(uint8_t* p, uint32_t v) {
    Store16(p, static_cast<uint16_t>(v));
    Store16(p + 2, static_cast<uint16_t>(v >> 16));
}

void Store64(uint8_t* p, uint64_t v) {
    Store32(p, static_cast<uint32_t>(v));
    Store32(p + 4, static_cast<uint32_t>(v >> 32));
}

std::vector<uint8_t> MakeNTFSBootSector(uint16_t bytesPerSector, uint8_t sectorsPerClusterCode,
                                        uint64_t totalSectors, uint64_t mftLcn, int8_t recordCode,
                                        int8_t indexCode) {
    std::vector<uint8_t> sector(512, 0);
    sector[0] = 0xEB;
    sector[1] = 0x52;
    sector[2] = 0x90;
    // The OEM name takes exactly eight bytes, padded with spaces and without a terminator.
    std::memcpy(&sector[3], "NTFS    ", 8);
    Store16(&sector[11], bytesPerSector);
    sector[13] = sectorsPerClusterCode;
    sector[21] = 0xF8;
    Store64(&sector[40], totalSectors);
    Store64(&sector[48], mftLcn);
    Store64(&sector[56], 2);
    // A negative code means a size of 2 to the power of its absolute value in bytes, so -10
    // (stored as 0xF6) is 1024; a positive one counts clusters.
    sector[64] = static_cast<uint8_t>(recordCode);
    sector[68] = static_cast<uint8_t>(indexCode);
    sector[510] = 0x55;
    sector[511] = 0xAA;
    return sector;
}

uint64_t RecordOffset(CNTFSVolume* volume, uint64_t n) {
    const uint64_t byte = n * volume->GetFileRecordSize();
    const auto* mft = dynamic_cast<const CAttrNonResident*>(volume->GetMftData());
    const uint64_t cs = volume->GetClusterSize();
    for (const auto& run : mft->GetRuns()) {
        const uint64_t vcn = byte / cs;
        // lastVcn is inclusive. With 1024-byte records, 4096-byte clusters and a first run at LCN
        // 4, record 6 is byte 6144 of $MFT: VCN 1, remainder 2048, so offset 5 * 4096 + 2048 =
        // 22528.
        if (vcn >= run.startVcn && vcn <= run.lastVcn)
            return (static_cast<uint64_t>(run.lcn) + (vcn - run.startVcn)) * cs + byte % cs;
    }
    return 0;
}

void EditRecord(std::vector<uint8_t>* image, uint64_t offset, uint32_t recordSize,
                const std::function<void(uint8_t* record)>& edit) {
    uint8_t* record = image->data() + offset;
    const uint16_t arrayOffset = CByteSpan::LoadU16(record + 4);
    // The array starts with the update sequence number, followed by the true last word of each
    // 512-byte stride: two words for a record of 1024 bytes.
    const uint16_t usn = CByteSpan::LoadU16(record + arrayOffset);
    const uint32_t strides = recordSize / 512;
    for (uint32_t i = 0; i < strides; ++i)
        std::memcpy(record + i * 512 + 510, record + arrayOffset + 2 * (i + 1), 2);
    edit(record);
    for (uint32_t i = 0; i < strides; ++i) {
        // The word is saved to the array before the number covers it; in the other order it would
        // be lost. This also keeps an edit that touched the end of a stride.
        std::memcpy(record + arrayOffset + 2 * (i + 1), record + i * 512 + 510, 2);
        Store16(record + i * 512 + 510, usn);
    }
}

size_t FindAttributeOffset(const uint8_t* record, uint32_t recordSize, uint32_t type) {
    size_t pos = CByteSpan::LoadU16(record + 20);
    // Both the type and the length, eight bytes together, must lie within the record before they
    // are read.
    while (pos + 8 <= recordSize) {
        const uint32_t t = CByteSpan::LoadU32(record + pos);
        const uint32_t length = CByteSpan::LoadU32(record + pos + 4);
        // A length of 0 would keep the walk in place for ever. It is tested before the type, so
        // such an attribute is not found even if its type matches.
        if (t == 0xFFFFFFFF || length == 0)
            return 0;
        if (t == type)
            return pos;
        pos += length;
    }
    return 0;
}

std::string FileTimeText(uint64_t fileTime) {
    // A FILETIME counts steps of 100 ns, ten million to a second; the remainder times 100 gives
    // the nine digits of nanoseconds.
    const uint64_t seconds = fileTime / 10000000;
    int64_t days = static_cast<int64_t>(seconds / 86400) - 134774; // 1601-01-01 to 1970-01-01
    const uint64_t inDay = seconds % 86400;
    // Civil date from days since 1970 (proleptic Gregorian).
    days += 719468;
    // The days now count from 1 March of year 0, and an era is 400 years or 146097 days.
    // 1970-01-01 is day 719468: era 4, day 135080 within it.
    const int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(days - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    // Years start in March here, which puts the leap day last. For 1970-01-01 yoe is 369 and doy
    // 306, so mp is 10, the day 1 and the month 1.
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned day = doy - (153 * mp + 2) / 5 + 1;
    const unsigned month = mp < 10 ? mp + 3 : mp - 9;
    // January and February belong to the year that began the March before, so one is added: 369 +
    // 1600 + 1 = 1970.
    const int64_t year = static_cast<int64_t>(yoe) + era * 400 + (month <= 2);
    char text[64];
    std::snprintf(text, sizeof text, "%04lld-%02u-%02u %02u:%02u:%02u.%09llu", static_cast<long long>(year),
                  month, day, static_cast<unsigned>(inDay / 3600), static_cast<unsigned>(inDay / 60 % 60),
                  static_cast<unsigned>(inDay % 60),
                  static_cast<unsigned long long>(fileTime % 10000000 * 100));
    return text;
}
