// The raw reader of phone databases: header, b-tree walk, live cells, and the recovery of freed
// cells from every page after the table's root.
//
// A deleted row's cell stays on its page until it is overwritten: SQLite (with secure deletion off)
// only writes a 4-byte freeblock header (next freeblock, size) over the start of the cell, which
// covers the payload size, the rowid, the record header size and sometimes the first serial types.
// The free-space scan therefore tries every byte offset of a page as a freeblock header, skips 0 to
// 13 bytes after it (what is left of the overwritten fields), and reads the serial types of every
// column but the first (the rowid alias, stored as NULL). A candidate whose kinds and lengths fit
// the table's columns is decoded and checked like a message, contact or call before it is kept.
#include "phone/SqliteRecordScanner.h"

#include "engine/EngineTexts.h"
#include "phone/SqliteRecord.h"
#include "platform/Format.h"

#include <algorithm>
#include <ctime>

namespace {

constexpr uint32_t kLeafHeaderBytes = 8;
constexpr uint32_t kInteriorHeaderBytes = 12;
constexpr size_t kCellCountOffset = 3;  // u16 BE
constexpr size_t kRightChildOffset = 8; // u32 BE, interior pages only
constexpr uint8_t kIndexInterior = 2, kTableInterior = 5, kIndexLeaf = 10, kTableLeaf = 13;
constexpr int kMaxTreeDepth = 20; // SQLite's own bound on a b-tree's depth
constexpr int kMaxSkip = 13;

bool IsInteriorType(uint8_t type) { return type == kTableInterior || type == kIndexInterior; }
bool IsLeafType(uint8_t type) { return type == kTableLeaf || type == kIndexLeaf; }

bool SameTextNoCase(const CString& a, const char16_t* b) { return a.CompareNoCase(CString(b)) == 0; }

// Gives an empty text when the language string cannot be formatted with these numbers, so a
// progress report still goes out, without its title.
CString FormatLangOrEmpty(const char16_t* key, int32_t a) {
    CString text;
    return TryFormatText(&text, GetEngineLangText(key).GetString(), a) ? text : CString();
}
CString FormatLangOrEmpty(const char16_t* key, int32_t a, int32_t b) {
    CString text;
    return TryFormatText(&text, GetEngineLangText(key).GetString(), a, b) ? text : CString();
}
CString FormatLangOrEmpty(const char16_t* key, int32_t a, int32_t b, int32_t c) {
    CString text;
    return TryFormatText(&text, GetEngineLangText(key).GetString(), a, b, c) ? text : CString();
}

// Keeps the low 32 bits and reads them as signed, so 0x100000005 gives 5. Types and mimetype ids
// are compared in this width.
int32_t Low32(int64_t value) { return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(value))); }

} // namespace

void CSqliteRecordScanner::Reset(bool keepRows) {
    m_RowsCounted = 0;
    m_PageCount = 0;
    m_Candidates.clear();
    m_CandidateOffsets.clear();
    m_ColumnKinds.clear();
    m_ColumnLengths.clear();
    m_PageSize = 0;
    m_UsableSize = 0;
    m_TextEncoding = 0;
    m_CellLimit = 0;
    m_FileSize = 0;
    m_DeclaredPageCount = 0;
    m_Incomplete = false;
    m_LoadedPage = 0;
    m_Page.clear();
    m_Overflow.clear();
    m_Visited.clear();
    m_File.Close();
    if (!keepRows)
        m_Rows.Clear();
}

int CSqliteRecordScanner::Open(const CString& path) {
    m_File.Close();
    m_LoadedPage = 0;
    m_DeclaredPageCount = 0;
    m_Incomplete = false;
    if (m_File.Open(path) != 0)
        return 0;
    uint8_t bytes[kSqliteHeaderBytes];
    uint32_t done = 0;
    if (m_File.ReadAt(0, bytes, sizeof(bytes), &done) != 0 || done != sizeof(bytes))
        return 1; // no pages: the walks find nothing
    tagSqliteHeader header;
    if (!ReadSqliteHeader(CByteSpan(bytes, done), &header))
        return 0;
    uint64_t fileSize = 0;
    if (m_File.GetSize(&fileSize) != 0)
        return 0;
    m_FileSize = fileSize;
    m_PageSize = header.pageSize;
    m_UsableSize = header.usableSize;
    m_TextEncoding = header.textEncoding;
    const uint64_t pages = fileSize / m_PageSize;
    m_PageCount = pages > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(pages);
    // A copy cut short (the header counts more pages than the file holds, or its last page is
    // partial) is read as far as it goes; the caller says that the copy is incomplete.
    m_DeclaredPageCount = header.declaredPages;
    m_Incomplete = header.declaredPages > m_PageCount || fileSize % m_PageSize != 0;
    // A cell takes its 2-byte pointer and at least 4 bytes, so no page holds more than this.
    m_CellLimit = (m_UsableSize - kLeafHeaderBytes) / 6;
    return 1;
}

void CSqliteRecordScanner::CloseFile() {
    m_File.Close();
    // Forgets the buffered page, so that it is not served as a page of the next file opened.
    m_LoadedPage = 0;
}

