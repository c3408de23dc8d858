// CFileItem, one found file, with its saved form tagFileItemRecord, and the progress record tagScanProgress.
#pragma once

#include "platform/ByteSpan.h"
#include "platform/String.h"

#include <cstddef>
#include <cstdint>
#include <memory>

/// The saved form of one found file as host values; EncodeFileItemRecord lays it out in the
/// 1588 bytes the scan-result file stores.
struct tagFileItemRecord {
    CString m_Name;     ///< at most 259 units are stored
    CString m_Path;     ///< the item's GetPath
    CString m_TimeText; ///< at most 259 units are stored
    uint64_t m_Size = 0;
    uint64_t m_Reference = 0;
    uint32_t m_FirstCluster = 0;
    uint32_t m_Contiguous = 1;
    int32_t m_Percent = 0;
};

/// Layout of the stored record: three UTF-16LE texts of 260 units each, then the numbers.
constexpr size_t kFileItemRecordSize = 1588;
constexpr size_t kFileItemTextUnits = 260;           ///< units of one text field, terminator included
constexpr size_t kFileItemNameOffset = 0;            // 520 bytes, UTF-16LE, NUL-terminated
constexpr size_t kFileItemPathOffset = 520;          // 520 bytes
constexpr size_t kFileItemTimeOffset = 1040;         // 520 bytes
constexpr size_t kFileItemSizeOffset = 1560;         // u64
constexpr size_t kFileItemReferenceOffset = 1568;    // u64
constexpr size_t kFileItemFirstClusterOffset = 1576; // u32
constexpr size_t kFileItemContiguousOffset = 1580;   // u32
constexpr size_t kFileItemPercentOffset = 1584;      // i32
static_assert(kFileItemPercentOffset + 4 == kFileItemRecordSize, "the stored record is 1588 bytes");

/// Writes the record into out (at least kFileItemRecordSize bytes). Each text is cut to 259 units and
/// terminated, and every byte after its terminator is zero, so equal records give equal bytes on
/// every build. False when out is null or too small; nothing is written then.
[[nodiscard]] bool EncodeFileItemRecord(const tagFileItemRecord& record, uint8_t* out, size_t outSize);
/// Reads a stored record. False when the span is shorter than the record or a text has no terminator
/// within its field; *out is written only on success.
[[nodiscard]] bool DecodeFileItemRecord(CByteSpan bytes, tagFileItemRecord* out);

/// One found file. Scan threads create it, the main window's found-file list owns it.
class CFileItem {
public:
    /// References above this are not MFT record numbers a real volume can have; their size is not trusted.
    static constexpr uint64_t kLargestTrustedReference = 0x1400000000ull;

    /// The texts are taken over (a walk lists many files: pass them moved where they are not kept).
    CFileItem(CString name, CString folder, CString timeText, uint64_t size, uint64_t reference);
    /// An item as the scan-result loader rebuilds it from a stored record (never checked).
    static std::unique_ptr<CFileItem> FromRecord(const tagFileItemRecord& record);

    /// Moves the current folder (when there is one) into the former folder and takes the new one.
    void ReplaceFolder(const CString& folder);
    /// The former folder when there is one, else the folder.
    CString GetPath() const { return m_FormerFolder.IsEmpty() ? m_Folder : m_FormerFolder; }
    /// The first character of GetPath (the scanned volume's letter), or 0 when the path is empty.
    char16_t GetDriveLetter() const;
    CString GetFolder() const { return m_Folder; }
    CString GetFormerFolder() const { return m_FormerFolder; }
    /// The size as the lists show it, made when asked (a scan lists many more files than are shown).
    CString GetSizeText() const;
    const CString& GetName() const { return m_Name; }
    const CString& GetTimeText() const { return m_TimeText; }
    /// "%d%" of the recoverability, the cached "UnknowPer" text for -1, empty before SetPercent; made
    /// when asked, as the size text is.
    CString GetPercentText() const;
    /// The size bounded by what the file can occupy on its volume (BoundSize).
    uint64_t GetSize() const { return m_Size; }
    /// Cuts the size to bound, what the file's runs or clusters can hold on its volume, when the
    /// size read off the disk says more; the lists show and the recovery checks the bounded size.
    void BoundSize(uint64_t bound) {
        if (m_Size > bound) {
            m_Size = bound;
            m_SizeCut = true;
        }
    }
    /// Whether BoundSize cut the size: the disk's own size was damaged, and a copy of the bounded
    /// size is not the whole file.
    bool IsSizeCut() const { return m_SizeCut; }
    uint64_t GetReference() const { return m_Reference; }
    int32_t GetPercent() const { return m_Percent; }
    /// Stores the recoverability; -1 shows the cached "UnknowPer" text, any other value "%d%".
    void SetPercent(int32_t percent) {
        m_Percent = percent;
        m_PercentSet = true;
    }
    /// Fills the saved form; 0 for a null record (nothing written), else 1.
    int Save(tagFileItemRecord* record) const;

    /// FAT16/FAT32: first cluster from the directory entry; exFAT: from the stream extension; NTFS: 0.
    uint32_t m_FirstCluster = 0;
    /// 1: the data is one run of clusters from m_FirstCluster; 0: follow the FAT chain.
    uint32_t m_Contiguous = 1;
    /// The result list's check mark (1 checked); never stored.
    uint32_t m_Checked = 0;

private:
    CString m_Name;
    CString m_TimeText;
    uint64_t m_Size = 0;
    uint64_t m_Reference = 0;
    int32_t m_Percent = 0;
    bool m_PercentSet = false;
    bool m_SizeCut = false;
    CString m_Folder;
    CString m_FormerFolder;
};

/// One progress report. The sender allocates one per WM_SCAN_PROGRESS; the receiver frees it.
struct tagScanProgress {
    int32_t m_Done = 0;    ///< items done, on the scale of m_Total
    int32_t m_Total = 0;   ///< 20000 for walks that do not know their total
    uint8_t m_Visible = 0; ///< 1: show the progress control
    CString m_Text;        ///< status text, or empty
    CString m_RemainText;  ///< remaining-time text, or empty when unknown
};
