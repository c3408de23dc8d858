// The raw scanner and the deleted-row recovery on databases made at test time with secure deletion
// off, and on copies of them with hostile bytes.
#include "PhoneDbFixtures.h"

#include "phone/SqliteRecord.h"
#include "support/TestSupport.h"

#include <algorithm>
#include <map>
#include <set>

namespace {

constexpr int64_t kNow = 1767225600; // 2026-01-01 00:00:00 UTC, the fixed clock of the date check

/// A scanner over one kind with a fixed clock.
struct CScanRun {
    // The scanner receives the host's address, so the host is declared first: it is built before
    // the scanner and destroyed after it.
    explicit CScanRun(int32_t kind) : host(kind), scanner(&host) {
        // With a fixed clock, the date check on recovered rows gives the same result on whatever
        // day the tests run.
        scanner.SetClock([] { return kNow; });
        scanner.SetOwner(&owner);
    }
    CTestScanHost host;
    CRecordingPhoneOwner owner;
    CSqliteRecordScanner scanner;
};

/// What a message row shows: deleted mark, address, date, type and body.
struct tagSeenSms {
    bool deleted;
    std::string address;
    int64_t date;
    int64_t type;
    std::string body;
    bool operator==(const tagSeenSms& o) const {
        return deleted == o.deleted && address == o.address && date == o.date && type == o.type && body == o.body;
    }
};

std::ostream& operator<<(std::ostream& os, const tagSeenSms& s) {
    return os << (s.deleted ? "deleted " : "") << s.address << " " << s.date << " " << s.type << " " << s.body;
}

std::vector<tagSeenSms> SeenSms(const CScanRun& run) {
    std::vector<tagSeenSms> seen;
    // GetRowAt returns null past the last row, and that ends the loop.
    for (size_t i = 0; PhoneRowRecord* row = run.scanner.GetRowAt(i); ++i)
        seen.push_back({row->m_Deleted, TextOf(run.host, *row, u"address").ToUtf8(), ValueOf(run.host, *row, u"date"),
                        ValueOf(run.host, *row, u"type"), TextOf(run.host, *row, u"body").ToUtf8()});
    return seen;
}

tagSeenSms Expected(const tagFixtureSms& m) {
    // A freed row and a row carrying the deleted mark are expected to look alike: both show as
    // deleted.
    return {m.deleted || m.markedDeleted, m.address, m.date, m.type, m.body};
}

std::vector<tagFixtureSms> ManyMessages(int count, size_t bodyBytes) {
    std::vector<tagFixtureSms> messages;
    for (int i = 0; i < count; ++i) {
        tagFixtureSms m;
        // Addresses differ for each message, so tests can use them as keys. For i = 89 the sum is
        // 10704791, still eight digits, so the addresses keep one length.
        m.address = "+86138" + std::to_string(10000000 + i * 7919);
        // Each date is one day and 123 ms after the one before. Even the ninetieth falls near
        // second 1707689610, before kNow, so the date check has no reason to reject a freed row.
        m.date = 1700000000000 + int64_t(i) * 86400123;
        m.type = i % 3 == 0 ? 2 : 1;
        std::string body = "Message " + std::to_string(i) + ": ";
        // Body lengths vary by up to four bytes, so cells differ in size: with bodyBytes at 150,
        // message 7 gets 152 bytes. The letters depend on i as well, which keeps the bodies apart.
        while (body.size() < bodyBytes + static_cast<size_t>(i % 5))
            body += static_cast<char>('a' + (body.size() * 7 + static_cast<size_t>(i)) % 26);
        m.body = body;
        messages.push_back(m);
    }
    return messages;
}

} // namespace