CByteSpan CSqliteRecordScanner::LoadPage(uint32_t page) {
    if (!m_File.IsOpen() || page == 0 || page > m_PageCount || m_PageSize == 0)
        return CByteSpan();
    if (m_LoadedPage == page)
        return CByteSpan(m_Page.data(), m_UsableSize);
    m_Page.resize(m_PageSize);
    uint32_t done = 0;
    const uint64_t offset = static_cast<uint64_t>(page - 1) * m_PageSize;
    if (m_File.ReadAt(offset, m_Page.data(), m_PageSize, &done) != 0 || done != m_PageSize) {
        m_LoadedPage = 0;
        return CByteSpan();
    }
    m_LoadedPage = page;
    return CByteSpan(m_Page.data(), m_UsableSize);
}

uint8_t CSqliteRecordScanner::GetPageType(uint32_t page) {
    uint8_t type = 0;
    return LoadPage(page).U8(0, &type) ? type : 0;
}

int32_t CSqliteRecordScanner::ColumnCountOfReader() const {
    CSqliteSchemaReader* reader = m_Host ? m_Host->GetSchemaReader() : nullptr;
    return reader ? reader->GetColumnCount() : 0;
}

// Returns -1 for a column the table does not have. PhoneRowRecord::At turns that into null, but
// code that indexes m_Columns directly has to test for it first.
int32_t CSqliteRecordScanner::ColumnIndex(const char16_t* name) const {
    CSqliteSchemaReader* reader = m_Host ? m_Host->GetSchemaReader() : nullptr;
    if (!reader)
        return -1;
    const int32_t index = reader->IndexOfColumn(CString(name));
    return index < reader->GetColumnCount() ? index : -1;
}

const CString* CSqliteRecordScanner::DeclaredType(int32_t column) const {
    CSqliteSchemaReader* reader = m_Host ? m_Host->GetSchemaReader() : nullptr;
    const PhoneColumnRecord* record = reader ? reader->GetColumnAt(column) : nullptr;
    return record ? &record->m_Type : nullptr;
}

const CString* CSqliteRecordScanner::ColumnName(int32_t column) const {
    CSqliteSchemaReader* reader = m_Host ? m_Host->GetSchemaReader() : nullptr;
    const PhoneColumnRecord* record = reader ? reader->GetColumnAt(column) : nullptr;
    return record ? &record->m_Name : nullptr;
}

int64_t CSqliteRecordScanner::Now() const {
    // m_Now, when set, replaces the system clock, which makes the check against future dates
    // repeatable.
    return m_Now ? m_Now() : static_cast<int64_t>(std::time(nullptr));
}

// Starts a table walk at an interior root. The visited set is emptied for each walk and holds the
// root from the start, so a child link back to the root is refused.
int CSqliteRecordScanner::WalkInterior(uint32_t page) {
    m_Visited.clear();
    m_Visited.insert(page);
    return WalkInteriorAt(page, 0);
}

// Chooses how to go on by the page's type: an interior page leads back into WalkInteriorAt one
// level deeper, a leaf page has its cells read, and anything else is passed over.
int CSqliteRecordScanner::VisitChild(uint32_t page, int depth) {
    // Page 1 carries the file header before its b-tree header and is the schema's root, never a
    // child of a table; a page seen before would make a loop.
    if (page <= 1 || page > m_PageCount || depth > kMaxTreeDepth || !m_Visited.insert(page).second)
        return 0;
    const uint8_t type = GetPageType(page);
    if (IsInteriorType(type))
        return WalkInteriorAt(page, depth);
    if (IsLeafType(type))
        return ReadLeaf(page);
    return 0;
}

int CSqliteRecordScanner::WalkInteriorAt(uint32_t page, int depth) {
    const CByteSpan data = LoadPage(page);
    uint8_t type = 0;
    uint16_t count = 0;
    uint32_t rightChild = 0;
    if (!data.U8(0, &type) || !IsInteriorType(type) || !data.U16BE(kCellCountOffset, &count) ||
        !data.U32BE(kRightChildOffset, &rightChild))
        return 0;
    if (count > m_CellLimit || kInteriorHeaderBytes + 2u * count > m_UsableSize)
        return 0;
    std::vector<uint32_t> children;
    for (uint32_t i = 0; i < count; ++i) {
        uint16_t cell = 0;
        uint32_t child = 0;
        if (!data.U16BE(kInteriorHeaderBytes + 2 * i, &cell) || cell < kInteriorHeaderBytes ||
            !data.U32BE(cell, &child))
            continue; // a cell that cannot be reached
        uint64_t key = 0;
        const int used = ReadSqliteVarint(data, cell + 4u, &key);
        if (used < 1 || used > 9) {
            children.clear(); // the page is not what it claims: visit none of its cells
            break;
        }
        children.push_back(child);
    }
    for (uint32_t child : children) {
        if (IsCancelled())
            return 1;
        VisitChild(child, depth + 1);
    }
    if (rightChild != 0 && !IsCancelled())
        return VisitChild(rightChild, depth + 1);
    return 1;
}

int CSqliteRecordScanner::ReadLeaf(uint32_t page) {
    const CByteSpan data = LoadPage(page);
    uint16_t count = 0;
    if (!data.U16BE(kCellCountOffset, &count) || count > m_CellLimit)
        return 0;
    if (count == 0)
        return 1;
    if (kLeafHeaderBytes + 2u * count > m_UsableSize)
        return 0;
    std::vector<uint32_t> cells(count);
    for (uint32_t i = 0; i < count; ++i) {
        uint16_t cell = 0;
        if (!data.U16BE(kLeafHeaderBytes + 2 * i, &cell))
            return 0;
        cells[i] = cell;
    }
    for (uint32_t cell : cells) {
        if (IsCancelled())
            break;
        ReadCell(page, cell);
    }
    return 1;
}

