// Fuzz target: any bytes as a compound file, every stream read, and the language lookup run over it.
#include "app/CompoundFile.h"
#include "app/LangFile.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// Opens the input as an in-memory compound file, then unscrambles the listed streams in place and
// looks up a Title entry in each; results are dropped, so only a crash or sanitizer report shows a
// failure.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CCompoundFile file;
    if (!file.OpenMemory(std::vector<uint8_t>(data, data + size)))
        return 0;
    std::vector<CString> names;
    if (file.ListStreams(&names)) {
        for (const CString& name : names) {
            std::vector<uint8_t> bytes;
            if (!file.ReadStream(name, SIZE_MAX, &bytes) || bytes.size() > size)
                continue;
            if (bytes.size() > kLangReadLimit)
                bytes.resize(kLangReadLimit);
            UnscrambleLangData(bytes.data(), bytes.size());
            CString value;
            (void)FindLangEntry(bytes.data(), bytes.size(), u"Title", &value);
        }
    }
    // Runs even when listing fails, as the stream is asked for by name.
    std::vector<uint8_t> bytes;
    (void)file.ReadStream(u"UI", kLangReadLimit, &bytes);
    return 0;
}
