// Fuzzes one format plug-in (DRAVOLIN_FUZZ_FORMAT): its matcher, its size from the head and its
// whole analysis and its preview text, on the input behind the format's signature.
#include "plugins/FormatList.h"
#include "plugins/MemorySource.h"
#include "plugins/PreviewText.h"

#include <cstring>
#include <vector>

#ifndef DRAVOLIN_FUZZ_FORMAT
#error "DRAVOLIN_FUZZ_FORMAT names the format to fuzz"
#endif

namespace {

// The rules every answer keeps, whatever the bytes: a complete file lies inside the source, an
// incomplete one ends where the source ends (an image also counts the 0x8000 bytes before its
// descriptor).
void CheckResult(const tagCarveResult& r, uint64_t sourceSize, bool image) {
    const uint64_t before = image ? 0x8000 : 0;
    if (r.m_Size == 0 || r.m_Extension[0] == '\0' || r.m_Extension[sizeof(r.m_Extension) - 1] != '\0')
        __builtin_trap();
    if (r.m_Incomplete ? r.m_Size != sourceSize + before : r.m_Size > sourceSize + before)
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const tagFormatPlugin& format = DRAVOLIN_FUZZ_FORMAT;
    // Behind the signature, so that every input reaches the header check and the walk; a real file
    // of the format (the seeds) already starts with it and is taken as it stands.
    std::vector<uint8_t> bytes;
    if (size < format.m_SignatureLength || std::memcmp(data, format.m_Signature, format.m_SignatureLength) != 0)
        bytes.assign(format.m_Signature, format.m_Signature + format.m_SignatureLength);
    bytes.insert(bytes.end(), data, data + size);

    uint8_t head[kPluginHeadBytes] = {};
    std::memcpy(head, bytes.data(), bytes.size() < sizeof(head) ? bytes.size() : sizeof(head));
    if (MatchesHead(format, CByteSpan(head, sizeof(head))) && format.m_SizeFromHeader)
        (void)format.m_SizeFromHeader(CByteSpan(head, sizeof(head)));

    CMemorySource source(CByteSpan(bytes.data(), bytes.size()));
    tagCarveResult result;
    if (AnalyseCandidate(format, source, &result))
        CheckResult(result, bytes.size(), &format == &g_IsoFormat);

    // The text always ends inside the buffer it is given.
    std::string text;
    if (DescribeFile(format, source, &text)) {
        char buffer[302];
        std::memset(buffer, 0x7F, sizeof(buffer));
        (void)CopyPreviewText(text, buffer, 301);
        if (std::memchr(buffer, 0, 301) == nullptr || buffer[301] != 0x7F)
            __builtin_trap();
    }
    return 0;
}