bool CSqliteRecordScanner::GatherPayload(CByteSpan local, uint32_t firstOverflow, uint64_t payloadBytes,
                                         std::vector<uint8_t>* payload) {
    payload->assign(local.Data(), local.Data() + local.Size());
    const uint64_t localBytes = local.Size();
    if (payloadBytes <= localBytes)
        return true;
    // Each overflow page holds a 4-byte link and usable - 4 bytes of the payload; the chain cannot
    // be longer than the rest of the payload needs, nor than the file.
    const uint32_t perPage = m_UsableSize - 4;
    uint64_t pagesLeft = (payloadBytes - localBytes + perPage - 1) / perPage;
    uint32_t next = firstOverflow;
    m_Overflow.resize(m_PageSize);
    while (pagesLeft-- > 0 && payload->size() < payloadBytes) {
        if (next <= 1 || next > m_PageCount)
            break;
        uint32_t done = 0;
        const uint64_t offset = static_cast<uint64_t>(next - 1) * m_PageSize;
        if (m_File.ReadAt(offset, m_Overflow.data(), m_PageSize, &done) != 0 || done != m_PageSize)
            break;
        const CByteSpan overflow(m_Overflow.data(), m_UsableSize);
        const CByteSpan part = overflow.Sub(4, static_cast<size_t>(std::min<uint64_t>(perPage, payloadBytes - payload->size())));
        if (!overflow.U32BE(0, &next) || part.Empty())
            break;
        payload->insert(payload->end(), part.Data(), part.Data() + part.Size());
    }
    return true;
}

CString CSqliteRecordScanner::DecodeText(CByteSpan bytes) const {
    if (m_TextEncoding == 2 || m_TextEncoding == 3) {
        std::u16string text;
        text.reserve(bytes.Size() / 2);
        for (size_t i = 0; i + 1 < bytes.Size(); i += 2) {
            uint16_t unit = 0;
            if (!(m_TextEncoding == 2 ? bytes.U16(i, &unit) : bytes.U16BE(i, &unit)))
                break;
            text.push_back(static_cast<char16_t>(unit));
        }
        return CString(std::move(text));
    }
    return CString::FromUtf8(std::string_view(reinterpret_cast<const char*>(bytes.Data()), bytes.Size()));
}

bool CSqliteRecordScanner::DecodeContents(CByteSpan bytes, int32_t firstColumn, PhoneRowRecord* row) const {
    const size_t size = bytes.Size();
    size_t pos = 0;
    for (int32_t c = 0; c < row->m_ColumnCount; ++c) {
        PhoneColumnValue& value = row->m_Columns[static_cast<size_t>(c)];
        if (c < firstColumn) {
            value.m_Kind = kValueLost;
            continue;
        }
        const int32_t kind = m_ColumnKinds[static_cast<size_t>(c)];
        const uint64_t length = m_ColumnLengths[static_cast<size_t>(c)];
        value.m_Kind = kind;
        if (kind == kValueBlob)
            return false;
        const size_t left = pos <= size ? size - pos : 0;
        if (kind == kValueText) {
            const size_t take = static_cast<size_t>(std::min<uint64_t>(length, left));
            value.m_Text = DecodeText(bytes.Sub(pos, take));
        } else if (kind >= kValueInt8 && kind <= kValueInt64) {
            if (length > left || !bytes.SVarBE(pos, static_cast<size_t>(length), &value.m_Value))
                return false;
        } else if (kind == kValueOne) {
            value.m_Value = 1;
        }
        // The lengths were checked against the payload (or the freed cell) before, so this stays small.
        pos += static_cast<size_t>(length);
    }
    return true;
}

