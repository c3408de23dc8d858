// RIFF: the stated size, checked by a walk over the top-level chunks; the form type names the file
// (wav, avi, webp, cdr ...), and an AVI's OpenDML continuation forms are joined to it.
#include "plugins/FormatList.h"

namespace {

constexpr uint8_t kSignature[] = {'R', 'I', 'F', 'F'};

constexpr size_t kSizeOffset = 4; // u32, the bytes after this field
constexpr size_t kFormOffset = 8;
constexpr uint64_t kFormHeaderBytes = 12;

struct tagRiffForm {
    const char* m_Form; ///< four bytes; '?' stands for any letter or digit
    const char* m_Extension;
};

constexpr tagRiffForm kForms[] = {
    {"WAVE", "wav"}, {"AVI ", "avi"}, {"WEBP", "webp"}, {"CDR?", "cdr"}, {"cdr?", "cdr"},
    {"RMID", "rmi"}, {"ACON", "ani"},
};

bool IsAlnum(uint8_t c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

const char* ExtensionOfForm(CByteSpan form) {
    if (form.Size() < 4)
        return nullptr;
    for (const tagRiffForm& f : kForms) {
        bool same = true;
        for (size_t i = 0; i < 4 && same; ++i)
            same = f.m_Form[i] == '?' ? IsAlnum(form.Data()[i]) : form.Data()[i] == static_cast<uint8_t>(f.m_Form[i]);
        if (same)
            return f.m_Extension;
    }
    return nullptr;
}

bool IsFourCc(CByteSpan id) {
    for (size_t i = 0; i < 4; ++i) {
        if (id.Data()[i] < 0x20 || id.Data()[i] > 0x7E)
            return false;
    }
    return true;
}

uint64_t SizeFromHeader(CByteSpan head) {
    uint32_t size = 0;
    if (!head.Equals(0, kSignature, sizeof(kSignature)) || !head.U32(kSizeOffset, &size) || size < 4 ||
        !ExtensionOfForm(head.Sub(kFormOffset, 4)))
        return 0;
    return uint64_t{8} + size;
}

bool CheckHeader(CByteSpan head) { return SizeFromHeader(head) != 0; }

// Walks the chunks of the form at start (whose size field says end); they must fill it exactly. A
// last chunk of odd length may lack its pad byte.
EFetch WalkForm(CSourceCursor& cursor, uint64_t start, uint64_t end, bool* fits) {
    uint64_t pos = start + kFormHeaderBytes;
    *fits = false;
    while (pos < end) {
        if (end - pos < 8)
            return EFetch::kOk;
        CByteSpan chunk;
        const EFetch got = cursor.Get(pos, 8, &chunk);
        if (got != EFetch::kOk)
            return got;
        uint32_t size = 0;
        if (!IsFourCc(chunk) || !chunk.U32(4, &size))
            return EFetch::kOk;
        const uint64_t dataEnd = pos + 8 + size;
        if (dataEnd > end)
            return EFetch::kOk;
        pos = dataEnd + (size & 1);
    }
    *fits = pos == end || (pos == end + 1);
    return EFetch::kOk;
}

bool Measure(CSourceCursor& cursor, tagCarveResult* out) {
    CByteSpan head;
    if (cursor.Get(0, kFormHeaderBytes, &head) != EFetch::kOk)
        return false;
    const char* extension = ExtensionOfForm(head.Sub(kFormOffset, 4));
    const uint64_t size = SizeFromHeader(head);
    if (!extension || size == 0)
        return false;
    SetExtension(out, extension);
    const bool avi = head.Equals(kFormOffset, "AVI ", 4);
    uint64_t start = 0;
    uint64_t end = size;
    for (;;) {
        bool fits = false;
        const EFetch got = WalkForm(cursor, start, end, &fits);
        if (got == EFetch::kPastEnd) {
            FinishIncomplete(cursor, out);
            return true;
        }
        if (got != EFetch::kOk || !fits) {
            if (start == 0)
                return false;
            // A continuation form that does not check is not part of the file: it ends before it.
            FinishAt(cursor, start, out);
            return true;
        }
        // An AVI over 1 GiB goes on in further "AVIX" forms right after the first one.
        CByteSpan next;
        if (!avi || cursor.Get(end, kFormHeaderBytes, &next) != EFetch::kOk || !next.Equals(0, "RIFF", 4) ||
            !next.Equals(kFormOffset, "AVIX", 4)) {
            FinishAt(cursor, end, out);
            return true;
        }
        uint32_t nextSize = 0;
        if (!next.U32(kSizeOffset, &nextSize) || nextSize < 4) {
            FinishAt(cursor, end, out);
            return true;
        }
        start = end;
        end = start + 8 + nextSize;
    }
}

} // namespace

extern const tagFormatPlugin g_RiffFormat = {
    "FILE_TYPE_RIFF", "riff", kSignature, sizeof(kSignature), true, CheckHeader, SizeFromHeader, Measure,
};
