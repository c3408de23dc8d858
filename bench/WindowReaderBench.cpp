// Sequential throughput of the window reader over a file: the deep scan's double-buffered walk,
// once reading only and once with a matcher thread reading every byte of each window meanwhile.
#include "disk/DiskMappingPointer.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace {

// The totals of one walk. The checksum stays 0 when no matcher runs.
struct tagFigures {
    uint64_t bytes = 0;
    uint64_t windows = 0;
    double seconds = 0;
    uint64_t checksum = 0;
};

// On failure the message has already been printed and *out is left untouched.
bool Walk(const CString& path, uint64_t wanted, bool match, tagFigures* out) {
    const auto begin = std::chrono::steady_clock::now();
    // The constructor allocates the memory and reads the first window, so both fall inside the
    // measured time.
    CDiskMappingPointer reader(path, 0, false, wanted, 512, 0);
    if (reader.GetReadError() != 0) {
        std::fprintf(stderr, "cannot read: error %u\n", reader.GetReadError());
        return false;
    }
    tagFigures f;
    // Asked of the reader because the wished size is rounded: 1,000,000 bytes become 1954 sectors,
    // or 1,000,448 bytes.
    const uint64_t window = reader.GetWindowSize();
    reader.BeginWindowWalk();
    while (!reader.IsAtEnd()) {
        // Mark, pointer and length are taken before ReadNextWindow, which moves the base and
        // switches halves.
        reader.SetMark();
        const uint8_t* data = reader.GetCurrentPointer();
        const uint64_t base = reader.GetMarkOffset();
        // The last window counts only what is left: a source of 2.5 windows adds W, W and W / 2.
        const uint64_t valid = reader.GetTotalSize() - base < window ? reader.GetTotalSize() - base : window;
        uint64_t sum = 0;
        std::thread matcher;
        if (match) {
            matcher = std::thread([data, valid, &sum] {
                uint64_t s = 0;
                // Only whole 8-byte words are summed; with 20 valid bytes the last 4 are skipped.
                for (uint64_t i = 0; i + 8 <= valid; i += 8) {
                    uint64_t v;
                    std::memcpy(&v, data + i, 8);
                    s += v;
                }
                sum = s;
            });
        }
        // This fills the other half of the memory while the matcher still reads the current one.
        reader.ReadNextWindow();
        // The join must precede the use of sum, the next write into this half and the early return
        // below, since destroying a joinable thread terminates the program.
        if (match)
            matcher.join();
        f.checksum += sum;
        f.bytes += valid;
        ++f.windows;
        // A read that starts past the end may fail, which is no error once the walk is over.
        if (reader.GetReadError() != 0 && !reader.IsAtEnd()) {
            std::fprintf(stderr, "read error %u at %llu\n", reader.GetReadError(),
                         static_cast<unsigned long long>(reader.GetBase()));
            return false;
        }
    }
    reader.EndWindowWalk();
    f.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    *out = f;
    return true;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: WindowReaderBench IMAGE [WINDOW_BYTES]\n");
        return 2;
    }
    const CString path = CString::FromUtf8(argv[1]);
    const uint64_t wanted = argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 0;
    // The plain run goes first and may leave the file in the system's cache, which can speed up
    // the matcher run.
    for (bool match : {false, true}) {
        tagFigures f;
        if (!Walk(path, wanted, match, &f))
            return 1;
        std::printf("window reader%s: %.0f MB/s (%llu bytes in %llu windows, %.3f s)\n",
                    match ? " with a matcher" : "", f.bytes / 1e6 / f.seconds,
                    static_cast<unsigned long long>(f.bytes), static_cast<unsigned long long>(f.windows),
                    f.seconds);
    }
    return 0;
}