int CSqliteRecordScanner::ReadCell(uint32_t page, uint32_t offset) {
    const int32_t n = ColumnCountOfReader();
    if (n <= 0)
        return 0;
    const CByteSpan data = LoadPage(page);
    if (data.Empty() || offset < kLeafHeaderBytes || offset >= m_UsableSize)
        return 0;
    const CByteSpan cell = data.From(offset);
    const size_t avail = cell.Size();
    uint64_t payloadBytes = 0, rowid = 0;
    const int a = ReadSqliteVarint(cell, 0, &payloadBytes);
    if (a < 1 || a > 9)
        return 0;
    const int b = ReadSqliteVarint(cell, static_cast<size_t>(a), &rowid);
    if (b < 1 || b > 9)
        return 0;
    const size_t head = static_cast<size_t>(a + b);
    if (payloadBytes > m_FileSize)
        return 0;
    // How much of the payload the cell holds itself (the table-leaf rule of the file format).
    const uint64_t usable = m_UsableSize;
    const uint64_t maxLocal = usable - 35;
    uint64_t localBytes = payloadBytes;
    if (payloadBytes > maxLocal) {
        const uint64_t minLocal = (usable - 12) * 32 / 255 - 23;
        const uint64_t k = minLocal + (payloadBytes - minLocal) % (usable - 4);
        localBytes = k <= maxLocal ? k : minLocal;
    }
    const bool overflows = localBytes < payloadBytes;
    if (head + localBytes + (overflows ? 4 : 0) > avail)
        return 0;
    uint32_t firstOverflow = 0;
    if (overflows && !cell.U32BE(head + static_cast<size_t>(localBytes), &firstOverflow))
        return 0;
    std::vector<uint8_t> payload;
    if (!GatherPayload(cell.Sub(head, static_cast<size_t>(localBytes)), firstOverflow, payloadBytes, &payload))
        return 0;

    // The record: its header size, one serial type per column, then the contents.
    const CByteSpan record(payload.data(), payload.size());
    uint64_t headerBytes = 0;
    const int h = ReadSqliteVarint(record, 0, &headerBytes);
    if (h < 1 || h > 9 || headerBytes > payload.size() || headerBytes < static_cast<uint64_t>(h))
        return 0;
    m_ColumnKinds.assign(static_cast<size_t>(n), kValueLost);
    m_ColumnLengths.assign(static_cast<size_t>(n), 0);
    size_t pos = static_cast<size_t>(h);
    uint64_t contentBytes = 0;
    for (int32_t c = 0; c < n; ++c) {
        uint64_t serialType = 0;
        const int used = ReadSqliteVarint(record.Sub(0, static_cast<size_t>(headerBytes)), pos, &serialType);
        if (used < 1 || used > 9)
            return 0;
        pos += static_cast<size_t>(used);
        DecodeSerialType(serialType, &m_ColumnKinds[static_cast<size_t>(c)], &m_ColumnLengths[static_cast<size_t>(c)]);
        const uint64_t length = m_ColumnLengths[static_cast<size_t>(c)];
        if (length > payloadBytes || contentBytes > payloadBytes - length)
            return 0; // serial types can claim lengths up to 2^63; the sum must stay inside the payload
        contentBytes += length;
    }
    if (pos != headerBytes || headerBytes + contentBytes != payloadBytes)
        return 0; // the record does not describe exactly the table's columns

    auto row = std::make_unique<PhoneRowRecord>(n);
    if (!DecodeContents(record.From(static_cast<size_t>(headerBytes)), 0, row.get()))
        return 0;

    int32_t deletedColumn = ColumnIndex(u"mark_deleted");
    if (deletedColumn < 0)
        deletedColumn = ColumnIndex(u"deleted");
    if (deletedColumn >= 0 && row->m_Columns[static_cast<size_t>(deletedColumn)].m_Kind == kValueOne)
        row->m_Deleted = true;
    const PhoneRowRecord* kept = row.get();
    if (row->m_Deleted)
        m_Rows.AddFront(std::move(row));
    else
        m_Rows.AddBack(std::move(row));

    if (m_Host && m_Host->GetDatabaseKind() == kDatabaseContacts) {
        const int32_t mimetype = ColumnIndex(u"mimetype_id");
        if (mimetype >= 0 &&
            Low32(kept->m_Columns[static_cast<size_t>(mimetype)].m_Value) != m_Host->GetPhoneMimetypeId())
            return 1; // kept for the contact assembly, not counted
    }
    ++m_RowsCounted;
    PostPhoneProgress(m_Owner, 0, static_cast<int32_t>(std::min<uint32_t>(m_PageCount, INT32_MAX)),
                      FormatLangOrEmpty(u"MobileScanTitle", m_RowsCounted), m_RowsCounted, 1);
    return 1;
}

// Notes a freed cell for the second pass of RecoverFreeSpace. The file offset identifies it, so a
// page that is scanned again does not list the same cell twice.
void CSqliteRecordScanner::AddCandidate(int32_t size, uint64_t fileOffset, int32_t skip, int32_t columnCount) {
    if (!m_CandidateOffsets.insert(fileOffset).second)
        return;
    FreeCellCandidate candidate;
    candidate.m_Size = size;
    candidate.m_FileOffset = fileOffset;
    candidate.m_Skip = skip;
    candidate.m_ColumnCount = columnCount;
    m_Candidates.push_back(candidate);
}

// First filter on a guessed column: can a value of this length belong to the declared type?
// Columns without a schema record pass, and type names are compared without regard to case. It
// works together with CheckColumnKind, as neither is enough alone.
bool CSqliteRecordScanner::CheckColumnSize(int32_t column, uint64_t length) const {
    const CString* type = DeclaredType(column);
    const CString* name = ColumnName(column);
    if (!type || !name)
        return true;
    const int32_t kind = m_Host ? m_Host->GetDatabaseKind() : 0;
    if (SameTextNoCase(*type, u"INTEGER")) {
        // These are the lengths an integer can have in a record, with 0 standing for NULL and the
        // constants 0 and 1. Lengths 5 and 7 do not exist.
        if (length != 0 && length != 1 && length != 2 && length != 3 && length != 4 && length != 6 && length != 8)
            return false;
        if (kind == kDatabaseSms || kind == kDatabaseCalls) {
            // A date in milliseconds such as 1,700,000,000,000 does not fit in 4 bytes but fits in
            // 6, so that is the one length accepted.
            if (*name == u"date" && length != 6)
                return false;
            if (*name == u"type" && length > 1)
                return false;
        } else if (kind == kDatabaseContacts) {
            if ((*name == u"mimetype_id" || *name == u"raw_contact_id") && length > 1)
                return false;
        }
        return true;
    }
    if (SameTextNoCase(*type, u"REAL"))
        return length == 0 || length == 8;
    if (SameTextNoCase(*type, u"TEXT") && length == 0) {
        // A row without its address or number would be of no use in the lists, so an empty text in
        // these columns rules the guess out.
        if ((kind == kDatabaseSms && *name == u"address") || (kind == kDatabaseCalls && *name == u"number") ||
            (kind == kDatabaseContacts && *name == u"data1"))
            return false;
    }
    return true;
}

