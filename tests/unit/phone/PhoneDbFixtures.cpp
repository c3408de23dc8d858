// Phone databases made with the SQLite library for the scanner's tests.
#include "PhoneDbFixtures.h"

#include "phone/PhoneDatabaseScan.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <chrono>
#include <sqlite3.h>

namespace {

// Wraps text as an SQL string literal and doubles each single quote inside it, since SQL ends the
// literal at a lone one: it's becomes 'it''s'. Fixture texts are pasted into statements rather
// than bound, so they have to pass through here.
std::string Quote(const std::string& text) {
    std::string out = "'";
    for (char c : text) {
        if (c == '\'')
            out += '\'';
        out += c;
    }
    return out + "'";
}

// The word NULL goes out without quotes, so an empty text becomes an SQL null and not an empty
// string.
std::string TextOrNull(const std::string& text) { return text.empty() ? "NULL" : Quote(text); }

std::string PathForSqlite(const CString& path) { return path.ToUtf8(); }

} // namespace

// Opens the file anew for each call and closes it before returning, so nothing stays cached
// between calls and the file can be read or copied as soon as this returns.
bool ExecSql(const CString& path, const std::string& sql, int pageSize) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(PathForSqlite(path).c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
        SQLITE_OK) {
        ADD_FAILURE() << "cannot create " << path.ToUtf8();
        // SQLite usually hands back a handle even when opening fails, and it has to be closed as
        // well; closing a null handle does nothing.
        sqlite3_close(db);
        return false;
    }
    const std::string all = "PRAGMA secure_delete=OFF; PRAGMA page_size=" + std::to_string(pageSize) + ";" + sql;
    char* error = nullptr;
    const int rc = sqlite3_exec(db, all.c_str(), nullptr, nullptr, &error);
    if (rc != SQLITE_OK)
        ADD_FAILURE() << "SQL failed: " << (error ? error : "?") << "\n" << sql;
    // SQLite allocated the message, so SQLite frees it, after the failure text has used it;
    // freeing null is harmless.
    sqlite3_free(error);
    sqlite3_close(db);
    return rc == SQLITE_OK;
}

std::string SmsSchema() {
    return "CREATE TABLE sms (_id INTEGER PRIMARY KEY, thread_id INTEGER, address TEXT, person INTEGER, "
           "date INTEGER, date_sent INTEGER DEFAULT 0, protocol INTEGER, read INTEGER DEFAULT 0, "
           "status INTEGER DEFAULT -1, type INTEGER, reply_path_present INTEGER, subject TEXT, body TEXT, "
           "service_center TEXT, locked INTEGER DEFAULT 0, error_code INTEGER DEFAULT 0, seen INTEGER DEFAULT 0, "
           "mark_deleted INTEGER DEFAULT 0);"
           "CREATE TABLE threads (_id INTEGER PRIMARY KEY AUTOINCREMENT, date INTEGER DEFAULT 0, "
           "message_count INTEGER DEFAULT 0, recipient_ids TEXT, snippet TEXT);";
}

// Works in two connections: the first writes every message in one transaction, the second deletes.
// The deleted rows have thus really been on their pages before they are freed, and the file can be
// copied between the two.
bool MakeSmsDatabase(const CString& path, const std::vector<tagFixtureSms>& messages, int pageSize,
                     int64_t firstRowid, const CString* beforeDeletion) {
    std::string sql = SmsSchema() + "BEGIN;";
    int64_t rowid = firstRowid;
    for (const tagFixtureSms& m : messages) {
        // The rowid is written out instead of left to SQLite, so that the deletion loop below can
        // find a message again by its position. With firstRowid 100 the third message gets 102.
        sql += "INSERT INTO sms (_id, thread_id, address, date, protocol, read, type, reply_path_present, body, "
               "service_center, seen, mark_deleted) VALUES (" +
               std::to_string(rowid++) + ", 1, " + Quote(m.address) + ", " + std::to_string(m.date) + ", 0, 1, " +
               std::to_string(m.type) + ", 0, " + Quote(m.body) + ", NULL, 1, " + (m.markedDeleted ? "1" : "0") +
               ");";
    }
    sql += "INSERT INTO threads (recipient_ids, snippet) VALUES ('1', 'hello');COMMIT;";
    if (!ExecSql(path, sql, pageSize))
        return false;
    // The first connection is closed by now, so the bytes on disk are the whole database with
    // every row still live.
    if (beforeDeletion && !WriteBytes(*beforeDeletion, ReadBytes(path)))
        return false;
    sql.clear();
    rowid = firstRowid;
    for (const tagFixtureSms& m : messages) {
        if (m.deleted)
            sql += "DELETE FROM sms WHERE _id=" + std::to_string(rowid) + ";";
        // Counts the kept messages too; otherwise the number would drift from the rowids given
        // while inserting, and the wrong row would be deleted.
        ++rowid;
    }
    return ExecSql(path, sql, pageSize);
}

