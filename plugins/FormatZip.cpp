// ZIP: a walk over the local entries and the central directory to the end record whose counts and
// offsets agree with what was walked; the entries' names tell docx, xlsx, pptx, odt, jar ... apart.
#include "plugins/FormatList.h"
#include "plugins/Inflate.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

constexpr uint8_t kSignature[] = {'P', 'K', 3, 4};

constexpr uint32_t kLocalSignature = 0x04034B50;
constexpr uint32_t kCentralSignature = 0x02014B50;
constexpr uint32_t kEndSignature = 0x06054B50;
constexpr uint32_t kZip64EndSignature = 0x06064B50;
constexpr uint32_t kZip64LocatorSignature = 0x07064B50;
constexpr uint32_t kDescriptorSignature = 0x08074B50;
constexpr uint32_t kExtraDataSignature = 0x08064B50;

constexpr size_t kLocalHeaderBytes = 30;
constexpr size_t kCentralHeaderBytes = 46;
constexpr size_t kEndBytes = 22;
constexpr size_t kZip64LocatorBytes = 20;
constexpr size_t kZip64EndMinBytes = 56;
constexpr uint16_t kFlagDescriptor = 0x0008;
constexpr uint16_t kMethodStored = 0;
constexpr uint16_t kMethodDeflate = 8;
constexpr uint16_t kZip64ExtraId = 0x0001;
constexpr uint32_t kUnknown32 = 0xFFFFFFFF;
/// The decoded bytes of a streamed entry's deflate data that are checked before its descriptor is
/// looked for: its first blocks.
constexpr uint64_t kCheckedDeflateBytes = 64 * 1024;
constexpr uint16_t kUnknown16 = 0xFFFF;

bool IsKnownMethod(uint16_t method) {
    return method <= 14 || method == 93 || method == 95 || method == 96 || method == 97 || method == 98 ||
           method == 99;
}

bool CheckHeader(CByteSpan head) {
    uint16_t version = 0, method = 0, nameLength = 0;
    if (!head.Has(0, kLocalHeaderBytes) || !head.U16(4, &version) || !head.U16(8, &method) ||
        !head.U16(26, &nameLength))
        return false;
    if ((version & 0xFF) > 100 || !IsKnownMethod(method) || nameLength == 0)
        return false;
    // A name holds no NUL; look at the part that lies in the head.
    const CByteSpan name = head.Sub(kLocalHeaderBytes, std::min<size_t>(nameLength, head.Size() - kLocalHeaderBytes));
    return name.Empty() || std::memchr(name.Data(), 0, name.Size()) == nullptr;
}

/// What the entries tell about the kind of archive.
struct tagZipKind {
    bool m_ContentTypes = false;
    bool m_Word = false, m_Excel = false, m_PowerPoint = false;
    bool m_JarManifest = false, m_AndroidManifest = false;
    const char* m_MimeExtension = nullptr;
};

bool StartsWith(CByteSpan name, const char* prefix) { return name.Equals(0, prefix, std::strlen(prefix)); }
bool Is(CByteSpan name, const char* text) { return name.Size() == std::strlen(text) && StartsWith(name, text); }

void NoteName(CByteSpan name, tagZipKind* kind) {
    if (Is(name, "[Content_Types].xml"))
        kind->m_ContentTypes = true;
    else if (StartsWith(name, "word/"))
        kind->m_Word = true;
    else if (StartsWith(name, "xl/"))
        kind->m_Excel = true;
    else if (StartsWith(name, "ppt/"))
        kind->m_PowerPoint = true;
    else if (Is(name, "META-INF/MANIFEST.MF"))
        kind->m_JarManifest = true;
    else if (Is(name, "AndroidManifest.xml"))
        kind->m_AndroidManifest = true;
}