// Second filter, on the stored kind. Serial type 24 is a blob of (24 - 12) / 2 = 6 bytes: it has
// the right length for a date and passes CheckColumnSize, but is refused here because only a
// 6-byte integer will do.
bool CSqliteRecordScanner::CheckColumnKind(int32_t column, int32_t kind) const {
    const CString* name = ColumnName(column);
    if (!name)
        return true;
    switch (m_Host ? m_Host->GetDatabaseKind() : 0) {
    case kDatabaseSms:
        if (*name == u"date")
            return kind == kValueInt48;
        if (*name == u"address" || *name == u"body")
            return kind == kValueText;
        if (*name == u"type")
            return kind == kValueOne || kind == kValueInt8;
        return true;
    case kDatabaseCalls:
        if (*name == u"number")
            return kind == kValueText;
        if (*name == u"date")
            return kind == kValueInt48;
        if (*name == u"name")
            return kind == kValueText || kind == kValueNull;
        if (*name == u"type")
            return kind == kValueOne || kind == kValueInt8;
        return true;
    case kDatabaseContacts:
        if (*name == u"data1")
            return kind == kValueText;
        return true;
    default:
        return true;
    }
}

int CSqliteRecordScanner::TryFreeCell(uint32_t page, uint32_t offset, int skip, uint32_t* consumed) {
    const int32_t n = ColumnCountOfReader();
    if (n <= 0)
        return kFreeCellPageEnd;
    if (skip > kMaxSkip)
        return kFreeCellNextByte;
    if (static_cast<uint64_t>(offset) + static_cast<uint64_t>(n) + 3 > m_UsableSize)
        return kFreeCellPageEnd;
    const CByteSpan data = LoadPage(page);
    uint16_t size = 0;
    if (data.Empty())
        return kFreeCellStop;
    if (!data.U16BE(offset + 2, &size))
        return kFreeCellPageEnd;
    if (size == 0)
        return kFreeCellNextByte;
    if (offset + size > m_UsableSize || size < static_cast<uint32_t>(n) + 3)
        return kFreeCellNextByte;
    uint64_t used = 4 + static_cast<uint64_t>(skip);
    if (offset + used > m_UsableSize)
        return kFreeCellNextSkip;
    size_t pos = offset + static_cast<size_t>(used);
    for (int32_t c = 1; c < n; ++c) {
        uint64_t serialType = 0;
        const int bytes = ReadSqliteVarint(data, pos, &serialType);
        if (bytes < 1 || bytes > 9)
            return kFreeCellNextSkip;
        if (serialType == 10 || serialType == 11)
            return kFreeCellNextSkip;
        int32_t kind = 0;
        uint64_t length = 0;
        DecodeSerialType(serialType, &kind, &length);
        if (length > size)
            return kFreeCellNextSkip; // cannot fit the freed cell; also keeps the sum small
        pos += static_cast<size_t>(bytes);
        used += static_cast<uint64_t>(bytes) + length;
        if (!CheckColumnSize(c, length) || !CheckColumnKind(c, kind))
            return kFreeCellNextSkip;
    }
    if (size < used)
        return kFreeCellNextSkip;
    AddCandidate(static_cast<int32_t>(size), static_cast<uint64_t>(page - 1) * m_PageSize + offset, skip, n - 1);
    if (used == size) {
        *consumed = static_cast<uint32_t>(used);
        return kFreeCellTaken;
    }
    return kFreeCellNextByte;
}

// Runs TryFreeCell over one page. Every step raises either the offset or the skip, and the skip is
// bounded, so the loop comes to an end. A new offset must start again with skip 0.
void CSqliteRecordScanner::ScanPage(uint32_t page) {
    uint32_t offset = kLeafHeaderBytes;
    int skip = 0;
    while (!IsCancelled()) {
        uint32_t consumed = 0;
        const int step = TryFreeCell(page, offset, skip, &consumed);
        if (step == kFreeCellTaken) {
            offset += consumed;
            skip = 0;
        } else if (step == kFreeCellNextSkip) {
            ++skip;
        } else if (step == kFreeCellNextByte) {
            ++offset;
            skip = 0;
        } else {
            break;
        }
    }
}

