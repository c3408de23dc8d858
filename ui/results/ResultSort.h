// The header sort of the result list (one ordering per header, mode and direction) and the media
// kind of an extension.
#pragma once

#include "engine/deepscan/DeepScanHit.h"
#include "engine/FileItem.h"
#include "platform/String.h"

#include <cstdint>
#include <vector>

/// Media kinds of an extension.
constexpr int32_t kMediaAudio = 0;
constexpr int32_t kMediaVideo = 1;
constexpr int32_t kMediaNone = 2;

/// The kind of a lower-case extension without its dot (exact comparison): 0 audio, 1 video, 2 neither.
int32_t GetMediaKind(const CString& extension);

// The orderings: each answers whether a goes before b. A null record (an element without one) goes
// before every element with a record, in both directions, and two null records are equal, so each
// function is a strict weak ordering the standard sort may rely on.
bool CompareNameDesc(const CFileItem* a, const CFileItem* b);
bool CompareNameAsc(const CFileItem* a, const CFileItem* b);
bool CompareSizeDesc(const CFileItem* a, const CFileItem* b);
bool CompareSizeAsc(const CFileItem* a, const CFileItem* b);
bool ComparePathDesc(const CFileItem* a, const CFileItem* b);
bool ComparePathAsc(const CFileItem* a, const CFileItem* b);
bool CompareTimeDesc(const CFileItem* a, const CFileItem* b);
bool CompareTimeAsc(const CFileItem* a, const CFileItem* b);
bool CompareHitNameDesc(const tagDeepScanHit* a, const tagDeepScanHit* b);
bool CompareHitNameAsc(const tagDeepScanHit* a, const tagDeepScanHit* b);
bool CompareHitSizeDesc(const tagDeepScanHit* a, const tagDeepScanHit* b);
bool CompareHitSizeAsc(const tagDeepScanHit* a, const tagDeepScanHit* b);

/// One element of the list to sort: the element itself (opaque here) and its record.
struct tagSortRow {
    void* m_Element = nullptr;
    const CFileItem* m_File = nullptr;
    const tagDeepScanHit* m_Hit = nullptr;
};

/// The direction flags of the four sorting headers ("FileName", "FileSize", "FilePath",
/// "LastModify"), each starting at descending and flipping at each sort by its header.
class CHeaderSortState {
public:
    /// Sorts rows by the header (files, or hits when deepScan). False, with the rows and the flag
    /// left alone, for a header that does not sort in that mode.
    bool Sort(const CString& header, bool deepScan, std::vector<tagSortRow>* rows);
    /// Whether the next sort by the header is descending.
    bool IsDescending(const CString& header) const;

private:
    int IndexOf(const CString& header) const;
    bool m_Descending[4] = {true, true, true, true};
};