// The OpenDocument and EPUB packages name their kind in a first, stored entry "mimetype".
const char* ExtensionOfMimeType(CByteSpan text) {
    struct tagMime {
        const char* m_Type;
        const char* m_Extension;
    };
    static constexpr tagMime kMimes[] = {
        {"application/vnd.oasis.opendocument.text", "odt"},
        {"application/vnd.oasis.opendocument.spreadsheet", "ods"},
        {"application/vnd.oasis.opendocument.presentation", "odp"},
        {"application/vnd.oasis.opendocument.graphics", "odg"},
        {"application/epub+zip", "epub"},
    };
    for (const tagMime& m : kMimes) {
        if (Is(text, m.m_Type))
            return m.m_Extension;
    }
    return nullptr;
}

const char* ExtensionOf(const tagZipKind& kind) {
    if (kind.m_MimeExtension)
        return kind.m_MimeExtension;
    if (kind.m_ContentTypes && kind.m_Word)
        return "docx";
    if (kind.m_ContentTypes && kind.m_Excel)
        return "xlsx";
    if (kind.m_ContentTypes && kind.m_PowerPoint)
        return "pptx";
    if (kind.m_AndroidManifest)
        return "apk";
    if (kind.m_JarManifest)
        return "jar";
    return "zip";
}

// Where the ZIP64 field of an entry's extra fields begins (its id); false when there is none.
bool FindZip64Extra(CByteSpan extra, size_t* at) {
    size_t pos = 0;
    while (extra.Has(pos, 4)) {
        uint16_t id = 0, length = 0;
        if (!extra.U16(pos, &id) || !extra.U16(pos + 2, &length))
            return false;
        if (id == kZip64ExtraId) {
            *at = pos;
            return true;
        }
        pos += 4 + static_cast<size_t>(length);
    }
    return false;
}

bool HasZip64Extra(CByteSpan extra) {
    size_t at = 0;
    return FindZip64Extra(extra, &at);
}

// The 64-bit sizes of a ZIP64 extra field, for the fields the header left at 0xFFFFFFFF.
bool ReadZip64Sizes(CByteSpan extra, bool wantUncompressed, bool wantCompressed, uint64_t* compressed) {
    size_t pos = 0;
    uint16_t length = 0;
    if (!FindZip64Extra(extra, &pos) || !extra.U16(pos + 2, &length) || !extra.Has(pos + 4, length))
        return false;
    const CByteSpan field = extra.Sub(pos + 4, length);
    const size_t at = wantUncompressed ? 8 : 0;
    return !wantCompressed || field.U64(at, compressed);
}

// Whether the compressed size in a descriptor's bytes (32-bit, or 64-bit in a ZIP64 entry) is length.
bool SizeIs(CByteSpan sizes, bool zip64, uint64_t length) {
    if (zip64) {
        uint64_t size = 0;
        return sizes.U64(0, &size) && size == length;
    }
    uint32_t size = 0;
    return length <= kUnknown32 && sizes.U32(0, &size) && size == length;
}

// The end of an entry's data when its sizes follow it in a data descriptor: the first descriptor
// whose compressed size equals the distance from the data's start, with or without its signature.
EFetch FindDescriptorEnd(CSourceCursor& cursor, uint64_t dataStart, bool zip64, uint64_t* end, bool* found) {
    static constexpr uint8_t kPk[] = {'P', 'K'};
    const uint64_t sizesBytes = zip64 ? 16 : 8;
    *found = false;
    uint64_t pos = dataStart;
    for (;;) {
        uint64_t at = 0;
        // Stored data of a streamed entry has no end of its own: an empty block means the entry was
        // cut before its descriptor.
        const ESearch search = cursor.Find(pos, cursor.Size(), CByteSpan(kPk, 2), &at, true);
        if (search == ESearch::kFailed)
            return EFetch::kFailed;
        if (search == ESearch::kNotFound)
            return EFetch::kOk;
        if (search != ESearch::kFound)
            return EFetch::kPastEnd;
        CByteSpan d;
        const EFetch got = cursor.Get(at, 4, &d);
        if (got != EFetch::kOk)
            return got;
        uint32_t value = 0;
        if (!d.U32(0, &value))
            return EFetch::kFailed;
        if (value == kDescriptorSignature) {
            // Signature, CRC-32, compressed size, uncompressed size.
            if (cursor.Get(at + 8, static_cast<size_t>(sizesBytes), &d) == EFetch::kOk &&
                SizeIs(d, zip64, at - dataStart)) {
                *end = at + 8 + sizesBytes;
                *found = true;
                return EFetch::kOk;
            }
        } else if ((value == kLocalSignature || value == kCentralSignature) && at - dataStart >= 4 + sizesBytes) {
            // A descriptor without its signature right before the next record: CRC-32 and the sizes.
            const uint64_t descriptor = at - 4 - sizesBytes;
            if (cursor.Get(descriptor + 4, static_cast<size_t>(sizesBytes), &d) == EFetch::kOk &&
                SizeIs(d, zip64, descriptor - dataStart)) {
                *end = at;
                *found = true;
                return EFetch::kOk;
            }
        }
        pos = at + 1;
    }
}