int CSqliteRecordScanner::RecoverFreeSpace(uint32_t firstPage) {
    CSqliteSchemaReader* reader = m_Host ? m_Host->GetSchemaReader() : nullptr;
    const int32_t n = ColumnCountOfReader();
    if (!reader || n <= 0)
        return 0;
    const int32_t pageTotal = static_cast<int32_t>(std::min<uint32_t>(m_PageCount, INT32_MAX));
    for (uint32_t page = firstPage < 1 ? 1 : firstPage; page <= m_PageCount && !IsCancelled(); ++page) {
        ScanPage(page);
        PostPhoneProgress(m_Owner, static_cast<int32_t>(page), pageTotal,
                          FormatLangOrEmpty(u"MobileScanDeleteTitle", pageTotal, static_cast<int32_t>(page)),
                          m_RowsCounted, 1);
        if (page == UINT32_MAX)
            break;
    }

    const int32_t total = static_cast<int32_t>(m_Candidates.size());
    int32_t taken = 0, accepted = 0, rejected = 0;
    for (const FreeCellCandidate& candidate : m_Candidates) {
        if (IsCancelled())
            break;
        const uint32_t page = static_cast<uint32_t>(candidate.m_FileOffset / m_PageSize) + 1;
        const uint32_t offset = static_cast<uint32_t>(candidate.m_FileOffset % m_PageSize);
        const CByteSpan data = LoadPage(page);
        if (data.Empty())
            return 0;
        const uint32_t end = offset + static_cast<uint32_t>(candidate.m_Size);
        if (end > m_UsableSize)
            continue;
        const int32_t first = n - candidate.m_ColumnCount;
        m_ColumnKinds.assign(static_cast<size_t>(n), kValueLost);
        m_ColumnLengths.assign(static_cast<size_t>(n), 0);
        size_t pos = offset + 4 + static_cast<size_t>(candidate.m_Skip);
        bool valid = first >= 0 && pos <= end;
        for (int32_t c = first; valid && c < n; ++c) {
            uint64_t serialType = 0;
            const int bytes = ReadSqliteVarint(data.Sub(0, end), pos, &serialType);
            if (bytes < 1 || bytes > 9) {
                valid = false;
                break;
            }
            pos += static_cast<size_t>(bytes);
            DecodeSerialType(serialType, &m_ColumnKinds[static_cast<size_t>(c)], &m_ColumnLengths[static_cast<size_t>(c)]);
        }
        if (!valid)
            continue;
        ++taken;
        auto row = std::make_unique<PhoneRowRecord>(n);
        row->m_Deleted = true;
        uint64_t contentBytes = 0;
        for (int32_t c = first; c < n; ++c)
            contentBytes += m_ColumnLengths[static_cast<size_t>(c)] > 0xFFFF ? 0x10000 : m_ColumnLengths[static_cast<size_t>(c)];
        // The contents must lie inside the freed cell, as they did when the scan took it.
        if (contentBytes <= end - pos && DecodeContents(data.Sub(pos, end - pos), first, row.get()) &&
            ValidateRow(std::move(row)))
            ++accepted;
        else
            ++rejected;
        PostPhoneProgress(m_Owner, taken, total, FormatLangOrEmpty(u"MobileScanCheckTitle", total, accepted, rejected),
                          accepted, rejected);
    }
    return 1;
}

// Last check of a recovered row: its values must make sense for the kind of database, and the list
// must not hold the row yet. Takes ownership; an accepted row goes to the front of the list and a
// rejected one is freed on return.
bool CSqliteRecordScanner::ValidateRow(std::unique_ptr<PhoneRowRecord> row) {
    const int32_t kind = m_Host ? m_Host->GetDatabaseKind() : 0;
    auto valueOf = [&](int32_t column) -> const PhoneColumnValue* { return row->At(column); };
    if (kind == kDatabaseSms || kind == kDatabaseCalls) {
        const PhoneColumnValue* date = valueOf(ColumnIndex(u"date"));
        // The date is in milliseconds and Now in seconds: 1,700,000,000,000 / 1000 =
        // 1,700,000,000. A date in the future is taken as a wrong guess.
        if (date && date->m_Value / 1000 > Now())
            return false;
        if (kind == kDatabaseCalls) {
            const PhoneColumnValue* type = valueOf(ColumnIndex(u"type"));
            const int32_t t = type ? Low32(type->m_Value) : 0;
            if (t < 1 || t > 3)
                return false;
        }
    } else if (kind == kDatabaseContacts) {
        const PhoneColumnValue* mimetype = valueOf(ColumnIndex(u"mimetype_id"));
        const PhoneColumnValue* contact = valueOf(ColumnIndex(u"raw_contact_id"));
        // Both ids must be present and positive, as AssembleContacts joins the rows by them.
        if (!mimetype || !contact || Low32(mimetype->m_Value) <= 0 || Low32(contact->m_Value) <= 0)
            return false;
    }

    // A freed cell that still holds a row of the list is the same row, found twice.
    const char16_t* firstName = nullptr;
    const char16_t* secondName = nullptr;
    bool secondIsText = true;
    if (kind == kDatabaseSms) {
        firstName = u"date";
        secondName = u"address";
    } else if (kind == kDatabaseCalls) {
        firstName = u"date";
        secondName = u"number";
    } else if (kind == kDatabaseContacts) {
        firstName = u"raw_contact_id";
        secondName = u"mimetype_id";
        secondIsText = false;
    }
    if (firstName) {
        const int32_t a = ColumnIndex(firstName);
        const int32_t b = ColumnIndex(secondName);
        const CString* typeA = DeclaredType(a);
        const CString* typeB = DeclaredType(b);
        // The comparison reads m_Value for integers and m_Text for texts, so it has a meaning only
        // when the columns are declared with these types.
        const bool comparable = a >= 0 && b >= 0 && typeA && typeB && SameTextNoCase(*typeA, u"INTEGER") &&
                                SameTextNoCase(*typeB, secondIsText ? u"TEXT" : u"INTEGER");
        for (size_t i = 0; i < m_Rows.Count(); ++i) {
            const PhoneRowRecord* other = m_Rows.At(i);
            // Rows finished by an earlier contact assembly are not compared with new ones.
            if (other->m_Merged)
                continue;
            if (!comparable)
                return false;
            const PhoneColumnValue* mineA = row->At(a);
            const PhoneColumnValue* theirsA = other->At(a);
            const PhoneColumnValue* mineB = row->At(b);
            const PhoneColumnValue* theirsB = other->At(b);
            if (!mineA || !theirsA || !mineB || !theirsB || mineA->m_Value != theirsA->m_Value)
                continue;
            // The first column is compared before this, so two messages count as the same when
            // both date and address agree, whatever their bodies are.
            if (secondIsText ? mineB->m_Text == theirsB->m_Text : mineB->m_Value == theirsB->m_Value)
                return false;
        }
    }
    m_Rows.AddFront(std::move(row));
    return true;
}

