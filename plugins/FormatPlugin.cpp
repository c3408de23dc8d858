// The steps every format plug-in shares: head check, walk, and the recording of the result.
#include "plugins/FormatPlugin.h"

#include <cstring>

// A candidate passes from signature compare to header check to the format's walk, and each stage
// runs only when the one before it accepted. The walks report back through the Finish functions
// and SetExtension, which fill in one shared result.
bool MatchesHead(const tagFormatPlugin& format, CByteSpan head) {
    return head.Equals(0, format.m_Signature, format.m_SignatureLength) && format.m_CheckHeader(head);
}

bool AnalyseCandidate(const tagFormatPlugin& format, IByteSource& source, tagCarveResult* out) {
    CSourceCursor cursor(source);
    const uint64_t headLength = cursor.Size() < kPluginHeadBytes ? cursor.Size() : kPluginHeadBytes;
    CByteSpan head;
    if (headLength == 0 || cursor.Get(0, static_cast<size_t>(headLength), &head) != EFetch::kOk)
        return false;
    if (!MatchesHead(format, head))
        return false;
    // A walk may set the extension and still reject, so it fills a local result and the caller's
    // stays untouched on failure.
    tagCarveResult result;
    if (!format.m_Measure(cursor, &result) || result.m_Size == 0)
        return false;
    *out = result;
    return true;
}

void FinishAt(const CSourceCursor& cursor, uint64_t end, tagCarveResult* out) {
    if (end > cursor.Size()) {
        FinishIncomplete(cursor, out);
        return;
    }
    out->m_Size = end;
    out->m_Incomplete = false;
}

void FinishIncomplete(const CSourceCursor& cursor, tagCarveResult* out) {
    out->m_Size = cursor.Size();
    out->m_Incomplete = true;
}

void SetExtension(tagCarveResult* out, const char* extension) {
    std::memset(out->m_Extension, 0, sizeof(out->m_Extension));
    // Stopping one byte short of the field leaves a zero from the memset as terminator.
    for (size_t i = 0; extension[i] != '\0' && i + 1 < sizeof(out->m_Extension); ++i)
        out->m_Extension[i] = extension[i];
}