// Goes through the pages by number from the table's root to the end of the file instead of
// following the tree, and takes the last row of each leaf. The set is empty when the columns
// cannot be read or the file does not open.
std::set<std::string> CellsAtContentStart(const CString& path, int32_t kind, const char16_t* keyColumn) {
    std::set<std::string> keys;
    CTestScanHost host(kind);
    CSqliteRecordScanner scanner(&host);
    if (!host.m_Reader.ReadColumns(kind, path) || scanner.Open(path) != 1)
        return keys;
    const int32_t root = host.m_Reader.GetRootPage(kind, path);
    for (uint32_t page = static_cast<uint32_t>(root); page <= scanner.GetPageCount(); ++page) {
        // 13 (0x0D) is the page type byte of a table leaf in the SQLite file format; interior and
        // index pages have other values.
        if (scanner.GetPageType(page) != 13)
            continue;
        // The scanner is reset and opened again before every leaf, so that the row taken as the
        // last one belongs to this page and not to one read earlier.
        scanner.Reset(false);
        scanner.Open(path);
        scanner.ReadLeaf(page);
        // Cells are placed from the page's end in insertion order: the last is lowest.
        if (const PhoneRowRecord* last = scanner.GetRowAt(scanner.GetRows().Count() - 1))
            keys.insert(TextOf(host, *last, keyColumn).ToUtf8());
    }
    return keys;
}

