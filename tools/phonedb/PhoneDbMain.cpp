// dravolin-phonedb: prints every row the phone database scanner finds in a copy of a message,
// contact or call-log database, live and deleted, one line each, as the phone page shows them.
#include "engine/EngineTexts.h"
#include "phone/PhoneDatabaseScan.h"
#include "phone/PhoneRowText.h"
#include "platform/FileOps.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <string>

namespace {

// Returns 2, so a wrong call can be told from a scan that failed, which returns 1.
int Usage() {
    std::fprintf(stderr, "usage: dravolin-phonedb sms|contacts|calls FILE.db\n"
                         "  One line per row: \"deleted\" or \"live\", then the cells of the phone page's list,\n"
                         "  tab-separated (tabs, line ends and backslashes in texts written as \\t, \\n, \\\\).\n");
    return 2;
}

/// The scan's host: one kind, never cancelled.
class CDriverHost : public IPhoneScanHost {
public:
    explicit CDriverHost(int32_t kind) : m_Kind(kind) {}
    int32_t GetDatabaseKind() const override { return m_Kind; }
    bool IsCancelled() const override { return false; }
    CSqliteSchemaReader* GetSchemaReader() override { return &m_Reader; }
    // Reads the member that main hands to ScanPhoneDatabaseFile by address, so the scanner sees
    // the identifier once the scan has filled it in; until then it is -1.
    int32_t GetPhoneMimetypeId() const override { return m_PhoneId; }

    int32_t m_Kind;
    CSqliteSchemaReader m_Reader;
    int32_t m_PhoneId = -1;
    int32_t m_NameId = -1;
};

// Keeps each row on one line and each cell in its column. The backslash is doubled so the text can
// be restored: a tab becomes \t, while a backslash followed by a "t" becomes \\t. Working byte by
// byte is sound, since no byte of a multi-byte UTF-8 character equals one of these ASCII
// characters.
std::string Escape(const CString& text) {
    std::string out;
    for (char c : text.ToUtf8()) {
        if (c == '\t')
            out += "\\t";
        else if (c == '\n')
            out += "\\n";
        else if (c == '\r')
            out += "\\r";
        else if (c == '\\')
            out += "\\\\";
        else
            out += c;
    }
    return out;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3)
        return Usage();
    const std::map<std::string, int32_t> kinds = {
        {"sms", kDatabaseSms}, {"contacts", kDatabaseContacts}, {"calls", kDatabaseCalls}};
    const auto kind = kinds.find(argv[1]);
    if (kind == kinds.end())
        return Usage();
    const CString path = CString::FromUtf8(argv[2]);
    if (!FileExists(path)) {
        std::fprintf(stderr, "dravolin-phonedb: %s does not exist\n", argv[2]);
        return 1;
    }
    // The driver has no language file: plain texts in place of the page's.
    SetEngineLangTextSource([](const CString& key) -> CString {
        static const std::map<std::u16string, std::u16string> texts = {
            {u"SmsInBox", u"inbox"},    {u"SmsOutBox", u"sent"},        {u"SmsDraft", u"draft"},
            {u"SmsOthers", u"other"},   {u"CallIn", u"incoming"},       {u"CallOut", u"outgoing"},
            {u"CallNoConnect", u"missed"}, {u"CallDurationS", u"%ds"}, {u"CallDurationM", u"%dm%ds"}};
        const auto it = texts.find(key.Str());
        return it == texts.end() ? CString() : CString(it->second);
    });

    CDriverHost host(kind->second);
    CSqliteRecordScanner scanner(&host);
    const int32_t error =
        ScanPhoneDatabaseFile(&host.m_Reader, &scanner, host.m_Kind, path, &host.m_PhoneId, &host.m_NameId, false);
    if (error != 0) {
        std::fprintf(stderr, "dravolin-phonedb: cannot scan the table \"%s\" of %s (error %d)\n",
                     CString(TableOfDatabaseKind(host.m_Kind)).ToUtf8().c_str(), argv[2], error);
        return 1;
    }
    // A copy cut short is read as far as it goes; the list says so before its rows.
    if (scanner.IsIncompleteCopy())
        std::printf("#incomplete copy: %u of %u pages, the rows of the pages that are there\n", scanner.GetPageCount(),
                    scanner.GetDeclaredPageCount());
    std::string header = "#state";
    for (const CString& h : ResultHeaders(host.m_Kind))
        header += "\t" + h.ToUtf8();
    std::printf("%s\n", header.c_str());
    int deleted = 0;
    const PhoneRowList& rows = scanner.GetRows();
    for (size_t i = 0; i < rows.Count(); ++i) {
        const PhoneRowRecord& row = *rows.At(i);
        deleted += row.m_Deleted ? 1 : 0;
        std::string line = row.m_Deleted ? "deleted" : "live";
        for (const CString& cell : MakeResultCells(host.m_Kind, row, static_cast<int32_t>(i + 1)))
            line += "\t" + Escape(cell);
        std::printf("%s\n", line.c_str());
    }
    std::printf("rows %zu, deleted %d\n", rows.Count(), deleted);
    return 0;
}