TEST(SqliteRecordScanner, ReadsALeafRootWithMarkedAndFreedRowsInTheirOrder) {
    CTempFolder temp;
    const CString db = temp.Join(u"mmssms.db");
    std::vector<tagFixtureSms> messages = {
        {"10086", 1700000000000, 1, "话费余额 12.50 元"},
        {"+8613800000001", 1700000100000, 2, "Ünïcödé mixed: ä 中 €", true},
        {"95588", 1700000200000, 1, "verification code 1234", false, true},
        {"13912345678", 1700000300000, 2, "see you at 7"},
        {"13912345678", 1700000400000, 4, "outbox item", false, true},
        {"13700000000", 1700000500000, 1, "the last one, deleted", true},
        {"13600000000", 1700000600000, 3, "a draft, written last"},
    };
    ASSERT_TRUE(MakeSmsDatabase(db, messages));
    CScanRun run(kDatabaseSms);
    ASSERT_TRUE(ScanLikeTask(&run.scanner, &run.host, db));
    EXPECT_EQ(run.scanner.GetPageSize(), 4096u);
    // Marked rows go to the front during the walk (the later one first); freed ones are found in
    // page order (the newest cell lies lowest) and each goes to the front as it passes the checks.
    const std::vector<tagSeenSms> expected = {Expected(messages[1]), Expected(messages[5]), Expected(messages[4]),
                                              Expected(messages[2]), Expected(messages[0]), Expected(messages[3]),
                                              Expected(messages[6])};
    EXPECT_EQ(SeenSms(run), expected);
    // The rowid alias of a freed row was overwritten: its kind is lost.
    EXPECT_EQ(run.scanner.GetRowAt(0)->m_Columns[0].m_Kind, kValueLost);
    ASSERT_EQ(run.scanner.GetRows().Count(), expected.size());
    // Row 5 is the live message 3. SQLite stores NULL in the record for an INTEGER PRIMARY KEY,
    // since the value is the rowid itself, so a null kind is normal for a live row.
    EXPECT_EQ(run.scanner.GetRowAt(5)->m_Columns[0].m_Kind, kValueNull);
    // Roles for the page's columns.
    EXPECT_EQ(run.scanner.GetRowAt(0)->WithRole(kRoleSmsBody)->m_Text, CString::FromUtf8(messages[1].body));
    // Row 4 is message 0. Its date 1700000000000 is too large for 32 bits and fits in 48, the next
    // width SQLite has.
    EXPECT_EQ(run.scanner.GetRowAt(4)->WithRole(kRoleSmsDate)->m_Kind, kValueInt48);
    // One progress record per live row counted.
    int counted = 0;
    for (const PhoneProgressRecord& p : run.owner.Progress())
        if (p.m_Current == 0)
            ++counted;
    // Five of the seven messages are still in the table: three plain ones and the two with the
    // deleted mark. The two freed rows are not counted.
    EXPECT_EQ(counted, 5);
}