// Puts schema, rows and deletions into a single script. The deletions follow the COMMIT, so they
// free rows that an earlier transaction has already stored.
bool MakeContactsDatabase(const CString& path, const std::vector<tagFixtureContact>& contacts,
                          const std::vector<tagFixtureCall>& calls) {
    std::string sql =
        "CREATE TABLE mimetypes (_id INTEGER PRIMARY KEY AUTOINCREMENT, mimetype TEXT NOT NULL);"
        "CREATE TABLE raw_contacts (_id INTEGER PRIMARY KEY AUTOINCREMENT, deleted INTEGER NOT NULL DEFAULT 0, "
        "display_name TEXT);"
        "CREATE TABLE data (_id INTEGER PRIMARY KEY AUTOINCREMENT, package_id INTEGER, mimetype_id INTEGER NOT NULL, "
        "raw_contact_id INTEGER NOT NULL, is_read_only INTEGER NOT NULL DEFAULT 0, is_primary INTEGER NOT NULL "
        "DEFAULT 0, data_version INTEGER NOT NULL DEFAULT 0, data1 TEXT, data2 TEXT, data3 TEXT, data4 TEXT);"
        "CREATE TABLE calls (_id INTEGER PRIMARY KEY AUTOINCREMENT, number TEXT, date INTEGER, duration INTEGER, "
        "type INTEGER, new INTEGER, name TEXT, numbertype INTEGER, numberlabel TEXT, countryiso TEXT, "
        "is_read INTEGER, geocoded_location TEXT, formatted_number TEXT);"
        "BEGIN;"
        "INSERT INTO mimetypes (mimetype) VALUES ('vnd.android.cursor.item/email_v2');"
        "INSERT INTO mimetypes (mimetype) VALUES ('vnd.android.cursor.item/im');"
        "INSERT INTO mimetypes (mimetype) VALUES ('vnd.android.cursor.item/nickname');"
        "INSERT INTO mimetypes (mimetype) VALUES ('vnd.android.cursor.item/organization');"
        "INSERT INTO mimetypes (mimetype) VALUES ('vnd.android.cursor.item/phone_v2');"   // 5
        "INSERT INTO mimetypes (mimetype) VALUES ('vnd.android.cursor.item/sip_address');"
        "INSERT INTO mimetypes (mimetype) VALUES ('vnd.android.cursor.item/name');";      // 7
    // Raw contact ids are given explicitly from 1, in the order of the vector; the data rows and
    // the deletions below refer to the same numbers.
    int raw = 1;
    for (const tagFixtureContact& c : contacts) {
        const std::string id = std::to_string(raw++);
        sql += "INSERT INTO raw_contacts (_id, deleted, display_name) VALUES (" + id + ", " +
               (c.rawDeleted ? "1" : "0") + ", " + Quote(c.name) + ");";
        // The mimetype ids 7, 5 and 1 used for the three data rows are the positions of the name,
        // phone and email INSERTs above. Reordering those INSERTs means changing these numbers
        // too.
        sql += "INSERT INTO data (mimetype_id, raw_contact_id, data1, data2, data3) VALUES (7, " + id + ", " +
               Quote(c.name) + ", " + Quote(c.name) + ", NULL);";
        sql += "INSERT INTO data (mimetype_id, raw_contact_id, data1, data2) VALUES (5, " + id + ", " +
               Quote(c.number) + ", '2');";
        sql += "INSERT INTO data (mimetype_id, raw_contact_id, data1, data2) VALUES (1, " + id + ", " +
               Quote("c" + id + "@example.com") + ", '1');";
    }
    for (const tagFixtureCall& call : calls)
        sql += "INSERT INTO calls (number, date, duration, type, new, name, numbertype, countryiso, is_read) VALUES (" +
               Quote(call.number) + ", " + std::to_string(call.date) + ", " + std::to_string(call.duration) + ", " +
               std::to_string(call.type) + ", 0, " + TextOrNull(call.name) + ", 2, 'CN', 1);";
    sql += "COMMIT;";
    raw = 1;
    // Removes all three data rows of a contact at once, while its raw_contacts row stays.
    // rawDeleted is the other case: it only sets a flag and removes nothing.
    for (const tagFixtureContact& c : contacts) {
        if (c.rowsDeleted)
            sql += "DELETE FROM data WHERE raw_contact_id=" + std::to_string(raw) + ";";
        ++raw;
    }
    // The calls were inserted without an id, and AUTOINCREMENT numbers them from 1 in a new table,
    // so the position in the vector gives the rowid.
    int64_t rowid = 1;
    for (const tagFixtureCall& call : calls) {
        if (call.deleted)
            sql += "DELETE FROM calls WHERE _id=" + std::to_string(rowid) + ";";
        ++rowid;
    }
    return ExecSql(path, sql);
}

// For the codes listed here lParam is a pointer to text, which is copied at once because the note
// outlives the call. For other codes it is kept as a plain number.
void CRecordingPhoneOwner::SendPhoneNotify(int32_t code, intptr_t lParam) {
    tagNote note;
    note.code = code;
    note.value = lParam;
    if ((code == kPhoneConnectFailed || code == kPhoneImageDone || code == kPhoneImageReady ||
         code == kPhoneScanningFile || code == kPhoneExportFailed) &&
        lParam != 0)
        note.text = CString(reinterpret_cast<const char16_t*>(lParam));
    {
        // The lock ends with this block, before the hook runs. A hook that calls Notes() or
        // Codes() would otherwise wait forever on a mutex its own thread holds.
        std::lock_guard<std::mutex> hold(m_Lock);
        m_Notes.push_back(note);
    }
    if (m_OnSend)
        m_OnSend(code, lParam);
}

