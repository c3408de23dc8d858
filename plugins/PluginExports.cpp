// The exports of one format plug-in library; built once per format, with DRAVOLIN_PLUGIN_FORMAT naming
// the format's record of the master list.
#include "disk/DiskMappingPointer.h"
#include "engine/deepscan/TypePluginAbi.h"
#include "plugins/FormatList.h"
#include "plugins/MemorySource.h"
#include "plugins/PreviewText.h"
#include "plugins/ReaderSource.h"

#ifdef _WIN32
#include "plugins/win32/PreviewBitmap.h"
#endif

#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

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

/// The first bytes of a hit: the reader's source cut at the hit's size.
class CHitSource : public IByteSource {
public:
    CHitSource(CDiskMappingPointer& reader, uint64_t size) : m_Inner(reader), m_Size(size) {
        if (m_Inner.Size() < m_Size)
            m_Size = m_Inner.Size();
    }
    uint64_t Size() const override { return m_Size; }
    [[nodiscard]] bool Read(uint64_t offset, size_t length, CByteSpan* out) override {
        if (offset >= m_Size) {
            *out = CByteSpan();
            return true;
        }
        if (length > m_Size - offset)
            length = static_cast<size_t>(m_Size - offset);
        return m_Inner.Read(offset, length, out);
    }

private:
    CReaderSource m_Inner;
    uint64_t m_Size;
};

int TextOf(IByteSource& source, char* text, int capacity) {
    std::string made;
    if (!text || capacity <= 0 || !DescribeFile(Format(), source, &made))
        return 0;
    return CopyPreviewText(made, text, capacity);
}

} // namespace

extern "C" {

DRAVOLIN_PLUGIN_EXPORT int IsFileSigSimple = DRAVOLIN_PLUGIN_FORMAT.m_Simple ? 1 : 0;
DRAVOLIN_PLUGIN_EXPORT int CanGetFileLenImmediately = DRAVOLIN_PLUGIN_FORMAT.m_SizeFromHeader ? 1 : 0;
// The text exports always exist; a format says it has a text only when it makes one. The bitmap
// exports exist in the Windows libraries, where GDI+ decodes the pictures.
DRAVOLIN_PLUGIN_EXPORT int HasThumbnail = HasPreviewText(DRAVOLIN_PLUGIN_FORMAT) ? 1 : 0;
#ifdef _WIN32
DRAVOLIN_PLUGIN_EXPORT int HasThumbnailBitmap = HasPreviewBitmap(DRAVOLIN_PLUGIN_FORMAT) ? 1 : 0;
#else
DRAVOLIN_PLUGIN_EXPORT int HasThumbnailBitmap = 0;
#endif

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

// The text holds the file's extension on entry; the plug-in knows its format and does not need it.
DRAVOLIN_PLUGIN_EXPORT int GetPreviewText(const uint8_t* data, uint64_t length, char* text, int capacity) {
    if (!data || length == 0 || length > SIZE_MAX)
        return 0;
    CMemorySource source(CByteSpan(data, static_cast<size_t>(length)));
    return TextOf(source, text, capacity);
}

DRAVOLIN_PLUGIN_EXPORT int GetThumbnailText(CDiskMappingPointer* reader, uint64_t size, char* text, int capacity) {
    if (!reader || size == 0)
        return 0;
    CHitSource source(*reader, size);
    return TextOf(source, text, capacity);
}

// The callers reach these through the interface's function types, so the definitions must be them.
static_assert(std::is_same_v<decltype(&GetPreviewText), PFN_GetPreviewText>, "GetPreviewText is the interface's");
static_assert(std::is_same_v<decltype(&GetThumbnailText), PFN_GetThumbnailText>,
              "GetThumbnailText is the interface's");

#ifdef _WIN32
DRAVOLIN_PLUGIN_EXPORT int GetPreviewBitmap(const uint8_t* data, uint64_t length, HBITMAP* bitmap, int* width,
                                            int* height) {
    if (!data || length == 0 || length > kPreviewBitmapMaxBytes)
        return 0;
    return MakePreviewBitmap(Format(), CByteSpan(data, static_cast<size_t>(length)), bitmap, width, height) ? 1 : 0;
}

// A hit larger than the cap gets no bitmap: reading gigabytes into a 32-bit process for a thumbnail
// would exhaust it, and a picture read only in part would not decode.
DRAVOLIN_PLUGIN_EXPORT int GetThumbnailBitmap(CDiskMappingPointer* reader, uint64_t size, HBITMAP* bitmap, int* width,
                                              int* height) {
    if (!reader || size == 0 || size > kPreviewBitmapMaxBytes || !HasPreviewBitmap(Format()))
        return 0;
    CHitSource source(*reader, size);
    std::vector<uint8_t> bytes;
    bytes.reserve(static_cast<size_t>(source.Size()));
    while (bytes.size() < source.Size()) {
        CByteSpan part;
        if (!source.Read(bytes.size(), kMaxSourceRead, &part) || part.Empty())
            return 0;
        bytes.insert(bytes.end(), part.Data(), part.Data() + part.Size());
    }
    return MakePreviewBitmap(Format(), CByteSpan(bytes.data(), bytes.size()), bitmap, width, height) ? 1 : 0;
}

static_assert(std::is_same_v<decltype(&GetPreviewBitmap), PFN_GetPreviewBitmap>,
              "GetPreviewBitmap is the interface's");
static_assert(std::is_same_v<decltype(&GetThumbnailBitmap), PFN_GetThumbnailBitmap>,
              "GetThumbnailBitmap is the interface's");
#endif

} // extern "C"