TEST(SqliteRecordScanner, WalksAnInteriorRootAndRecoversFreedCellsWithLargeRowids) {
    CTempFolder temp;
    const CString db = temp.Join(u"mmssms.db");
    const CString before = temp.Join(u"before.db");
    // A varint byte carries seven bits, so a payload above 127 bytes needs two of them. Ninety
    // such rows are also far more than one 1024-byte page holds, which forces the interior root.
    std::vector<tagFixtureSms> messages = ManyMessages(90, 150); // 2-byte payload sizes
    for (int i : {3, 17, 18, 40, 41, 66, 89})
        messages[static_cast<size_t>(i)].deleted = true;
    // Two varint bytes reach 16383, so rowids from 20000 on take three. The copy named before is
    // used below to find the cells that may go unrecovered.
    ASSERT_TRUE(MakeSmsDatabase(db, messages, 1024, 20000, &before)); // rowids of three varint bytes
    CScanRun run(kDatabaseSms);
    ASSERT_EQ(run.host.m_Reader.ReadColumns(kDatabaseSms, db), true);
    ASSERT_EQ(run.scanner.Open(db), 1);
    const int32_t root = run.host.m_Reader.GetRootPage(kDatabaseSms, db);
    // 5 is the type byte of an interior table page. With a leaf as root, the checks below could
    // pass without any walk over child pages.
    ASSERT_EQ(run.scanner.GetPageType(static_cast<uint32_t>(root)), 5); // the fixture's point: an interior root
    ASSERT_TRUE(ScanLikeTask(&run.scanner, &run.host, db));

    // Every live row once; every freed row once unless it began its page's content area (which
    // the SQLite of the fixture may leave without a freeblock header), and nothing else.
    const std::set<std::string> unseen = CellsAtContentStart(before, kDatabaseSms, u"address");
    std::map<std::string, tagSeenSms> seen;
    for (const tagSeenSms& s : SeenSms(run)) {
        EXPECT_EQ(seen.count(s.address), 0u) << s.address << " twice";
        seen[s.address] = s;
    }
    int recovered = 0;
    for (const tagFixtureSms& m : messages) {
        const auto it = seen.find(m.address);
        if (m.deleted && it == seen.end()) {
            // A missing freed row is accepted only if its cell lay at the start of the content
            // area; any other missing row fails the test.
            EXPECT_EQ(unseen.count(m.address), 1u) << "freed row not recovered: " << m.address;
            continue;
        }
        ASSERT_NE(it, seen.end()) << m.address;
        EXPECT_EQ(it->second, Expected(m));
        recovered += m.deleted ? 1 : 0;
        // Matched rows are taken out, so whatever is left in the map at the end is a row that the
        // fixture never wrote.
        seen.erase(it);
    }
    EXPECT_TRUE(seen.empty());
    // Seven rows were freed, so at most two may be missing even if each has its excuse. This keeps
    // the exception above from hiding a recovery that finds next to nothing.
    EXPECT_GE(recovered, 5);
}

TEST(SqliteRecordScanner, ListsTheRowsOfTheRemainingPagesOfACopyCutShort) {
    CTempFolder temp;
    const CString db = temp.Join(u"mmssms.db");
    std::vector<tagFixtureSms> messages = ManyMessages(90, 150);
    for (int i : {5, 6, 70})
        messages[static_cast<size_t>(i)].deleted = true;
    ASSERT_TRUE(MakeSmsDatabase(db, messages, 1024));
    CScanRun whole(kDatabaseSms);
    ASSERT_TRUE(ScanLikeTask(&whole.scanner, &whole.host, db));
    EXPECT_FALSE(whole.scanner.IsIncompleteCopy());
    const uint32_t pages = whole.scanner.GetPageCount();
    EXPECT_EQ(whole.scanner.GetDeclaredPageCount(), pages);
    std::set<std::string> all;
    for (const tagSeenSms& s : SeenSms(whole))
        all.insert(s.address);

    // Copies cut at half the pages, and inside a page: the schema's page and the first leaves are
    // there, so the rows of those pages are listed and the copy is said to be incomplete.
    const std::vector<uint8_t> bytes = ReadBytes(db);
    for (const size_t cut : {size_t(pages / 2) * 1024, size_t(pages / 2) * 1024 + 300}) {
        const CString half = temp.Join(u"half.db");
        ASSERT_TRUE(WriteBytes(half, std::vector<uint8_t>(bytes.begin(), bytes.begin() + static_cast<ptrdiff_t>(cut))));
        CScanRun run(kDatabaseSms);
        ASSERT_TRUE(ScanLikeTask(&run.scanner, &run.host, half)) << cut;
        EXPECT_TRUE(run.scanner.IsIncompleteCopy()) << cut;
        EXPECT_EQ(run.scanner.GetDeclaredPageCount(), pages) << cut;
        EXPECT_EQ(run.scanner.GetPageCount(), pages / 2) << cut;
        size_t listed = 0;
        for (const tagSeenSms& s : SeenSms(run)) {
            EXPECT_EQ(all.count(s.address), 1u) << s.address;
            ++listed;
        }
        EXPECT_GE(listed, all.size() / 4) << cut;
        EXPECT_LT(listed, all.size()) << cut;
    }
}