// The end of the descriptor that follows deflate data whose end is known.
EFetch DescriptorAfter(CSourceCursor& cursor, uint64_t dataStart, uint64_t dataEnd, bool zip64, uint64_t* end,
                       bool* found) {
    *found = false;
    const size_t sizesBytes = zip64 ? 16 : 8;
    CByteSpan d;
    EFetch got = cursor.Get(dataEnd, 4, &d);
    uint32_t first = 0;
    if (got != EFetch::kOk)
        return got;
    if (!d.U32(0, &first))
        return EFetch::kFailed;
    // The signature is optional; without it the descriptor starts with the CRC-32.
    const uint64_t sizesAt = dataEnd + (first == kDescriptorSignature ? 8 : 4);
    got = cursor.Get(sizesAt, sizesBytes, &d);
    if (got != EFetch::kOk)
        return got;
    if (SizeIs(d, zip64, dataEnd - dataStart)) {
        *end = sizesAt + sizesBytes;
        *found = true;
    }
    return EFetch::kOk;
}

enum class EWalk { kRejected, kIncomplete, kFailed, kDone };

EWalk FromFetch(EFetch got) { return got == EFetch::kPastEnd ? EWalk::kIncomplete : EWalk::kFailed; }

// Walks the local entries from the start; leaves pos at the first record that is not one.
EWalk WalkLocalEntries(CSourceCursor& cursor, uint64_t* pos, std::vector<uint64_t>* offsets, tagZipKind* kind) {
    for (bool first = true;; first = false) {
        CByteSpan header;
        EFetch got = cursor.Get(*pos, 4, &header);
        uint32_t signature = 0;
        if (got != EFetch::kOk)
            return FromFetch(got);
        if (!header.U32(0, &signature))
            return EWalk::kFailed;
        if (signature == kExtraDataSignature) {
            got = cursor.Get(*pos, 8, &header);
            uint32_t length = 0;
            if (got != EFetch::kOk)
                return FromFetch(got);
            if (!header.U32(4, &length))
                return EWalk::kFailed;
            *pos += 8 + static_cast<uint64_t>(length);
            continue;
        }
        if (signature != kLocalSignature)
            return first ? EWalk::kRejected : EWalk::kDone;
        got = cursor.Get(*pos, kLocalHeaderBytes, &header);
        if (got != EFetch::kOk)
            return FromFetch(got);
        uint16_t flags = 0, method = 0, nameLength = 0, extraLength = 0;
        uint32_t compressed32 = 0, uncompressed32 = 0;
        if (!header.U16(6, &flags) || !header.U16(8, &method) || !header.U32(18, &compressed32) ||
            !header.U32(22, &uncompressed32) || !header.U16(26, &nameLength) || !header.U16(28, &extraLength))
            return EWalk::kFailed;
        if (!IsKnownMethod(method))
            return EWalk::kRejected;
        CByteSpan names;
        got = cursor.Get(*pos + kLocalHeaderBytes, static_cast<size_t>(nameLength) + extraLength, &names);
        if (got != EFetch::kOk)
            return FromFetch(got);
        const CByteSpan name = names.Sub(0, nameLength);
        NoteName(name, kind);
        uint64_t compressed = compressed32;
        if (compressed32 == kUnknown32 || uncompressed32 == kUnknown32) {
            if (!ReadZip64Sizes(names.Sub(nameLength, extraLength), uncompressed32 == kUnknown32,
                                compressed32 == kUnknown32, &compressed))
                return EWalk::kRejected;
        }
        const bool zip64Entry = HasZip64Extra(names.Sub(nameLength, extraLength));
        const bool mimeEntry = first && Is(name, "mimetype") && method == kMethodStored && compressed < 128;
        offsets->push_back(*pos);
        const uint64_t dataStart = *pos + kLocalHeaderBytes + nameLength + extraLength;
        uint64_t next = dataStart + compressed;
        if (flags & kFlagDescriptor) {
            // The sizes follow the data: decode deflate data to find its end, else look for the
            // descriptor whose size matches.
            bool found = false;
            if (method == kMethodDeflate) {
                // The first blocks tell deflate data from other bytes; the end is then where the
                // descriptor that counts the data lies, which is where decoding would end (the
                // descriptor's size must equal the distance, which bytes inside the data match
                // only by a chance of 2^-32). Only where no descriptor is found is the whole
                // stream decoded.
                tagInflateLimits limits;
                limits.m_Crc = false;
                limits.m_MaxOutput = kCheckedDeflateBytes;
                tagInflateResult inflated;
                got = InflateRaw(cursor, dataStart, &inflated, limits);
                if (got != EFetch::kOk)
                    return FromFetch(got);
                if (!inflated.m_Valid)
                    return EWalk::kRejected;
                if (!inflated.m_Ended) {
                    got = FindDescriptorEnd(cursor, dataStart, zip64Entry, &next, &found);
                    if (got == EFetch::kOk && !found) {
                        limits.m_MaxOutput = 0;
                        got = InflateRaw(cursor, dataStart, &inflated, limits);
                        if (got != EFetch::kOk)
                            return FromFetch(got);
                        if (!inflated.m_Valid)
                            return EWalk::kRejected;
                    }
                }
                if (got == EFetch::kOk && inflated.m_Ended)
                    got = DescriptorAfter(cursor, dataStart, inflated.m_End, zip64Entry, &next, &found);
            } else {
                got = FindDescriptorEnd(cursor, dataStart, zip64Entry, &next, &found);
            }
            if (got != EFetch::kOk)
                return FromFetch(got);
            if (!found)
                return EWalk::kRejected;
        } else if (mimeEntry) {
            CByteSpan text;
            got = cursor.Get(dataStart, static_cast<size_t>(compressed), &text);
            if (got != EFetch::kOk)
                return FromFetch(got);
            kind->m_MimeExtension = ExtensionOfMimeType(text);
        }
        *pos = next;
    }
}