void CRecordingPhoneOwner::PostPhoneProgress(std::unique_ptr<PhoneProgressRecord> record) {
    std::lock_guard<std::mutex> hold(m_Lock);
    m_Progress.push_back(*record);
    // A bare note also goes into the common list, so that Notes() shows where progress fell among
    // the other codes; the figures themselves are in Progress().
    tagNote note;
    note.code = kPhoneProgress;
    m_Notes.push_back(note);
    m_Posted.notify_all();
}

bool CRecordingPhoneOwner::WaitProgress(int timeoutMs) {
    std::unique_lock<std::mutex> hold(m_Lock);
    // The condition is tested before waiting, so a record posted earlier makes this return at
    // once, and a spurious wake-up does not end the wait.
    return m_Posted.wait_for(hold, std::chrono::milliseconds(timeoutMs), [&] { return !m_Progress.empty(); });
}

int CRecordingPhoneOwner::ShowPhoneMessage(const CString& key, uint32_t) {
    std::lock_guard<std::mutex> hold(m_Lock);
    m_Messages.push_back(key);
    return m_Answer;
}

// Hands out the prepared folders one per call. When none is left it returns false and leaves
// *folder alone, as a dialog closed by the user.
bool CRecordingPhoneOwner::BrowseForFolder(const CString& title, CString* folder) {
    std::lock_guard<std::mutex> hold(m_Lock);
    m_Titles.push_back(title);
    if (m_Folders.empty())
        return false;
    *folder = m_Folders.front();
    m_Folders.erase(m_Folders.begin());
    return true;
}

bool CRecordingPhoneOwner::ChooseExportFile(CString* path) {
    if (m_ExportPath.IsEmpty())
        return false;
    *path = m_ExportPath;
    return true;
}

// Returns a copy made under the lock, so a test can go through it while the engine's thread is
// still adding notes.
std::vector<CRecordingPhoneOwner::tagNote> CRecordingPhoneOwner::Notes() {
    std::lock_guard<std::mutex> hold(m_Lock);
    return m_Notes;
}

std::vector<PhoneProgressRecord> CRecordingPhoneOwner::Progress() {
    std::lock_guard<std::mutex> hold(m_Lock);
    return m_Progress;
}

std::vector<CString> CRecordingPhoneOwner::Messages() {
    std::lock_guard<std::mutex> hold(m_Lock);
    return m_Messages;
}

// Leaves out progress notes, so tests can compare exact sequences or look at the last code without
// knowing how many progress records were posted.
std::vector<int32_t> CRecordingPhoneOwner::Codes() {
    std::lock_guard<std::mutex> hold(m_Lock);
    std::vector<int32_t> codes;
    for (const tagNote& n : m_Notes)
        if (n.code != kPhoneProgress)
            codes.push_back(n.code);
    return codes;
}

// The phone mimetype id is received in the host, where GetPhoneMimetypeId() reads it; the name id
// is dropped. The scan's result 0 means success.
bool ScanLikeTask(CSqliteRecordScanner* scanner, CTestScanHost* host, const CString& path, bool keepRows) {
    int32_t nameId = -1;
    return ScanPhoneDatabaseFile(&host->m_Reader, scanner, host->m_Kind, path, &host->m_PhoneId, &nameId,
                                 keepRows) == 0;
}

// The host's reader must have read the table's columns first, because the name is turned into a
// position through it. A missing column gives a marker text that cannot be mistaken for an empty
// value.
CString TextOf(const CTestScanHost& host, const PhoneRowRecord& row, const char16_t* column) {
    const PhoneColumnValue* v = row.At(host.m_Reader.IndexOfColumn(CString(column)));
    return v ? v->m_Text : CString(u"<no column>");
}

// INT64_MIN plays the part of the marker text in TextOf: it sets a missing column apart from a
// stored 0.
int64_t ValueOf(const CTestScanHost& host, const PhoneRowRecord& row, const char16_t* column) {
    const PhoneColumnValue* v = row.At(host.m_Reader.IndexOfColumn(CString(column)));
    return v ? v->m_Value : INT64_MIN;
}