TEST(SqliteRecordScanner, FollowsAnOverflowChainToTheWholeBody) {
    CTempFolder temp;
    const CString db = temp.Join(u"mmssms.db");
    std::vector<tagFixtureSms> messages = ManyMessages(3, 40);
    // The body has 2500 + 6 + 1500 + 4 = 4010 bytes in UTF-8, so on 1024-byte pages it runs
    // through several overflow pages. The two Chinese characters and the closing " end" show that
    // the middle and the tail are joined in order.
    messages[1].body = std::string(2500, 'x') + "中间" + std::string(1500, 'y') + " end";
    ASSERT_TRUE(MakeSmsDatabase(db, messages, 1024));
    CScanRun run(kDatabaseSms);
    ASSERT_TRUE(ScanLikeTask(&run.scanner, &run.host, db));
    ASSERT_EQ(run.scanner.GetRows().Count(), 3u);
    EXPECT_EQ(TextOf(run.host, *run.scanner.GetRowAt(1), u"body"), CString::FromUtf8(messages[1].body));
}

TEST(SqliteRecordScanner, RecoversCallsButNotARejectedTypeOrAFutureDate) {
    CTempFolder temp;
    const CString db = temp.Join(u"contacts2.db");
    std::vector<tagFixtureCall> calls = {
        {"13800000001", 1700000000000, 75, 1, "Alice"},
        {"13800000002", 1700000100000, 59, 2, "", true},            // NULL name, deleted
        {"13800000003", 1700000200000, 3600, 3, "Carol", true},
        {"13800000004", 1700000300000, 0, 4, "Voicemail", true},    // type 4: not a call
        {"13800000005", (kNow + 3600) * 1000, 10, 1, "Future", true}, // an hour ahead of the clock
        {"13800000006", kNow * 1000, 10, 2, "Now", true},           // exactly the current second
        {"13800000007", 1700000600000, 5, 4, "Live voicemail"},     // live rows are not checked
    };
    ASSERT_TRUE(MakeContactsDatabase(db, {}, calls));
    CScanRun run(kDatabaseCalls);
    ASSERT_TRUE(ScanLikeTask(&run.scanner, &run.host, db));
    std::map<std::string, bool> seen;
    for (size_t i = 0; PhoneRowRecord* row = run.scanner.GetRowAt(i); ++i) {
        const std::string number = TextOf(run.host, *row, u"number").ToUtf8();
        EXPECT_EQ(seen.count(number), 0u) << number << " twice";
        seen[number] = row->m_Deleted;
        if (number == "13800000002") {
            // The fixture's empty name is stored as NULL, and a freed row keeps that kind. The
            // name differs from the overwritten first column, whose kind would be lost.
            EXPECT_EQ(row->WithRole(kRoleCallName)->m_Kind, kValueNull);
            EXPECT_EQ(row->WithRole(kRoleCallDuration)->m_Value, 59);
        }
    }
    // Numbers ending in 4 and 5 are absent: one has type 4, the other a date after the clock. The
    // one ending in 6 stays, so a date equal to the clock still passes, and the live type 4 row
    // stays because only recovered rows are checked.
    const std::map<std::string, bool> expected = {{"13800000001", false}, {"13800000002", true},
                                                  {"13800000003", true},  {"13800000006", true},
                                                  {"13800000007", false}};
    EXPECT_EQ(seen, expected);
}

