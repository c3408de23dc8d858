// Windows executables (exe, dll, sys): the end of the last section's raw data, of the certificate
// table and of the COFF symbol table, whichever lies furthest.
#include "plugins/FormatList.h"

namespace {

// "MZ" is two bytes, found by chance in one of every 65536 sectors: the header check runs as the
// deep scan's matcher, and the headers it needs must lie in the first bytes.
constexpr uint8_t kSignature[] = {'M', 'Z'};

constexpr size_t kNewHeaderOffset = 0x3C;   // u32 offset of the "PE\0\0" header
constexpr size_t kMinNewHeader = 0x40;
constexpr size_t kCoffBytes = 24;           // signature and file header
constexpr size_t kMachineOffset = 4;        // from the PE signature
constexpr size_t kSectionCountOffset = 6;
constexpr size_t kSymbolTableOffset = 12;   // u32 file offset of the COFF symbols
constexpr size_t kSymbolCountOffset = 16;
constexpr size_t kOptionalSizeOffset = 20;
constexpr size_t kCharacteristicsOffset = 22;
constexpr uint16_t kExecutableImage = 0x0002;
constexpr uint16_t kDllImage = 0x2000;
constexpr uint16_t kPe32Magic = 0x10B;
constexpr uint16_t kPe32PlusMagic = 0x20B;
constexpr size_t kSizeOfHeadersOffset = 60;  // in the optional header, both kinds
constexpr size_t kSubsystemOffset = 68;
constexpr uint16_t kNativeSubsystem = 1;
constexpr size_t kSectionBytes = 40;
constexpr size_t kRawSizeOffset = 16;        // in a section header
constexpr size_t kRawPointerOffset = 20;
constexpr uint16_t kMaxSections = 96;
constexpr uint32_t kCertificateDirectory = 4;
constexpr size_t kSymbolBytes = 18;
constexpr uint32_t kCertificateHeaderBytes = 8;      // length, revision, type
constexpr uint32_t kMaxStringTable = 64u << 20;

/// The headers of an image, decoded from its first bytes.
struct tagPeHeaders {
    uint64_t m_HeadersEnd = 0;     ///< the furthest end that the headers alone tell
    uint64_t m_SymbolsEnd = 0;     ///< the end of the COFF symbols, before their string table; 0 for none
    uint64_t m_Certificates = 0;   ///< the certificate table's offset; 0 for none
    uint32_t m_CertificateBytes = 0;
    const char* m_Extension = "exe";
};

bool DecodeHeaders(CByteSpan head, tagPeHeaders* out) {
    uint32_t newHeader = 0;
    if (!head.Equals(0, kSignature, sizeof(kSignature)) || !head.U32(kNewHeaderOffset, &newHeader) ||
        newHeader < kMinNewHeader || !head.Has(newHeader, kCoffBytes) || !head.Equals(newHeader, "PE\0\0", 4))
        return false;
    const CByteSpan coff = head.Sub(newHeader, kCoffBytes);
    uint16_t machine = 0, sections = 0, optionalSize = 0, characteristics = 0;
    uint32_t symbols = 0, symbolCount = 0;
    if (!coff.U16(kMachineOffset, &machine) || !coff.U16(kSectionCountOffset, &sections) ||
        !coff.U32(kSymbolTableOffset, &symbols) || !coff.U32(kSymbolCountOffset, &symbolCount) ||
        !coff.U16(kOptionalSizeOffset, &optionalSize) || !coff.U16(kCharacteristicsOffset, &characteristics))
        return false;
    if ((machine != 0x14C && machine != 0x8664 && machine != 0x1C0 && machine != 0x1C4 && machine != 0xAA64 &&
         machine != 0x200) ||
        sections == 0 || sections > kMaxSections || !(characteristics & kExecutableImage))
        return false;
    const size_t optionalAt = newHeader + kCoffBytes;
    const CByteSpan optional = head.Sub(optionalAt, optionalSize);
    uint16_t magic = 0, subsystem = 0;
    uint32_t headersSize = 0;
    if (!optional.U16(0, &magic) || (magic != kPe32Magic && magic != kPe32PlusMagic) ||
        !optional.U32(kSizeOfHeadersOffset, &headersSize) || !optional.U16(kSubsystemOffset, &subsystem))
        return false;
    const size_t tableAt = optionalAt + optionalSize;
    if (!head.Has(tableAt, static_cast<size_t>(sections) * kSectionBytes) || headersSize < tableAt)
        return false;
    uint64_t end = headersSize;
    for (uint16_t i = 0; i < sections; ++i) {
        uint32_t rawSize = 0, rawPointer = 0;
        const size_t at = tableAt + static_cast<size_t>(i) * kSectionBytes;
        if (!head.U32(at + kRawSizeOffset, &rawSize) || !head.U32(at + kRawPointerOffset, &rawPointer))
            return false;
        if (rawSize != 0 && uint64_t{rawPointer} + rawSize > end)
            end = uint64_t{rawPointer} + rawSize;
    }
    // The certificate table's entry holds a file offset, not an address.
    tagPeHeaders h;
    const size_t countOffset = magic == kPe32Magic ? 92 : 108;
    uint32_t directories = 0;
    if (!optional.U32(countOffset, &directories))
        return false;
    if (directories > kCertificateDirectory) {
        uint32_t certificates = 0, certificateBytes = 0;
        const size_t entry = countOffset + 4 + 8 * kCertificateDirectory;
        if (!optional.U32(entry, &certificates) || !optional.U32(entry + 4, &certificateBytes))
            return false;
        if (certificates != 0 && certificateBytes != 0) {
            if (certificates < headersSize || certificateBytes < kCertificateHeaderBytes)
                return false;
            if (uint64_t{certificates} + certificateBytes > end)
                end = uint64_t{certificates} + certificateBytes;
            h.m_Certificates = certificates;
            h.m_CertificateBytes = certificateBytes;
        }
    }
    if (symbols != 0 && symbolCount != 0) {
        uint64_t symbolBytes = 0;
        if (!CheckedMul(symbolCount, kSymbolBytes, &symbolBytes) || symbols < headersSize)
            return false;
        h.m_SymbolsEnd = symbols + symbolBytes;
        if (h.m_SymbolsEnd > end)
            end = h.m_SymbolsEnd;
    }
    h.m_HeadersEnd = end;
    h.m_Extension = (characteristics & kDllImage) ? "dll" : subsystem == kNativeSubsystem ? "sys" : "exe";
    *out = h;
    return true;
}

bool CheckHeader(CByteSpan head) {
    tagPeHeaders h;
    return DecodeHeaders(head, &h);
}

bool Measure(CSourceCursor& cursor, tagCarveResult* out) {
    CByteSpan head;
    const size_t headLength = cursor.Size() < kPluginHeadBytes ? static_cast<size_t>(cursor.Size()) : kPluginHeadBytes;
    tagPeHeaders h;
    if (cursor.Get(0, headLength, &head) != EFetch::kOk || !DecodeHeaders(head, &h))
        return false;
    SetExtension(out, h.m_Extension);
    uint64_t end = h.m_HeadersEnd;
    // What the headers point at must be there: the first certificate's header, and the string
    // table after the symbols (its first four bytes its length, itself included; the last string's
    // terminator its last byte).
    if (h.m_Certificates != 0) {
        CByteSpan certificate;
        const EFetch got = cursor.Get(h.m_Certificates, kCertificateHeaderBytes, &certificate);
        if (got == EFetch::kPastEnd) {
            FinishIncomplete(cursor, out);
            return true;
        }
        uint32_t length = 0;
        uint16_t revision = 0, type = 0;
        if (got != EFetch::kOk || !certificate.U32(0, &length) || !certificate.U16(4, &revision) ||
            !certificate.U16(6, &type) || length < kCertificateHeaderBytes || length > h.m_CertificateBytes ||
            (revision != 0x0100 && revision != 0x0200) || type < 1 || type > 4)
            return false;
    }
    if (h.m_SymbolsEnd != 0) {
        CByteSpan field;
        EFetch got = cursor.Get(h.m_SymbolsEnd, 4, &field);
        uint32_t strings = 0;
        if (got == EFetch::kOk && (!field.U32(0, &strings) || strings < 4 || strings > kMaxStringTable))
            return false;
        uint8_t last = 0;
        if (got == EFetch::kOk && strings > 4)
            got = cursor.Byte(h.m_SymbolsEnd + strings - 1, &last);
        if (got == EFetch::kPastEnd) {
            FinishIncomplete(cursor, out);
            return true;
        }
        if (got != EFetch::kOk || last != 0)
            return false;
        if (h.m_SymbolsEnd + strings > end)
            end = h.m_SymbolsEnd + strings;
    }
    FinishAt(cursor, end, out);
    return true;
}

} // namespace

extern const tagFormatPlugin g_PeFormat = {
    "FILE_TYPE_PE", "pe", kSignature, sizeof(kSignature), false, CheckHeader, nullptr, Measure,
};
