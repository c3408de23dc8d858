// The schema questions on databases made at test time: answers, failures, and an open that never
// changes the copy it asks.
#include "PhoneDbFixtures.h"

#include "platform/FileOps.h"
#include "support/TestSupport.h"

#include <sqlite3.h>

#include <fstream>

namespace {

bool CopyFileBytes(const CString& from, const CString& to) { return WriteBytes(to, ReadBytes(from)); }

} // namespace

TEST(SqliteSchemaReader, AnswersTheQuestionsOfTheContactsDatabase) {
    CTempFolder temp;
    const CString db = temp.Join(u"contacts2.db");
    ASSERT_TRUE(MakeContactsDatabase(db, {{"Alice", "13800000001"}, {"Bob", "13800000002", true}}, {}));
    CSqliteSchemaReader reader;
    EXPECT_GT(reader.GetRootPage(kDatabaseContacts, db), 1);
    EXPECT_GT(reader.GetRootPage(kDatabaseCalls, db), 1);
    EXPECT_EQ(reader.GetRootPage(kDatabaseSms, db), 0); // no such table
    ASSERT_TRUE(reader.ReadColumns(kDatabaseContacts, db));
    EXPECT_EQ(reader.GetColumnCount(), 11);
    EXPECT_EQ(reader.IndexOfColumn(CString(u"mimetype_id")), 2);
    EXPECT_EQ(reader.GetColumnAt(2)->m_Type, CString(u"INTEGER"));
    EXPECT_EQ(reader.GetColumnAt(7)->m_Type, CString(u"TEXT"));
    EXPECT_EQ(reader.IndexOfColumn(CString(u"Data1")), -1); // names match exactly
    EXPECT_EQ(reader.GetColumnAt(11), nullptr);

    int32_t id = -1;
    EXPECT_TRUE(reader.GetMimetypeId(db, CString(u"vnd.android.cursor.item/phone_v2"), &id));
    EXPECT_EQ(id, 5);
    id = -1;
    // The text is bound, not pasted into the statement: a quote matches nothing.
    EXPECT_TRUE(reader.GetMimetypeId(db, CString(u"x' OR '1'='1"), &id));
    EXPECT_EQ(id, -1);
    EXPECT_EQ(reader.GetMaxMimetypeId(db), 7);
    EXPECT_EQ(reader.GetRawContactDeleted(db, 1), 0);
    EXPECT_EQ(reader.GetRawContactDeleted(db, 2), 1);
    EXPECT_EQ(reader.GetRawContactDeleted(db, 99), -1);
}

TEST(SqliteSchemaReader, FailsWithoutTheFileOrTheTable) {
    CTempFolder temp;
    const CString missing = temp.Join(u"missing.db");
    CSqliteSchemaReader reader;
    EXPECT_EQ(reader.GetRootPage(4, missing), 0); // an unknown kind does not even open the file
    EXPECT_EQ(reader.GetRootPage(kDatabaseSms, missing), -1);
    EXPECT_FALSE(FileExists(missing)); // the read-only open never creates a file

    const CString notDb = temp.Join(u"notes.db");
    ASSERT_TRUE(WriteBytes(notDb, std::vector<uint8_t>(4096, 'x')));
    EXPECT_EQ(reader.GetRootPage(kDatabaseSms, notDb), -1);

    const CString db = temp.Join(u"mmssms.db");
    ASSERT_TRUE(ExecSql(db, "CREATE TABLE threads (_id INTEGER PRIMARY KEY);"));
    ASSERT_TRUE(reader.ReadColumns(kDatabaseContacts, temp.Join(u"x")) == false);
    EXPECT_FALSE(reader.ReadColumns(kDatabaseSms, db));
    EXPECT_EQ(reader.GetColumnCount(), 0);
    int32_t id = -1;
    EXPECT_FALSE(reader.GetMimetypeId(db, CString(u"vnd.android.cursor.item/name"), &id)); // no mimetypes table
    EXPECT_EQ(reader.GetMaxMimetypeId(db), 0);
}

TEST(SqliteSchemaReader, LeavesAHotJournalAndTheCopyAsTheyAre) {
    CTempFolder temp;
    const CString live = temp.Join(u"live.db");
    ASSERT_TRUE(MakeSmsDatabase(live, {{"10086", 1700000000000, 1, "first"}}));
    // A writer in the middle of a transaction whose cache spilled: the file holds new pages and
    // the journal the old ones. A copy taken now has a hot journal beside it.
    sqlite3* writer = nullptr;
    ASSERT_EQ(sqlite3_open(live.ToUtf8().c_str(), &writer), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(writer, "PRAGMA cache_size=2; BEGIN;", nullptr, nullptr, nullptr), SQLITE_OK);
    for (int i = 0; i < 300; ++i) {
        const std::string sql = "INSERT INTO sms (address, date, type, body) VALUES ('1', 1, 1, '" +
                                std::string(200, static_cast<char>('a' + i % 26)) + "');";
        ASSERT_EQ(sqlite3_exec(writer, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    }
    const CString copy = temp.Join(u"copy.db");
    const CString plain = temp.Join(u"plain.db");
    for (const CString& name : {copy, plain}) {
        ASSERT_TRUE(CopyFileBytes(live, name));
        ASSERT_TRUE(CopyFileBytes(live + u"-journal", name + u"-journal"));
    }
    sqlite3_exec(writer, "ROLLBACK;", nullptr, nullptr, nullptr);
    sqlite3_close(writer);

    const std::vector<uint8_t> before = ReadBytes(copy);
    CSqliteSchemaReader reader;
    EXPECT_GT(reader.GetRootPage(kDatabaseSms, copy), 0);
    EXPECT_TRUE(reader.ReadColumns(kDatabaseSms, copy));
    EXPECT_EQ(ReadBytes(copy), before);
    EXPECT_TRUE(FileExists(copy + u"-journal"));

    // The library's default open rolls such a copy back, which is what the reader must not do.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(plain.ToUtf8().c_str(), &db), SQLITE_OK);
    sqlite3_exec(db, "SELECT count(*) FROM sms;", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    EXPECT_NE(ReadBytes(plain), before);
}
