// Fuzz target: any bytes as a scan-result file, read against small sources mapped to image files.
#include "engine/resultfile/ResultFileReader.h"
#include "platform/RawFile.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <unistd.h>

// Sources the inputs may name: a volume of 64 KiB and drives 1 and 12 of 128 KiB. The seeds of
// tests/fuzz/make_srf_corpus.py name them with these sizes, so that mutations reach the records.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    static char folder[] = "/tmp/srf-fuzz-XXXXXX";
    if (!mkdtemp(folder))
        std::abort();
    const struct {
        const char16_t* device;
        const char* name;
        size_t size;
    } sources[] = {{u"\\\\.\\E:", "e.img", 65536},
                   {u"\\\\.\\PhysicalDrive1", "d1.img", 131072},
                   {u"\\\\.\\PhysicalDrive12", "d12.img", 131072}};
    for (const auto& s : sources) {
        const std::string path = std::string(folder) + "/" + s.name;
        std::FILE* f = std::fopen(path.c_str(), "wb");
        if (!f)
            std::abort();
        const std::vector<char> zeros(s.size);
        std::fwrite(zeros.data(), 1, zeros.size(), f);
        std::fclose(f);
        SetDeviceMapping(s.device, CString::FromUtf8(path));
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // A folder whose one character has a low byte of 0: the blocks are read as they stand.
    CResultFileReader reader(CResultFileKey(CString(char16_t{0x100})));
    tagLoadedResult loaded;
    (void)reader.ReadMemory(CByteSpan(data, size), &loaded);
    return 0;
}