TEST(SqliteRecordScanner, AssemblesContactsWithTheirNamesAndDeletedMarks) {
    CTempFolder temp;
    const CString db = temp.Join(u"contacts2.db");
    ASSERT_TRUE(MakeContactsDatabase(db,
                                     {{"Alice", "13800000001"},
                                      {"Bob", "13800000002", true},
                                      {"卡罗尔", "13800000003", false, true},
                                      {"Dave", "13800000004"}},
                                     {}));
    CScanRun run(kDatabaseContacts);
    ASSERT_TRUE(ScanLikeTask(&run.scanner, &run.host, db));
    // 5 is the id of the phone entry in the fixture's mimetypes table; the next test deletes that
    // entry to get -1.
    EXPECT_EQ(run.host.m_PhoneId, 5);
    std::map<std::string, std::pair<std::string, bool>> seen;
    for (size_t i = 0; PhoneRowRecord* row = run.scanner.GetRowAt(i); ++i) {
        // A merged row carries number and name together, so each contact is expected once and not
        // as separate name, phone and email rows.
        EXPECT_TRUE(row->m_Merged);
        seen[row->WithRole(kRoleContactNumber)->m_Text.ToUtf8()] = {row->WithRole(kRoleContactName)->m_Text.ToUtf8(),
                                                                    row->m_Deleted};
    }
    const std::map<std::string, std::pair<std::string, bool>> expected = {
        {"13800000001", {"Alice", false}},
        {"13800000002", {"Bob", true}},
        {"13800000003", {"卡罗尔", true}},
        {"13800000004", {"Dave", false}}};
    EXPECT_EQ(seen, expected);
}

TEST(SqliteRecordScanner, ContactsWithoutThePhoneMimetypeKeepEveryRow) {
    CTempFolder temp;
    const CString db = temp.Join(u"contacts2.db");
    ASSERT_TRUE(MakeContactsDatabase(db, {{"Alice", "13800000001"}}, {}));
    // Without this entry no data row can be recognised as a phone number, so the scan leaves all
    // three rows of the contact as they are.
    ASSERT_TRUE(ExecSql(db, "DELETE FROM mimetypes WHERE _id=5;"));
    CScanRun run(kDatabaseContacts);
    ASSERT_TRUE(ScanLikeTask(&run.scanner, &run.host, db));
    EXPECT_EQ(run.host.m_PhoneId, -1);
    EXPECT_EQ(run.scanner.GetRows().Count(), 3u); // name, phone and email rows, unassembled
}

TEST(SqliteRecordScanner, DedupeKeepsOneOfTheSameRowsFromTwoFiles) {
    CTempFolder temp;
    std::vector<tagFixtureSms> first = ManyMessages(6, 30);
    first[2].deleted = true;
    std::vector<tagFixtureSms> second = first;
    second[4].deleted = true;
    second.push_back({"10010", 1700900000000, 1, "only in the second file"});
    const CString a = temp.Join(u"RecvFile000.db");
    const CString b = temp.Join(u"RecvFile001.db");
    ASSERT_TRUE(MakeSmsDatabase(a, first));
    ASSERT_TRUE(MakeSmsDatabase(b, second));
    CScanRun run(kDatabaseSms);
    ASSERT_TRUE(ScanLikeTask(&run.scanner, &run.host, a));
    // The six rows all differ, so nothing is removed here; the count of 6 + 5 after the second
    // scan relies on it.
    ASSERT_TRUE(run.scanner.DedupeRows());
    // The last argument adds the second file's rows to those of the first instead of starting a
    // new list.
    ASSERT_TRUE(ScanLikeTask(&run.scanner, &run.host, b, true));
    // The second file's freed rows repeat rows the list already has: the free-space check drops them.
    EXPECT_EQ(run.scanner.GetRows().Count(), 6u + 5u);
    ASSERT_TRUE(run.scanner.DedupeRows());
    std::vector<tagSeenSms> seen = SeenSms(run);
    // Of the eleven rows, the four live in both files (0, 1, 3 and 5) lose one copy each. That
    // leaves messages 0 to 5 and the one only in the second file.
    EXPECT_EQ(seen.size(), 7u);
    // After sorting by date, equal rows would be neighbours, so comparing each pair of neighbours
    // is enough to show that no date occurs twice.
    std::sort(seen.begin(), seen.end(), [](const tagSeenSms& x, const tagSeenSms& y) { return x.date < y.date; });
    for (size_t i = 0; i + 1 < seen.size(); ++i)
        EXPECT_NE(seen[i].date, seen[i + 1].date);
}

