// CSqliteRecordScanner: reads a copy of a phone database byte by byte, without the database library,
// so that it sees what the library hides: rows only marked deleted, and rows whose cells were freed.
#pragma once

#include "phone/PhoneOwner.h"
#include "phone/PhoneRow.h"
#include "phone/SqliteSchemaReader.h"
#include "platform/ByteSpan.h"
#include "platform/RawFile.h"

#include <cstdint>
#include <functional>
#include <set>
#include <vector>

/// What the scanner needs of the phone engine that runs it.
class IPhoneScanHost {
public:
    virtual ~IPhoneScanHost() = default;
    virtual int32_t GetDatabaseKind() const = 0;
    virtual bool IsCancelled() const = 0;
    virtual CSqliteSchemaReader* GetSchemaReader() = 0;
    virtual int32_t GetPhoneMimetypeId() const = 0;
};

/// A freed cell that looked like a row of the table: where its freeblock header is, and how many
/// bytes after the header were skipped before the first serial type.
struct FreeCellCandidate {
    int32_t m_Size = 0;        ///< the 16-bit size of the freeblock header
    uint64_t m_FileOffset = 0; ///< of the freeblock header
    int32_t m_ColumnCount = 0; ///< the columns whose serial types were read: the table's less one
    int32_t m_Skip = 0;        ///< 0 to 13
};

/// Results of TryFreeCell.
enum EFreeCellStep : int {
    kFreeCellStop = 0,       ///< a read failed: the page is done
    kFreeCellTaken = 1,      ///< a whole freed cell was taken; move past it
    kFreeCellNextSkip = 2,   ///< try the next skip at the same offset
    kFreeCellNextByte = 3,   ///< move one byte on
    kFreeCellPageEnd = 4,    ///< no candidate can start this late in the page
};

/// The scanner of one phone database file at a time. The file follows the published SQLite 3 file
/// format: a 100-byte header, pages of a power-of-two size, b-tree pages of cells, varints and
/// record serial types. Every length read from the file is checked before use: page sizes, cell
/// counts, cell offsets, record headers and content lengths (whose sum is checked against the
/// payload), overflow chains (followed within the pages the payload can need), and the interior
/// walk (by page type, at most 20 levels deep, every page once). A hostile file yields fewer rows,
/// never a read outside a buffer; nothing is allocated beyond what the file's size can hold.
class CSqliteRecordScanner {
public:
    explicit CSqliteRecordScanner(IPhoneScanHost* host) : m_Host(host) {}

    void SetOwner(IPhoneOwner* owner) { m_Owner = owner; }
    /// The clock of the date check (seconds since 1970); tests fix it.
    void SetClock(std::function<int64_t()> now) { m_Now = std::move(now); }

    /// Forgets the file, the candidates and the counters; the rows too unless keepRows.
    void Reset(bool keepRows);
    /// Opens a copy read-only and reads its header; 0 when it cannot be opened or the header is not
    /// one of a database (page size, payload fraction, reserved bytes). A file shorter than the
    /// header opens with no pages.
    int Open(const CString& path);
    void CloseFile();

    /// The b-tree page type of a page (its first byte); 0 when it cannot be read.
    uint8_t GetPageType(uint32_t page);
    /// Walks an interior table page and the pages below it by their types.
    int WalkInterior(uint32_t page);
    /// Reads every cell of a leaf page.
    int ReadLeaf(uint32_t page);
    /// Reads one live row from the cell at offset of a leaf page.
    int ReadCell(uint32_t page, uint32_t offset);

    /// Looks for freed cells of the table from firstPage to the last page and keeps the rows that
    /// pass the checks, marked deleted.
    int RecoverFreeSpace(uint32_t firstPage);
    /// One page of the free-space scan.
    void ScanPage(uint32_t page);
    int TryFreeCell(uint32_t page, uint32_t offset, int skip, uint32_t* consumed);
    bool CheckColumnSize(int32_t column, uint64_t length) const;
    bool CheckColumnKind(int32_t column, int32_t kind) const;
    /// Takes a row from free space into the list (at the front) or deletes it.
    bool ValidateRow(std::unique_ptr<PhoneRowRecord> row);
    /// Turns the contact rows into one row per phone number with the contact's name.
    bool AssembleContacts(const CString& path, int32_t phoneMimetypeId, int32_t nameMimetypeId);
    /// Removes rows that lack a shown value or repeat an earlier row (rows of several carved files).
    bool DedupeRows();
    /// Gives every row the display roles of its columns; false when a column of the kind is missing.
    bool AssignRoles();

    PhoneRowList& GetRows() { return m_Rows; }
    PhoneRowRecord* GetRowAt(size_t index) const { return m_Rows.At(index); }
    uint32_t GetPageCount() const { return m_PageCount; }
    /// Whether the open copy is cut short: its header counts more pages than the file holds, or
    /// its last page is partial. Its rows are read from the pages that are there.
    bool IsIncompleteCopy() const { return m_Incomplete; }
    /// The page count the header gives (0 when the header does not give a valid one).
    uint32_t GetDeclaredPageCount() const { return m_DeclaredPageCount; }
    uint32_t GetPageSize() const { return m_PageSize; }
    const std::vector<FreeCellCandidate>& GetCandidates() const { return m_Candidates; }

private:
    /// The bytes of a page (usable part), read into the page buffer; empty when it cannot be read.
    CByteSpan LoadPage(uint32_t page);
    int VisitChild(uint32_t page, int depth);
    int WalkInteriorAt(uint32_t page, int depth);
    /// The whole payload of a cell whose local part (on its page) is local: the local part and its
    /// overflow chain. Returns the bytes read (fewer than payloadBytes when the chain breaks); false
    /// when nothing sensible can be read.
    bool GatherPayload(CByteSpan local, uint32_t firstOverflow, uint64_t payloadBytes, std::vector<uint8_t>* payload);
    /// Decodes column contents in column order from bytes; texts are cut at the end of the bytes,
    /// any other column that does not fit fails. false also for a BLOB column.
    bool DecodeContents(CByteSpan bytes, int32_t firstColumn, PhoneRowRecord* row) const;
    CString DecodeText(CByteSpan bytes) const;
    int32_t ColumnIndex(const char16_t* name) const;
    const CString* DeclaredType(int32_t column) const;
    const CString* ColumnName(int32_t column) const;
    void AddCandidate(int32_t size, uint64_t fileOffset, int32_t skip, int32_t columnCount);
    bool IsCancelled() const { return m_Host && m_Host->IsCancelled(); }
    int32_t ColumnCountOfReader() const;
    int64_t Now() const;

    IPhoneOwner* m_Owner = nullptr;
    IPhoneScanHost* m_Host;
    PhoneRowList m_Rows;
    int32_t m_RowsCounted = 0;
    uint32_t m_PageCount = 0;
    uint32_t m_DeclaredPageCount = 0;
    bool m_Incomplete = false;
    std::vector<FreeCellCandidate> m_Candidates;
    std::set<uint64_t> m_CandidateOffsets;
    std::vector<int32_t> m_ColumnKinds;
    std::vector<uint64_t> m_ColumnLengths;
    CRawFile m_File;
    uint64_t m_FileSize = 0;
    uint32_t m_PageSize = 0;
    uint32_t m_UsableSize = 0;
    uint32_t m_TextEncoding = 0;
    uint32_t m_CellLimit = 0;
    std::vector<uint8_t> m_Page;
    uint32_t m_LoadedPage = 0;
    std::vector<uint8_t> m_Overflow;
    std::set<uint32_t> m_Visited;
    std::function<int64_t()> m_Now;
};
