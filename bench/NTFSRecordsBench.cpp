// Benchmark: MFT records parsed per second, each as the deleted-file scan reads one (mask 0x84:
// read, fixup, names and data attributes, the name and the unnamed stream looked up).
#include "fs/ntfs/AttrBase.h"
#include "fs/ntfs/FileRecord.h"
#include "fs/ntfs/NTFSConstants.h"
#include "fs/ntfs/NTFSVolume.h"
#include "platform/RawFile.h"

#include <chrono>
#include <cstdio>

// Parses the MFT records of an image by number, in two passes over one reused CFileRecord, and
// prints a rate for each pass. The image must be mapped to the device name of drive E before the
// volume is opened by that letter, and the record count is read only after the version check has
// passed. Both passes do the same work, so their rates can be compared.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s NTFS_IMAGE\n", argv[0]);
        return 2;
    }
    SetDeviceMapping(u"\\\\.\\E:", CString::FromUtf8(argv[1]));
    CNTFSVolume volume(u'E');
    if (!volume.IsVersion3()) {
        std::fprintf(stderr, "%s: not a readable NTFS volume\n", argv[1]);
        return 1;
    }
    const uint64_t count = volume.GetRecordCount();
    std::printf("records in the MFT: %llu (%u bytes each)\n", static_cast<unsigned long long>(count),
                volume.GetFileRecordSize());
    CFileRecord record(&volume);
    for (int pass = 1; pass <= 2; ++pass) {
        uint64_t parsed = 0, named = 0, withData = 0;
        const auto start = std::chrono::steady_clock::now();
        for (uint64_t n = 0; n < count; ++n) {
            record.SetAttrMask(kMaskNameAndData);
            // A record that fails either step is left out of parsed but stays in the rate, which
            // divides count: 1,000 records in 0.5 s give 2,000 per second even when 900 parse.
            if (!record.ParseFileRecord(n) || !record.ParseAttrs())
                continue;
            ++parsed;
            char16_t name[261];
            named += record.GetFileName(name, 261) > 0;
            withData += record.FindStream(nullptr) != nullptr;
        }
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        std::printf(
            "pass %d: %llu records parsed (%llu named, %llu with data) in %.3f s: %.0f records per second\n",
            pass, static_cast<unsigned long long>(parsed), static_cast<unsigned long long>(named),
            static_cast<unsigned long long>(withData), seconds, seconds > 0 ? count / seconds : 0.0);
    }
    return 0;
}