TEST(SqliteRecordScanner, DedupeRemovesACallWithoutAName) {
    CTempFolder temp;
    const CString db = temp.Join(u"contacts2.db");
    ASSERT_TRUE(MakeContactsDatabase(db, {}, {{"13800000001", 1700000000000, 75, 1, "Alice"},
                                              {"13800000002", 1700000100000, 59, 2, ""}}));
    CScanRun run(kDatabaseCalls);
    ASSERT_TRUE(ScanLikeTask(&run.scanner, &run.host, db));
    EXPECT_EQ(run.scanner.GetRows().Count(), 2u);
    // The calls differ in number, date and duration, so the second does not go as a repeat: its
    // missing name is what removes it.
    ASSERT_TRUE(run.scanner.DedupeRows());
    ASSERT_EQ(run.scanner.GetRows().Count(), 1u);
    EXPECT_EQ(run.scanner.GetRowAt(0)->WithRole(kRoleCallName)->m_Text, CString(u"Alice"));
}

TEST(SqliteRecordScanner, RejectsARecordWithAColumnTheSchemaDoesNotList) {
    CTempFolder temp;
    const CString narrow = temp.Join(u"narrow.db");
    const CString wide = temp.Join(u"wide.db");
    ASSERT_TRUE(ExecSql(narrow, "CREATE TABLE sms (_id INTEGER PRIMARY KEY, address TEXT, date INTEGER);"));
    ASSERT_TRUE(ExecSql(wide, "CREATE TABLE sms (_id INTEGER PRIMARY KEY, address TEXT, date INTEGER, body TEXT);"
                              "INSERT INTO sms VALUES (1, '10086', 1700000000000, 'hello');"));
    CScanRun run(kDatabaseSms);
    // The columns come from the narrow file with three, while the record scanned below has four.
    // The fourth has no column to belong to.
    ASSERT_TRUE(run.host.m_Reader.ReadColumns(kDatabaseSms, narrow));
    ASSERT_EQ(run.scanner.Open(wide), 1);
    // Page 1 holds the schema, so the first table of a new database has its root on page 2. The
    // call still returns 1: the page is read and only the record is refused.
    EXPECT_EQ(run.scanner.ReadLeaf(2), 1);
    EXPECT_EQ(run.scanner.GetRows().Count(), 0u);
}

TEST(SqliteRecordScanner, DecodesIntegersOfEveryWidthSigned) {
    CTempFolder temp;
    const CString db = temp.Join(u"calls.db");
    ASSERT_TRUE(ExecSql(db, "CREATE TABLE calls (_id INTEGER PRIMARY KEY, a INTEGER, b INTEGER, c INTEGER, "
                            "d INTEGER, e INTEGER, f INTEGER, g INTEGER, h INTEGER);"
                            "INSERT INTO calls VALUES (1, -1, -300, 8388607, -2147483648, 1700000000000, "
                            "-9223372036854775807, 0, 1);"));
    CScanRun run(kDatabaseCalls);
    ASSERT_TRUE(run.host.m_Reader.ReadColumns(kDatabaseCalls, db));
    ASSERT_EQ(run.scanner.Open(db), 1);
    ASSERT_EQ(run.scanner.ReadLeaf(2), 1);
    ASSERT_EQ(run.scanner.GetRows().Count(), 1u);
    const PhoneRowRecord& row = *run.scanner.GetRowAt(0);
    // SQLite stores each integer in the smallest width that holds it: -1 takes one byte, -300 two,
    // 8388607 (2^23 - 1) three and -2147483648 four. 0 and 1 take no bytes at all, since the
    // serial type already gives the value.
    const int64_t values[] = {-1, -300, 8388607, -2147483648LL, 1700000000000, -9223372036854775807LL, 0, 1};
    const int32_t kinds[] = {kValueInt8, kValueInt16, kValueInt24, kValueInt32, kValueInt48, kValueInt64,
                             kValueZero, kValueOne};
    for (int i = 0; i < 8; ++i) {
        // Column 0 is the _id, so the tested values start at index 1.
        EXPECT_EQ(row.m_Columns[static_cast<size_t>(i + 1)].m_Value, values[i]) << i;
        EXPECT_EQ(row.m_Columns[static_cast<size_t>(i + 1)].m_Kind, kinds[i]) << i;
    }
}

