// Fuzzes the phone database scanner: the header, the b-tree walk, the live cells, the free-space
// recovery and the contact assembly over a database file of hostile bytes. The first input byte
// picks the kind (messages, contacts, calls); the table's columns come from a real database of that
// kind made once at start-up, as the schema reader would list them.
#include "phone/SqliteRecordScanner.h"
#include "phone/SqliteSchemaReader.h"
#include "platform/OutputFile.h"

#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

// Start-up fills one host per database kind with the columns of an empty database, and these hosts
// live as long as the process. A run writes the bytes after the first to a shared input file and
// opens a fresh scanner on it against the chosen host. It then visits two pages, recovers free
// space, assigns roles and drops duplicates, and checks that the rows still fit the host's
// columns.
struct tagFuzzHost : IPhoneScanHost {
    int32_t kind = 1;
    CSqliteSchemaReader reader;
    int32_t GetDatabaseKind() const override { return kind; }
    bool IsCancelled() const override { return false; }
    CSqliteSchemaReader* GetSchemaReader() override { return &reader; }
    int32_t GetPhoneMimetypeId() const override { return 5; }
};

std::string g_Folder;
// Indexed by kind minus one: g_Hosts[0] has kind 1.
tagFuzzHost g_Hosts[3];

void MakeSchema(const std::string& path, const char* sql) {
    sqlite3* db = nullptr;
    // sqlite3_exec runs all statements of the string in turn, so the contacts schema makes its
    // three tables in one call.
    if (sqlite3_open(path.c_str(), &db) != SQLITE_OK || sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
        std::abort();
    sqlite3_close(db);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // A writable array, because mkdtemp replaces the six X characters in place.
    char pattern[] = "/tmp/fuzz_phone_XXXXXX";
    if (!mkdtemp(pattern))
        std::abort();
    g_Folder = pattern;
    const char* schemas[3] = {
        "CREATE TABLE sms (_id INTEGER PRIMARY KEY, thread_id INTEGER, address TEXT, person INTEGER, date INTEGER, "
        "protocol INTEGER, read INTEGER, type INTEGER, body TEXT, mark_deleted INTEGER);",
        "CREATE TABLE mimetypes (_id INTEGER PRIMARY KEY, mimetype TEXT);"
        "CREATE TABLE raw_contacts (_id INTEGER PRIMARY KEY, deleted INTEGER);"
        "CREATE TABLE data (_id INTEGER PRIMARY KEY, mimetype_id INTEGER, raw_contact_id INTEGER, data1 TEXT, "
        "data2 TEXT);",
        "CREATE TABLE calls (_id INTEGER PRIMARY KEY, number TEXT, date INTEGER, duration INTEGER, type INTEGER, "
        "name TEXT, deleted INTEGER);"};
    for (int i = 0; i < 3; ++i) {
        const std::string path = g_Folder + "/schema" + std::to_string(i) + ".db";
        MakeSchema(path, schemas[i]);
        g_Hosts[i].kind = i + 1;
        if (!g_Hosts[i].reader.ReadColumns(i + 1, CString::FromUtf8(path)))
            std::abort();
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1)
        return 0;
    // A first byte of 7 gives index 1, the host of kind 2, whose schema is the contacts one.
    tagFuzzHost& host = g_Hosts[data[0] % 3];
    const CString path = CString::FromUtf8(g_Folder + "/input.db");
    {
        COutputFile out;
        // A one-byte input skips the write, so the scanner also meets a file that got no bytes.
        if (out.Create(path) != 0 || (size > 1 && out.Write(data + 1, static_cast<uint32_t>(size - 1)) != 0))
            std::abort();
        out.Close();
    }
    CSqliteRecordScanner scanner(&host);
    // A fixed clock keeps the current time out of the result, so an input behaves the same when it
    // is replayed.
    scanner.SetClock([] { return int64_t(1767225600); });
    if (scanner.Open(path) != 1)
        return 0;
    // Page 1 of an SQLite file holds the schema table, so ordinary tables start at page 2.
    for (uint32_t root : {2u, 3u}) {
        const uint8_t type = scanner.GetPageType(root);
        // In the SQLite format 5 and 2 mark interior pages of tables and indexes, 13 and 10 their
        // leaves; a page of another type is passed over.
        if (type == 5 || type == 2)
            scanner.WalkInterior(root);
        else if (type == 13 || type == 10)
            scanner.ReadLeaf(root);
    }
    scanner.RecoverFreeSpace(2);
    // The 5 is the same id that the host's GetPhoneMimetypeId answers.
    if (host.kind == kDatabaseContacts)
        scanner.AssembleContacts(path, 5, 7);
    scanner.AssignRoles();
    scanner.DedupeRows();
    // The first null row ends the loop.
    for (size_t i = 0; PhoneRowRecord* row = scanner.GetRowAt(i); ++i)
        if (row->m_ColumnCount != host.reader.GetColumnCount() ||
            row->m_Columns.size() != static_cast<size_t>(row->m_ColumnCount))
            std::abort();
    return 0;
}
