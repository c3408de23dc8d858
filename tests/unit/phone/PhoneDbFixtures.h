// Phone databases made at test time with the SQLite library, shaped like the phone's own message,
// contact and call-log databases, with rows deleted the way the phone deletes them.
#pragma once

#include "phone/PhoneOwner.h"
#include "phone/SqliteRecordScanner.h"
#include "phone/SqliteSchemaReader.h"
#include "platform/String.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <condition_variable>
#include <set>
#include <functional>
#include <string>
#include <vector>

/// Runs SQL on a database file (created when missing) with secure deletion off, so that freed cells
/// keep their bytes as they do on a phone; false (and a test failure) on any error.
bool ExecSql(const CString& path, const std::string& sql, int pageSize = 4096);

/// One text message of a fixture.
struct tagFixtureSms {
    std::string address;
    int64_t date = 0; ///< milliseconds since 1970
    int type = 1;
    std::string body;
    bool deleted = false;       ///< deleted from the table after all rows were written
    bool markedDeleted = false; ///< written with mark_deleted = 1
};

/// The phone's sms table (the columns of the phone's own, with mark_deleted).
std::string SmsSchema();
/// Writes the messages in order (rowids from firstRowid), copies the file to *beforeDeletion when
/// given, then deletes those marked for deletion.
bool MakeSmsDatabase(const CString& path, const std::vector<tagFixtureSms>& messages, int pageSize = 4096,
                     int64_t firstRowid = 1, const CString* beforeDeletion = nullptr);
/// The key column's texts of the cells that begin the content area of each table leaf: the last
/// inserted of each page. Freeing such a cell moves the content area's start past it, and newer
/// SQLite versions then write no freeblock header over it, so no freeblock rule can see it.
std::set<std::string> CellsAtContentStart(const CString& path, int32_t kind, const char16_t* keyColumn);

/// One call of a fixture.
struct tagFixtureCall {
    std::string number;
    int64_t date = 0;
    int duration = 0;
    int type = 1;
    std::string name; ///< empty: NULL
    bool deleted = false;
};

/// One contact of a fixture: a raw contact with a name row, a phone row and an email row.
struct tagFixtureContact {
    std::string name;
    std::string number;
    bool rawDeleted = false;  ///< raw_contacts.deleted = 1, the rows stay
    bool rowsDeleted = false; ///< its data rows deleted from the table
};

/// The contacts database: mimetypes, raw_contacts, data and calls, as contacts2.db has them.
bool MakeContactsDatabase(const CString& path, const std::vector<tagFixtureContact>& contacts,
                          const std::vector<tagFixtureCall>& calls);

/// The scanner's host in tests: a fixed kind, a cancel switch and the schema reader.
class CTestScanHost : public IPhoneScanHost {
public:
    explicit CTestScanHost(int32_t kind) : m_Kind(kind) {}
    int32_t GetDatabaseKind() const override { return m_Kind; }
    bool IsCancelled() const override { return m_Cancelled.load(); }
    CSqliteSchemaReader* GetSchemaReader() override { return &m_Reader; }
    int32_t GetPhoneMimetypeId() const override { return m_PhoneId; }

    int32_t m_Kind;
    std::atomic<bool> m_Cancelled{false};
    CSqliteSchemaReader m_Reader;
    int32_t m_PhoneId = -1;
};

/// Keeps every notification and progress record.
class CRecordingPhoneOwner : public IPhoneOwner {
public:
    struct tagNote {
        int32_t code = 0;
        intptr_t value = 0;
        CString text; ///< for the codes whose lParam is a text
    };
    void SendPhoneNotify(int32_t code, intptr_t lParam) override;
    void PostPhoneProgress(std::unique_ptr<PhoneProgressRecord> record) override;
    int ShowPhoneMessage(const CString& key, uint32_t buttons) override;
    bool BrowseForFolder(const CString& title, CString* folder) override;
    bool ChooseExportFile(CString* path) override;

    std::vector<tagNote> Notes();
    /// Waits until a progress record has been posted; false after timeoutMs.
    bool WaitProgress(int timeoutMs);
    std::vector<PhoneProgressRecord> Progress();
    std::vector<CString> Messages();
    /// The codes sent so far, in order.
    std::vector<int32_t> Codes();

    // What the dialogs answer.
    int m_Answer = kPhoneAnswerNo;
    std::vector<CString> m_Folders; ///< given to the folder browser in turn; then it is closed
    CString m_ExportPath;
    /// Called on every send, on the sender's thread (tests cancel from here).
    std::function<void(int32_t, intptr_t)> m_OnSend;

private:
    std::mutex m_Lock;
    std::condition_variable m_Posted;
    std::vector<tagNote> m_Notes;
    std::vector<PhoneProgressRecord> m_Progress;
    std::vector<CString> m_Messages;
    std::vector<CString> m_Titles;
};

/// Runs the scan of one database as the phone engine's database task does: root page, columns,
/// open, walk by the root's type, free-space recovery, the contact assembly for contacts, roles.
/// False when one of the steps fails.
bool ScanLikeTask(CSqliteRecordScanner* scanner, CTestScanHost* host, const CString& path, bool keepRows = false);

/// The text of a row's column by name, and its integer value.
CString TextOf(const CTestScanHost& host, const PhoneRowRecord& row, const char16_t* column);
int64_t ValueOf(const CTestScanHost& host, const PhoneRowRecord& row, const char16_t* column);