TEST(SqliteRecordScanner, DecodesUtf16Databases) {
    CTempFolder temp;
    for (const char* encoding : {"UTF-16le", "UTF-16be"}) {
        const CString db = temp.Join(CString::FromUtf8(std::string(encoding) + ".db"));
        // The encoding has to be set before the first table, because SQLite fixes it when the
        // database is created. Characters outside ASCII are included so that a wrong byte order
        // cannot pass for the right text.
        ASSERT_TRUE(ExecSql(db, std::string("PRAGMA encoding='") + encoding +
                                    "'; CREATE TABLE sms (_id INTEGER PRIMARY KEY, address TEXT, body TEXT);"
                                    "INSERT INTO sms VALUES (1, '10086', '短信 text ü');"));
        CScanRun run(kDatabaseSms);
        ASSERT_TRUE(run.host.m_Reader.ReadColumns(kDatabaseSms, db));
        ASSERT_EQ(run.scanner.Open(db), 1);
        ASSERT_EQ(run.scanner.ReadLeaf(2), 1);
        ASSERT_EQ(run.scanner.GetRows().Count(), 1u) << encoding;
        EXPECT_EQ(TextOf(run.host, *run.scanner.GetRowAt(0), u"body"), CString::FromUtf8("短信 text ü")) << encoding;
    }
}

TEST(SqliteRecordScanner, RefusesHeadersThatAreNotADatabase) {
    CTempFolder temp;
    const CString good = temp.Join(u"good.db");
    ASSERT_TRUE(MakeSmsDatabase(good, ManyMessages(3, 20)));
    const std::vector<uint8_t> bytes = ReadBytes(good);
    struct tagCase {
        const char* name;
        size_t offset;
        std::vector<uint8_t> value;
        int open;
    } cases[] = {
        {"page size 0", 16, {0, 0}, 0},
        {"page size not a power of two", 16, {0x03, 0xE8}, 0},
        {"page size below 512", 16, {0x01, 0x00}, 0},
        {"payload fraction 0", 23, {0}, 0},
        {"reserved bytes leave too little", 20, {0xF0}, 1}, // 4096 - 240 is still usable
        {"reserved bytes of a 512-byte page", 16, {0x02, 0x00, 0, 0, 64}, 0},
    };
    for (const tagCase& c : cases) {
        std::vector<uint8_t> copy = bytes;
        std::copy(c.value.begin(), c.value.end(), copy.begin() + static_cast<std::ptrdiff_t>(c.offset));
        const CString path = temp.Join(u"case.db");
        ASSERT_TRUE(WriteBytes(path, copy));
        CScanRun run(kDatabaseSms);
        EXPECT_EQ(run.scanner.Open(path), c.open) << c.name;
    }
    const CString shortFile = temp.Join(u"short.db");
    // Sixty bytes end inside the 100-byte file header.
    ASSERT_TRUE(WriteBytes(shortFile, std::vector<uint8_t>(bytes.begin(), bytes.begin() + 60)));
    CScanRun run(kDatabaseSms);
    ASSERT_TRUE(run.host.m_Reader.ReadColumns(kDatabaseSms, good));
    // The short file opens, but it has no whole page. The page calls that follow have to cope with
    // a page number beyond the end: the type is 0, and the recovery returns 1 without adding a
    // row.
    EXPECT_EQ(run.scanner.Open(shortFile), 1);
    EXPECT_EQ(run.scanner.GetPageCount(), 0u);
    EXPECT_EQ(run.scanner.GetPageType(2), 0);
    EXPECT_EQ(run.scanner.RecoverFreeSpace(2), 1);
    EXPECT_EQ(run.scanner.GetRows().Count(), 0u);
}