// Turns the raw rows of the contacts table into one row per phone number, with the contact's name
// in data2. It filters out unusable rows, copies the names over, drops the rows that are not
// numbers, and then marks those of deleted contacts. Rows with m_Merged set come from an earlier
// call and are passed over throughout. Without a reader or one of the two ids the list is left as
// it is.
bool CSqliteRecordScanner::AssembleContacts(const CString& path, int32_t phoneId, int32_t nameId) {
    CSqliteSchemaReader* reader = m_Host ? m_Host->GetSchemaReader() : nullptr;
    if (!reader || phoneId == -1 || nameId == -1)
        return false;
    const int32_t mimetype = ColumnIndex(u"mimetype_id");
    const int32_t contact = ColumnIndex(u"raw_contact_id");
    const int32_t data1 = ColumnIndex(u"data1");
    const int32_t data2 = ColumnIndex(u"data2");
    // No contact can be put together without these four columns, so the list is emptied.
    if (mimetype < 0 || contact < 0 || data1 < 0 || data2 < 0) {
        m_Rows.Clear();
        return false;
    }
    const int32_t maximum = reader->GetMaxMimetypeId(path);
    auto col = [](PhoneRowRecord* row, int32_t index) { return row->At(index); };

    // This pass must come first: it proves that each unmerged row has the four columns, and the
    // passes below use the pointers from col without testing them.
    for (size_t i = 0; i < m_Rows.Count();) {
        PhoneRowRecord* row = m_Rows.At(i);
        if (row->m_Merged) {
            ++i;
            continue;
        }
        const PhoneColumnValue* m = col(row, mimetype);
        const PhoneColumnValue* r = col(row, contact);
        const PhoneColumnValue* d1 = col(row, data1);
        const PhoneColumnValue* d2 = col(row, data2);
        // A maximum below 1 means that no upper bound is known, and the mimetype is then not
        // tested against one. data2 may be NULL, because for number rows it is overwritten anyway.
        const bool keep = m && r && d1 && d2 && ((m->m_Kind >= kValueInt8 && m->m_Kind <= kValueInt64) || m->m_Kind == kValueOne) &&
                          (maximum < 1 || Low32(m->m_Value) <= maximum) && IsIntegerKind(r->m_Kind) && r->m_Value > 0 &&
                          d1->m_Kind == kValueText && (d2->m_Kind == kValueText || d2->m_Kind == kValueNull);
        if (keep)
            ++i;
        else
            i = m_Rows.RemoveAt(i);
    }
    for (size_t i = 0; i < m_Rows.Count(); ++i) {
        PhoneRowRecord* row = m_Rows.At(i);
        if (row->m_Merged || Low32(col(row, mimetype)->m_Value) != phoneId)
            continue;
        // data2 is reused for the contact's name, and AssignRoles later gives it the name role. It
        // is cleared first, so a number without a matching name row ends up with NULL and not with
        // its old content.
        PhoneColumnValue* name = col(row, data2);
        name->m_Kind = kValueNull;
        name->m_Text.Empty();
        name->m_Value = 0;
        // The first name row with the same raw_contact_id wins: a number of contact 7 takes data1
        // of the first name row of contact 7.
        for (size_t j = 0; j < m_Rows.Count(); ++j) {
            PhoneRowRecord* other = m_Rows.At(j);
            if (j == i || other->m_Merged || Low32(col(other, mimetype)->m_Value) != nameId ||
                col(other, contact)->m_Value != col(row, contact)->m_Value)
                continue;
            name->m_Kind = kValueText;
            name->m_Text = col(other, data1)->m_Text;
            break;
        }
    }
    // The name rows can go only now, after each number has looked for its name among them.
    for (size_t i = 0; i < m_Rows.Count();) {
        PhoneRowRecord* row = m_Rows.At(i);
        if (!row->m_Merged && Low32(col(row, mimetype)->m_Value) != phoneId)
            i = m_Rows.RemoveAt(i);
        else
            ++i;
    }
    int32_t pending = 0;
    for (size_t i = 0; i < m_Rows.Count(); ++i)
        if (!m_Rows.At(i)->m_Merged)
            ++pending;
    int32_t handled = 0, deleted = 0;
    for (size_t i = 0; i < m_Rows.Count(); ++i) {
        PhoneRowRecord* row = m_Rows.At(i);
        if (row->m_Merged)
            continue;
        // From here on the row counts as finished, so later assemblies and the duplicate search in
        // ValidateRow pass over it.
        row->m_Merged = true;
        if (IsCancelled())
            break;
        // A row already known as deleted needs no look-up. For the others the reader is asked
        // whether the raw contact is marked deleted, which the row itself does not show.
        if (row->m_Deleted) {
            ++deleted;
        } else if (reader->GetRawContactDeleted(path, col(row, contact)->m_Value) == 1) {
            row->m_Deleted = true;
            ++deleted;
        }
        ++handled;
        PostPhoneProgress(m_Owner, handled, pending,
                          FormatLangOrEmpty(u"MobileMakeContactTitle", pending, handled, deleted), deleted, 1);
    }
    return true;
}

