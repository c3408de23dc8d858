// InflateRaw: finds where a deflate stream ends by decoding it.
#include "plugins/Inflate.h"

#include <zlib.h>

#include <cstring>
#include <memory>

namespace {

/// The decoder copies the last 32 KiB of every call's output into its own window, so a large
/// output buffer keeps that copy small beside the decoding itself.
constexpr size_t kOutputBytes = 256 * 1024;

/// Ends the decoder however the walk leaves.
class CInflateGuard {
public:
    explicit CInflateGuard(z_stream* stream) : m_Stream(stream) {}
    ~CInflateGuard() { inflateEnd(m_Stream); }
    // A copy would call inflateEnd a second time on the same stream.
    CInflateGuard(const CInflateGuard&) = delete;
    CInflateGuard& operator=(const CInflateGuard&) = delete;

private:
    z_stream* m_Stream;
};

/// The output buffer of the calling thread, kept for its next stream: the decoded bytes are only
/// looked at (the CRC, the first bytes), never kept.
uint8_t* OutputBuffer() {
    thread_local std::unique_ptr<uint8_t[]> buffer;
    if (!buffer)
        buffer.reset(new uint8_t[kOutputBytes]);
    return buffer.get();
}

} // namespace

EFetch InflateRaw(CSourceCursor& cursor, uint64_t from, tagInflateResult* out, const tagInflateLimits& limits) {
    z_stream stream;
    std::memset(&stream, 0, sizeof(stream));
    if (inflateInit2(&stream, -MAX_WBITS) != Z_OK) // negative bits: raw deflate, no zlib wrapper
        return EFetch::kFailed;
    CInflateGuard guard(&stream);
    uint8_t* output = OutputBuffer();
    tagInflateResult result;
    if (limits.m_Crc)
        result.m_Crc = static_cast<uint32_t>(crc32(0, nullptr, 0));
    uint64_t pos = from;
    for (;;) {
        CByteSpan chunk;
        const EFetch got = cursor.Chunk(pos, &chunk);
        if (got != EFetch::kOk)
            return got;
        stream.next_in = const_cast<Bytef*>(chunk.Data());
        stream.avail_in = static_cast<uInt>(chunk.Size());
        while (stream.avail_in > 0) {
            size_t room = kOutputBytes;
            if (limits.m_MaxOutput != 0 && limits.m_MaxOutput - result.m_OutputBytes < room)
                room = static_cast<size_t>(limits.m_MaxOutput - result.m_OutputBytes);
            stream.next_out = output;
            stream.avail_out = static_cast<uInt>(room);
            const int ret = inflate(&stream, Z_NO_FLUSH);
            const size_t produced = room - stream.avail_out;
            if (produced > 0) {
                if (limits.m_Crc)
                    result.m_Crc = static_cast<uint32_t>(crc32(result.m_Crc, output, static_cast<uInt>(produced)));
                if (result.m_StartBytes < sizeof(result.m_Start)) {
                    const size_t room = sizeof(result.m_Start) - result.m_StartBytes;
                    const size_t take = produced < room ? produced : room;
                    std::memcpy(result.m_Start + result.m_StartBytes, output, take);
                    result.m_StartBytes += take;
                }
                result.m_OutputBytes += produced;
            }
            if (ret == Z_STREAM_END) {
                result.m_Valid = true;
                result.m_Ended = true;
                result.m_End = pos + (chunk.Size() - stream.avail_in);
                *out = result;
                return EFetch::kOk;
            }
            if (ret == Z_BUF_ERROR && produced == 0)
                break;
            if (ret != Z_OK) {
                *out = result; // not deflate data
                return EFetch::kOk;
            }
            if (limits.m_MaxOutput != 0 && result.m_OutputBytes >= limits.m_MaxOutput) {
                // The first blocks decode: the caller finds the end by other means.
                result.m_Valid = true;
                *out = result;
                return EFetch::kOk;
            }
        }
        pos += chunk.Size() - stream.avail_in;
        if (stream.avail_in > 0) {
            *out = result;
            return EFetch::kOk;
        }
    }
}