TEST(SqliteRecordScanner, SurvivesLoopsAndLengthsThatCannotBe) {
    CTempFolder temp;
    const CString good = temp.Join(u"good.db");
    std::vector<tagFixtureSms> messages = ManyMessages(60, 100);
    messages[7].deleted = true;
    ASSERT_TRUE(MakeSmsDatabase(good, messages, 1024));
    const std::vector<uint8_t> bytes = ReadBytes(good);
    CScanRun probe(kDatabaseSms);
    ASSERT_TRUE(probe.host.m_Reader.ReadColumns(kDatabaseSms, good));
    const int32_t root = probe.host.m_Reader.GetRootPage(kDatabaseSms, good);
    ASSERT_GT(root, 1);
    const size_t rootAt = static_cast<size_t>(root - 1) * 1024;
    ASSERT_EQ(bytes[rootAt], 5);

    auto scanCopy = [&](const std::vector<uint8_t>& copy) {
        const CString path = temp.Join(u"hostile.db");
        EXPECT_TRUE(WriteBytes(path, copy));
        CScanRun run(kDatabaseSms);
        run.host.m_Reader.ReadColumns(kDatabaseSms, good);
        if (run.scanner.Open(path) != 1)
            return size_t(0);
        const uint8_t type = run.scanner.GetPageType(static_cast<uint32_t>(root));
        if (type == 5 || type == 2)
            run.scanner.WalkInterior(static_cast<uint32_t>(root));
        else
            run.scanner.ReadLeaf(static_cast<uint32_t>(root));
        run.scanner.RecoverFreeSpace(static_cast<uint32_t>(root));
        return run.scanner.GetRows().Count();
    };
    {
        // The root's right-most child points back at the root, and its first cell at itself.
        std::vector<uint8_t> copy = bytes;
        copy[rootAt + 8] = copy[rootAt + 9] = copy[rootAt + 10] = 0;
        copy[rootAt + 11] = static_cast<uint8_t>(root);
        uint16_t first = 0;
        ASSERT_TRUE(CByteSpan(copy.data(), copy.size()).U16BE(rootAt + 12, &first));
        const size_t cell = rootAt + first;
        copy[cell] = copy[cell + 1] = copy[cell + 2] = 0;
        copy[cell + 3] = static_cast<uint8_t>(root);
        scanCopy(copy);
    }
    {
        // Every leaf claims 0xFFFF cells and every cell pointer points past the page.
        std::vector<uint8_t> copy = bytes;
        for (size_t page = 0; page + 1024 <= copy.size(); page += 1024)
            if (copy[page] == 13) {
                copy[page + 3] = copy[page + 4] = 0xFF;
            }
        EXPECT_EQ(scanCopy(copy), 1u); // only the freed row, which the leaf walk does not need
    }
    {
        // A live record whose serial types claim lengths near 2^63.
        std::vector<uint8_t> copy = bytes;
        for (size_t page = 0; page + 1024 <= copy.size(); page += 1024) {
            if (copy[page] != 13)
                continue;
            uint16_t first = 0;
            ASSERT_TRUE(CByteSpan(copy.data(), copy.size()).U16BE(page + 8, &first));
            const size_t cell = page + first;
            // payload size (2 bytes), rowid (1 byte), header size, then the first serial types
            for (size_t i = cell + 4; i < cell + 12; ++i)
                copy[i] = 0xFF;
        }
        scanCopy(copy);
    }
    // Bytes spread over the first pages set to values that make lengths and links wrong.
    for (size_t at = 16; at < std::min<size_t>(bytes.size(), 5 * 1024); at += 53) {
        for (uint8_t value : {uint8_t(0xFF), uint8_t(0x81)}) {
            std::vector<uint8_t> copy = bytes;
            copy[at] = value;
            scanCopy(copy);
        }
    }
}
