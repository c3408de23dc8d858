// The schema questions, asked of the SQLite library on a read-only, immutable open.
#include "phone/SqliteSchemaReader.h"

#include "phone/SqliteRecord.h"
#include "platform/RawFile.h"
#include "platform/System.h"

#include <sqlite3.h>

#include <cstring>
#include <string>

namespace {

// Answers single questions about a phone database copy, each through its own CDatabase and
// CStatement that live only as long as the call. The statement is declared after the database and
// so is destroyed first, as sqlite3_close needs: it refuses to close while a statement is still
// open. A failed open or prepare leaves a null handle, which each question turns into its own
// failure value. The column list is the only state kept between calls, so ReadColumns must run
// before IndexOfColumn and GetColumnAt can find anything.
constexpr int kMaxNameChars = 127;

/// The file URI of a path: every byte but the unreserved ones and "/" escaped, so that no character
/// of the name can add a query parameter or an authority; "immutable" makes SQLite read the file as
/// it stands, without locks, journals or a write-ahead log.
std::string MakeImmutableUri(const CString& path) {
    CString native = path;
    // Only where "/" separates folders are backslashes turned; on Windows they stay and are
    // escaped as %5C, which SQLite decodes again.
    if (PathSeparator() == u'/')
        native.Replace(u'\\', u'/');
    const std::string utf8 = native.ToUtf8();
    static const char kHex[] = "0123456789ABCDEF";
    std::string uri = "file:";
    // The unsigned type keeps c >> 4 within 0 to 15 for bytes from 0x80 up; a signed char could
    // index before kHex.
    for (unsigned char c : utf8) {
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                           c == '.' || c == '_' || c == '~' || c == '/';
        if (plain) {
            uri += static_cast<char>(c);
        } else {
            // A space (0x20) becomes "%20", and "ä", the bytes C3 A4 in UTF-8, becomes "%C3%A4".
            uri += '%';
            uri += kHex[c >> 4];
            uri += kHex[c & 15];
        }
    }
    uri += "?immutable=1";
    return uri;
}

/// Whether the file is shorter than the page count its header declares: a copy cut short.
bool IsCutShort(const CString& path) {
    CRawFile file;
    uint8_t header[kSqliteHeaderBytes];
    uint32_t done = 0;
    uint64_t size = 0;
    if (file.Open(path) != 0 || file.ReadAt(0, header, sizeof(header), &done) != 0 || file.GetSize(&size) != 0)
        return false;
    tagSqliteHeader parsed;
    return ReadSqliteHeader(CByteSpan(header, done), &parsed) && parsed.declaredPages > size / parsed.pageSize;
}

/// One open database, closed with the object.
class CDatabase {
public:
    explicit CDatabase(const CString& path) {
        if (path.IsEmpty())
            return;
        const std::string uri = MakeImmutableUri(path);
        sqlite3* db = nullptr;
        const int rc = sqlite3_open_v2(uri.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
        if (rc != SQLITE_OK) {
            sqlite3_close(db);
            return;
        }
        // A copy from a phone is untrusted: no schema-defined function or view may run code, and
        // the defensive mode refuses anything that could change the file.
        sqlite3_db_config(db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
        if (IsCutShort(path)) {
            // A copy cut short: the library refuses a file shorter than its header says, unless the
            // schema may be read as it stands, when it takes the pages that are there. The
            // connection is read-only and the file immutable, so nothing can be written either way.
            sqlite3_db_config(db, SQLITE_DBCONFIG_WRITABLE_SCHEMA, 1, nullptr);
        } else {
            sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
        }
        m_Db = db;
    }
    ~CDatabase() { sqlite3_close(m_Db); }
    CDatabase(const CDatabase&) = delete;
    CDatabase& operator=(const CDatabase&) = delete;
    sqlite3* Get() const { return m_Db; }

private:
    sqlite3* m_Db = nullptr;
};

/// One prepared statement, finalized with the object.
class CStatement {
public:
    // A null database or SQL that doesn't compile, for instance because its table is missing,
    // leaves m_Stmt null, so callers must ask IsReady() before binding or stepping.
    CStatement(const CDatabase& db, const char* sql) {
        if (db.Get() && sqlite3_prepare_v2(db.Get(), sql, -1, &m_Stmt, nullptr) != SQLITE_OK) {
            sqlite3_finalize(m_Stmt);
            m_Stmt = nullptr;
        }
    }
    ~CStatement() { sqlite3_finalize(m_Stmt); }
    CStatement(const CStatement&) = delete;
    CStatement& operator=(const CStatement&) = delete;
    bool IsReady() const { return m_Stmt != nullptr; }
    sqlite3_stmt* Get() const { return m_Stmt; }
    // Parameter indexes start at 1. SQLITE_TRANSIENT makes SQLite copy the bytes, which is needed
    // because callers pass a temporary string that is gone before the first Next().
    bool BindText(int index, const std::string& text) {
        return sqlite3_bind_text(m_Stmt, index, text.c_str(), static_cast<int>(text.size()), SQLITE_TRANSIENT) ==
               SQLITE_OK;
    }
    bool BindInt64(int index, int64_t value) { return sqlite3_bind_int64(m_Stmt, index, value) == SQLITE_OK; }
    /// Steps to the next row; false at the end or on an error.
    bool Next() { return sqlite3_step(m_Stmt) == SQLITE_ROW; }

private:
    sqlite3_stmt* m_Stmt = nullptr;
};

CString ColumnText(sqlite3_stmt* stmt, int column) {
    // The text is fetched before its length: this call may convert the value to UTF-8, and
    // sqlite3_column_bytes then counts the converted bytes. An SQL NULL gives a null pointer and
    // so an empty string.
    const unsigned char* text = sqlite3_column_text(stmt, column);
    const int bytes = sqlite3_column_bytes(stmt, column);
    if (!text || bytes <= 0)
        return CString();
    CString value = CString::FromUtf8(std::string(reinterpret_cast<const char*>(text), static_cast<size_t>(bytes)));
    return value.GetLength() > kMaxNameChars ? value.Left(kMaxNameChars) : value;
}

// Compares without regard to ASCII case; a null column name, possible when memory runs out,
// matches nothing.
bool NameIs(sqlite3_stmt* stmt, int column, const char* name) {
    const char* actual = sqlite3_column_name(stmt, column);
    return actual && sqlite3_stricmp(actual, name) == 0;
}

// Saturates instead of wrapping: 5000000000 becomes 2147483647, where a plain cast would give
// 705032704.
int32_t ClampToInt32(int64_t value) {
    if (value > INT32_MAX)
        return INT32_MAX;
    if (value < INT32_MIN)
        return INT32_MIN;
    return static_cast<int32_t>(value);
}

} // namespace

const char16_t* TableOfDatabaseKind(int32_t kind) {
    switch (kind) {
    case kDatabaseSms:
        return u"sms";
    case kDatabaseContacts:
        return u"data";
    case kDatabaseCalls:
        return u"calls";
    default:
        return nullptr;
    }
}

int32_t CSqliteSchemaReader::GetRootPage(int32_t kind, const CString& path) {
    const char16_t* table = TableOfDatabaseKind(kind);
    if (!table)
        return 0;
    CDatabase db(path);
    if (!db.Get())
        return -1;
    CStatement stmt(db, "SELECT rootpage FROM sqlite_master WHERE type='table' AND name=?1");
    if (!stmt.IsReady() || !stmt.BindText(1, CString(table).ToUtf8()))
        return -1;
    // Stays 0 when no row matches, which tells a missing table apart from the -1 of a file that
    // could not be asked.
    int32_t root = 0;
    while (stmt.Next()) {
        const int columns = sqlite3_column_count(stmt.Get());
        for (int c = 0; c < columns; ++c)
            if (NameIs(stmt.Get(), c, "rootpage") && sqlite3_column_type(stmt.Get(), c) == SQLITE_INTEGER)
                root = ClampToInt32(sqlite3_column_int64(stmt.Get(), c));
    }
    return root;
}

bool CSqliteSchemaReader::ReadColumns(int32_t kind, const CString& path) {
    // Clearing comes before any check, so a failed call leaves an empty list and not the columns
    // of an earlier file.
    ClearColumns();
    const char16_t* table = TableOfDatabaseKind(kind);
    if (!table)
        return false;
    CDatabase db(path);
    if (!db.Get())
        return false;
    CStatement stmt(db, "SELECT name, type FROM pragma_table_info(?1)");
    if (!stmt.IsReady() || !stmt.BindText(1, CString(table).ToUtf8()))
        return false;
    while (stmt.Next()) {
        PhoneColumnRecord record;
        bool named = false;
        const int columns = sqlite3_column_count(stmt.Get());
        for (int c = 0; c < columns; ++c) {
            if (NameIs(stmt.Get(), c, "name")) {
                record.m_Name = ColumnText(stmt.Get(), c);
                named = true;
            } else if (NameIs(stmt.Get(), c, "type")) {
                record.m_Type = ColumnText(stmt.Get(), c);
            }
        }
        m_Columns.push_back(record);
        if (named)
            ++m_ColumnCount;
    }
    return m_ColumnCount > 0;
}

// True with no matching row leaves *id as it was, so a caller that must notice this presets *id to
// a value no row can have. With several matches the last one stepped wins.
bool CSqliteSchemaReader::GetMimetypeId(const CString& path, const CString& mimetype, int32_t* id) {
    CDatabase db(path);
    if (!db.Get())
        return false;
    CStatement stmt(db, "SELECT _id FROM mimetypes WHERE mimetype=?1");
    if (!stmt.IsReady() || !stmt.BindText(1, mimetype.ToUtf8()))
        return false;
    while (stmt.Next()) {
        const int columns = sqlite3_column_count(stmt.Get());
        for (int c = 0; c < columns; ++c)
            if (sqlite3_column_type(stmt.Get(), c) == SQLITE_INTEGER)
                *id = ClampToInt32(sqlite3_column_int64(stmt.Get(), c));
    }
    return true;
}

int32_t CSqliteSchemaReader::GetRawContactDeleted(const CString& path, int64_t rawContactId) {
    CDatabase db(path);
    if (!db.Get())
        return -1;
    CStatement stmt(db, "SELECT deleted FROM raw_contacts WHERE _id=?1");
    if (!stmt.IsReady() || !stmt.BindInt64(1, rawContactId))
        return -1;
    // Covers both a missing row and a "deleted" that is not stored as an integer, such as NULL.
    int32_t result = -1;
    while (stmt.Next()) {
        const int columns = sqlite3_column_count(stmt.Get());
        for (int c = 0; c < columns; ++c)
            if (sqlite3_column_type(stmt.Get(), c) == SQLITE_INTEGER)
                result = sqlite3_column_int64(stmt.Get(), c) == 1 ? 1 : 0;
    }
    return result;
}

int32_t CSqliteSchemaReader::GetMaxMimetypeId(const CString& path) {
    CDatabase db(path);
    if (!db.Get())
        return 0;
    // Over an empty table max() still returns one row, holding NULL; the integer check below skips
    // it and the result stays 0.
    CStatement stmt(db, "SELECT max(_id) FROM mimetypes");
    if (!stmt.IsReady())
        return 0;
    int32_t result = 0;
    while (stmt.Next()) {
        const int columns = sqlite3_column_count(stmt.Get());
        for (int c = 0; c < columns; ++c)
            if (sqlite3_column_type(stmt.Get(), c) == SQLITE_INTEGER)
                result = ClampToInt32(sqlite3_column_int64(stmt.Get(), c));
    }
    return result;
}

int32_t CSqliteSchemaReader::IndexOfColumn(const CString& name) const {
    for (size_t i = 0; i < m_Columns.size(); ++i)
        if (m_Columns[i].m_Name == name)
            return static_cast<int32_t>(i);
    return -1;
}

// The pointer leads into m_Columns, so it is valid only until the next ReadColumns or
// ClearColumns. A negative index is rejected before the cast to size_t could turn it into a huge
// one.
const PhoneColumnRecord* CSqliteSchemaReader::GetColumnAt(int32_t index) const {
    return index >= 0 && static_cast<size_t>(index) < m_Columns.size() ? &m_Columns[static_cast<size_t>(index)]
                                                                       : nullptr;
}

void CSqliteSchemaReader::ClearColumns() {
    m_Columns.clear();
    m_ColumnCount = 0;
}
