// The exports of one format plug-in library; built once per format, with DRAVOLIN_PLUGIN_FORMAT naming
// the format's record of the master list.
#include "disk/DiskMappingPointer.h"
#include "engine/TypePluginAbi.h"
#include "plugins/FormatList.h"
#include "plugins/ReaderSource.h"

#include <cstring>

#ifndef DRAVOLIN_PLUGIN_FORMAT
#error "DRAVOLIN_PLUGIN_FORMAT names the format this library serves"
#endif

#ifdef _WIN32
#define DRAVOLIN_PLUGIN_EXPORT __declspec(dllexport)
#else
#define DRAVOLIN_PLUGIN_EXPORT __attribute__((visibility("default")))
#endif

namespace {

const tagFormatPlugin& Format() { return DRAVOLIN_PLUGIN_FORMAT; }

// The matcher a non-simple plug-in hands to the deep scan, which keeps kPluginHeadBytes readable
// after every position.
int MatchFormat(const uint8_t* data) {
    return data && MatchesHead(Format(), CByteSpan(data, kPluginHeadBytes)) ? 1 : 0;
}

} // namespace

extern "C" {

DRAVOLIN_PLUGIN_EXPORT int IsFileSigSimple = DRAVOLIN_PLUGIN_FORMAT.m_Simple ? 1 : 0;
DRAVOLIN_PLUGIN_EXPORT int CanGetFileLenImmediately = DRAVOLIN_PLUGIN_FORMAT.m_SizeFromHeader ? 1 : 0;
// Thumbnails and previews of hits are not offered yet: the text and bitmap exports are absent.
DRAVOLIN_PLUGIN_EXPORT int HasThumbnail = 0;
DRAVOLIN_PLUGIN_EXPORT int HasThumbnailBitmap = 0;

DRAVOLIN_PLUGIN_EXPORT void GetSupportFormat(char* name) {
    if (!name)
        return;
    const char* text = Format().m_Name;
    size_t i = 0;
    for (; text[i] != '\0' && i + 1 < kFormatNameBytes; ++i)
        name[i] = text[i];
    name[i] = '\0';
}

DRAVOLIN_PLUGIN_EXPORT int64_t GetFileSizeAtOnce(const uint8_t* data) {
    const tagFormatPlugin& format = Format();
    if (!data || !format.m_SizeFromHeader)
        return 0;
    const CByteSpan head(data, kPluginHeadBytes);
    if (!MatchesHead(format, head))
        return 0;
    const uint64_t size = format.m_SizeFromHeader(head);
    return size <= static_cast<uint64_t>(INT64_MAX) ? static_cast<int64_t>(size) : 0;
}

DRAVOLIN_PLUGIN_EXPORT int GetFileSign(void* out) {
    if (!out)
        return 0;
    const tagFormatPlugin& format = Format();
    if (!format.m_Simple) {
        const PFN_FileMatcher matcher = MatchFormat;
        std::memcpy(out, &matcher, sizeof(matcher));
        return 1;
    }
    tagFileSign sign;
    std::memset(&sign, 0, sizeof(sign));
    std::memcpy(sign.m_Pattern, format.m_Signature, format.m_SignatureLength);
    sign.m_Length = static_cast<int32_t>(format.m_SignatureLength);
    std::memcpy(out, &sign, sizeof(sign));
    return 1;
}

DRAVOLIN_PLUGIN_EXPORT int GetRawFileInfo(CDiskMappingPointer* reader, tagRawFileInfo* info) {
    if (!reader || !info)
        return 0;
    CReaderSource source(*reader);
    tagCarveResult result;
    if (!AnalyseCandidate(Format(), source, &result) || result.m_Size > static_cast<uint64_t>(INT64_MAX))
        return 0;
    info->m_Size = static_cast<int64_t>(result.m_Size);
    std::memcpy(info->m_Extension, result.m_Extension, sizeof(info->m_Extension));
    info->m_Status = result.m_Incomplete ? kRawStatusIncomplete : kRawStatusComplete;
    info->m_Flags = static_cast<uint8_t>(info->m_Flags | kRawInfoSize | kRawInfoExtension | kRawInfoStatus);
    return 1;
}

} // extern "C"