bool Measure(CSourceCursor& cursor, tagCarveResult* out) {
    SetExtension(out, "zip");
    std::vector<uint64_t> offsets;
    tagZipKind kind;
    uint64_t pos = 0;
    EWalk walk = WalkLocalEntries(cursor, &pos, &offsets, &kind);
    // A source that ends before the end record: the file is cut there.
    const auto incomplete = [&] {
        SetExtension(out, ExtensionOf(kind));
        FinishIncomplete(cursor, out);
        return true;
    };
    if (walk == EWalk::kIncomplete)
        return incomplete();
    if (walk != EWalk::kDone)
        return false;

    // The central directory: one record per entry, each naming a local header that was walked.
    const uint64_t directoryStart = pos;
    uint64_t count = 0;
    CByteSpan record;
    uint32_t signature = 0;
    for (;;) {
        EFetch got = cursor.Get(pos, 4, &record);
        if (got == EFetch::kOk && !record.U32(0, &signature))
            return false;
        if (got == EFetch::kOk && signature == kCentralSignature)
            got = cursor.Get(pos, kCentralHeaderBytes, &record);
        if (got == EFetch::kPastEnd)
            return incomplete();
        if (got != EFetch::kOk)
            return false;
        if (signature != kCentralSignature)
            break;
        uint16_t nameLength = 0, extraLength = 0, commentLength = 0;
        uint32_t localOffset = 0;
        if (!record.U16(28, &nameLength) || !record.U16(30, &extraLength) || !record.U16(32, &commentLength) ||
            !record.U32(42, &localOffset))
            return false;
        if (localOffset != kUnknown32 && !std::binary_search(offsets.begin(), offsets.end(), localOffset))
            return false;
        pos += kCentralHeaderBytes + static_cast<uint64_t>(nameLength) + extraLength + commentLength;
        ++count;
    }
    const uint64_t directoryBytes = pos - directoryStart;

    // An optional ZIP64 end record and its locator, then the end record.
    uint64_t zip64Entries = 0, zip64Size = 0, zip64Offset = 0;
    bool zip64 = false;
    if (signature == kZip64EndSignature) {
        EFetch got = cursor.Get(pos, kZip64EndMinBytes, &record);
        uint64_t recordSize = 0;
        if (got == EFetch::kOk &&
            (!record.U64(4, &recordSize) || recordSize < kZip64EndMinBytes - 12 || !record.U64(32, &zip64Entries) ||
             !record.U64(40, &zip64Size) || !record.U64(48, &zip64Offset)))
            return false;
        if (got == EFetch::kOk) {
            pos += 12 + recordSize;
            got = cursor.Get(pos, 4, &record);
        }
        uint32_t locator = 0;
        if (got == EFetch::kOk && (!record.U32(0, &locator) || locator != kZip64LocatorSignature))
            return false;
        pos += kZip64LocatorBytes;
        if (got == EFetch::kOk)
            got = cursor.Get(pos, 4, &record);
        if (got == EFetch::kOk && (!record.U32(0, &signature)))
            return false;
        if (got == EFetch::kPastEnd)
            return incomplete();
        if (got != EFetch::kOk)
            return false;
        zip64 = true;
    }
    if (signature != kEndSignature)
        return false;
    const EFetch got = cursor.Get(pos, kEndBytes, &record);
    if (got == EFetch::kPastEnd)
        return incomplete();
    if (got != EFetch::kOk)
        return false;
    uint16_t disk = 0, directoryDisk = 0, diskEntries = 0, entries = 0, commentLength = 0;
    uint32_t size32 = 0, offset32 = 0;
    if (!record.U16(4, &disk) || !record.U16(6, &directoryDisk) || !record.U16(8, &diskEntries) ||
        !record.U16(10, &entries) || !record.U32(12, &size32) || !record.U32(16, &offset32) ||
        !record.U16(20, &commentLength))
        return false;
    const uint64_t totalEntries = (zip64 && entries == kUnknown16) ? zip64Entries : entries;
    const uint64_t totalSize = (zip64 && size32 == kUnknown32) ? zip64Size : size32;
    const uint64_t totalOffset = (zip64 && offset32 == kUnknown32) ? zip64Offset : offset32;
    if ((disk != 0 && disk != kUnknown16) || (directoryDisk != 0 && directoryDisk != kUnknown16) ||
        diskEntries != entries || totalEntries != count || totalSize != directoryBytes ||
        totalOffset != directoryStart)
        return false;
    SetExtension(out, ExtensionOf(kind));
    FinishAt(cursor, pos + kEndBytes + commentLength, out);
    return true;
}

} // namespace

extern const tagFormatPlugin g_ZipFormat = {
    "FILE_TYPE_ZIP", "zip", kSignature, sizeof(kSignature), true, CheckHeader, nullptr, Measure,
};
