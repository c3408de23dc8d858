// CSqliteSchemaReader: what the raw record scanner cannot know by itself, asked of the SQLite
// library: a table's root page, its columns, and the contact database's mimetype ids.
#pragma once

#include "platform/String.h"

#include <cstdint>
#include <vector>

/// The database kinds of the phone engine.
enum EPhoneDatabaseKind : int32_t {
    kDatabaseSms = 1,      ///< text messages, table "sms"
    kDatabaseContacts = 2, ///< contacts, table "data"
    kDatabaseCalls = 3,    ///< call log, table "calls"
};

/// The table a kind reads, or null for any other kind.
const char16_t* TableOfDatabaseKind(int32_t kind);

/// One column of the scanned table.
struct PhoneColumnRecord {
    CString m_Name; ///< at most 127 characters
    CString m_Type; ///< the declared type, at most 127 characters
};

/// Asks the SQLite library about a local copy of a phone database. Every question opens the file
/// read-only and as immutable (so a journal or a write-ahead log beside a copy is neither rolled
/// back nor read, and the file is never changed), with the schema untrusted, binds every value as a
/// parameter, and closes the file again. Nothing is shown; failures are return values.
class CSqliteSchemaReader {
public:
    /// The root page of the kind's table: -1 when the file cannot be opened or asked, 0 when there
    /// is no such table (also at once for an unknown kind).
    int32_t GetRootPage(int32_t kind, const CString& path);
    /// Replaces the column list by the table's columns; true when at least one was named.
    bool ReadColumns(int32_t kind, const CString& path);
    /// The id of a mimetype: true when the question ran; *id is written only when a row was found.
    bool GetMimetypeId(const CString& path, const CString& mimetype, int32_t* id);
    /// 1 when the raw contact's "deleted" is 1, 0 for another integer, -1 without a row or on failure.
    int32_t GetRawContactDeleted(const CString& path, int64_t rawContactId);
    /// The largest mimetype id; 0 when there is none or the question failed.
    int32_t GetMaxMimetypeId(const CString& path);

    /// Index of the first column whose name equals name exactly, or -1.
    int32_t IndexOfColumn(const CString& name) const;
    /// The column at index, or null.
    const PhoneColumnRecord* GetColumnAt(int32_t index) const;
    int32_t GetColumnCount() const { return m_ColumnCount; }
    void ClearColumns();

private:
    std::vector<PhoneColumnRecord> m_Columns;
    int32_t m_ColumnCount = 0;
};
