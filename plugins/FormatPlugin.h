// tagFormatPlugin: what one format plug-in knows (its signature, header check, size and final check).
#pragma once

#include "engine/deepscan/TypePluginAbi.h"
#include "plugins/ByteSource.h"
#include "plugins/SourceCursor.h"

#include <cstdint>

/// What a format's walk found out about a candidate.
struct tagCarveResult {
    uint64_t m_Size = 0;                ///< from the candidate's first byte
    char m_Extension[kExtensionBytes] = {};
    bool m_Incomplete = false;          ///< the file runs past the end of the source; m_Size stops there
};

/// One format, in the shape every plug-in shares: the signature its files start with, a cheap header
/// check on the first bytes, the size when those bytes already tell it, and the walk that finds the
/// file's end and checks it.
struct tagFormatPlugin {
    const char* m_Name;            ///< the format name, such as "FILE_TYPE_JPG"
    const char* m_Library;         ///< the library's name part: "type\file_<m_Library>.dll"
    const uint8_t* m_Signature;    ///< the bytes every file of the format starts with
    size_t m_SignatureLength;
    /// True: the signature alone picks candidates; false: m_CheckHeader is the deep scan's matcher,
    /// for signatures too short or too common to be looked at by a later, dearer analysis.
    bool m_Simple;
    /// Whether the first bytes hold a plausible header. Sees at most kPluginHeadBytes (fewer near
    /// the end of a source); the signature has already been compared.
    bool (*m_CheckHeader)(CByteSpan head);
    /// The file's length from its first bytes alone, or null when they do not tell it. 0 when the
    /// header does not check.
    uint64_t (*m_SizeFromHeader)(CByteSpan head);
    /// The walk to the file's end and its final check; false rejects the candidate.
    bool (*m_Measure)(CSourceCursor& cursor, tagCarveResult* out);
};

/// Whether the signature and the header check accept the first bytes of a candidate.
bool MatchesHead(const tagFormatPlugin& format, CByteSpan head);
/// The full analysis of a candidate: the first bytes, then the walk. Writes out only on success.
[[nodiscard]] bool AnalyseCandidate(const tagFormatPlugin& format, IByteSource& source, tagCarveResult* out);

/// Records a found end: the size, or the end of the source when the file runs past it.
void FinishAt(const CSourceCursor& cursor, uint64_t end, tagCarveResult* out);
/// Records a file that runs past the end of the source.
void FinishIncomplete(const CSourceCursor& cursor, tagCarveResult* out);
/// Sets the extension (cut to fit its field).
void SetExtension(tagCarveResult* out, const char* extension);