// Gives the columns their meaning by name, which DedupeRows and the result lists then use in place
// of column positions. For contacts it has to follow AssembleContacts, since data2 holds the name
// only from then on.
bool CSqliteRecordScanner::AssignRoles() {
    struct tagRoleColumn {
        const char16_t* name;
        int32_t role;
    };
    static const tagRoleColumn kSms[] = {{u"type", kRoleSmsType}, {u"address", kRoleSmsAddress},
                                         {u"date", kRoleSmsDate}, {u"body", kRoleSmsBody}};
    static const tagRoleColumn kContacts[] = {{u"data1", kRoleContactNumber}, {u"data2", kRoleContactName}};
    static const tagRoleColumn kCalls[] = {{u"type", kRoleCallType}, {u"number", kRoleCallNumber},
                                           {u"name", kRoleCallName}, {u"date", kRoleCallDate},
                                           {u"duration", kRoleCallDuration}};
    const tagRoleColumn* table = nullptr;
    size_t count = 0;
    switch (m_Host ? m_Host->GetDatabaseKind() : 0) {
    case kDatabaseSms:
        table = kSms;
        count = std::size(kSms);
        break;
    case kDatabaseContacts:
        table = kContacts;
        count = std::size(kContacts);
        break;
    case kDatabaseCalls:
        table = kCalls;
        count = std::size(kCalls);
        break;
    default:
        return true;
    }
    // The names are all looked up before a row is touched, so a missing column returns false and
    // leaves the roles unchanged.
    std::vector<int32_t> indexes;
    for (size_t i = 0; i < count; ++i) {
        const int32_t index = ColumnIndex(table[i].name);
        if (index < 0)
            return false;
        indexes.push_back(index);
    }
    for (size_t r = 0; r < m_Rows.Count(); ++r) {
        PhoneRowRecord* row = m_Rows.At(r);
        // A row with fewer columns than the current table yields null for the missing index and is
        // left without that role.
        for (size_t i = 0; i < count; ++i)
            if (PhoneColumnValue* column = row->At(indexes[i]))
                column->m_Role = table[i].role;
    }
    return true;
}

// Drops incomplete rows and then repeated ones. AssignRoles must have run before: a row without
// roles counts as incomplete, so the list would end up empty. An unknown database kind leaves the
// list alone.
bool CSqliteRecordScanner::DedupeRows() {
    const int32_t kind = m_Host ? m_Host->GetDatabaseKind() : 0;
    struct tagNeed {
        int32_t role;
        int32_t what; // 0 text, 1 type (kinds 2 or 12), 2 date (kind 6)
    };
    static const tagNeed kSms[] = {{kRoleSmsType, 1}, {kRoleSmsAddress, 0}, {kRoleSmsDate, 2}, {kRoleSmsBody, 0}};
    static const tagNeed kContacts[] = {{kRoleContactNumber, 0}, {kRoleContactName, 0}};
    static const tagNeed kCalls[] = {{kRoleCallType, 1}, {kRoleCallNumber, 0}, {kRoleCallDate, 2}, {kRoleCallName, 0}};
    const tagNeed* needs = nullptr;
    size_t count = 0;
    if (kind == kDatabaseSms) {
        needs = kSms;
        count = std::size(kSms);
    } else if (kind == kDatabaseContacts) {
        needs = kContacts;
        count = std::size(kContacts);
    } else if (kind == kDatabaseCalls) {
        needs = kCalls;
        count = std::size(kCalls);
    } else {
        return true;
    }
    // Each listed role must be present with the right kind. A contact number for which no name was
    // found has a NULL name and is dropped by this test.
    auto complete = [&](const PhoneRowRecord* row) {
        for (size_t i = 0; i < count; ++i) {
            const PhoneColumnValue* v = row->WithRole(needs[i].role);
            if (!v)
                return false;
            if (needs[i].what == 0 && v->m_Kind != kValueText)
                return false;
            if (needs[i].what == 1 && v->m_Kind != kValueInt8 && v->m_Kind != kValueOne)
                return false;
            if (needs[i].what == 2 && v->m_Kind != kValueInt48)
                return false;
        }
        return true;
    };
    // Reads the columns without testing for null, so it may be called only with two rows that
    // complete has accepted.
    auto same = [&](const PhoneRowRecord* a, const PhoneRowRecord* b) {
        for (size_t i = 0; i < count; ++i) {
            const PhoneColumnValue* x = a->WithRole(needs[i].role);
            const PhoneColumnValue* y = b->WithRole(needs[i].role);
            if (needs[i].what == 0 && x->m_Text != y->m_Text)
                return false;
            if (needs[i].what == 1 && Low32(x->m_Value) != Low32(y->m_Value))
                return false;
            if (needs[i].what == 2 && x->m_Value != y->m_Value)
                return false;
        }
        return true;
    };
    for (size_t i = 0; i < m_Rows.Count();) {
        const PhoneRowRecord* c = m_Rows.At(i);
        if (!complete(c)) {
            i = m_Rows.RemoveAt(i);
            continue;
        }
        // Removing a later row does not disturb c, because the list moves only its owning pointers
        // and not the records. Of two equal rows the one nearer the front stays; as deleted rows
        // are added at the front, a deleted copy outlasts an equal live row.
        for (size_t j = i + 1; j < m_Rows.Count();) {
            const PhoneRowRecord* f = m_Rows.At(j);
            if (!complete(f) || same(c, f))
                j = m_Rows.RemoveAt(j);
            else
                ++j;
        }
        ++i;
    }
    return true;
}
