// Traces and the debug log: the cuts of both channels, and a log that stays silent without "/debug".
#include "app/AppGlobals.h"
#include "app/Trace.h"

#include "platform/FileOps.h"
#include "platform/System.h"
#include "support/TestSupport.h"

#include <string>

namespace {

std::u16string g_Heard;

void Listen(const char16_t* text) {
    g_Heard = text;
}

/// Points the data folder at a temporary folder and restores the globals afterwards.
class LogFile : public ::testing::Test {
protected:
    LogFile() : m_SavedApp(g_AppDir), m_SavedData(g_DataDir), m_SavedDebug(g_DebugMode) {
        SetAppFolders(m_Temp.Path(), m_Temp.Path());
    }
    ~LogFile() override {
        SetAppFolders(m_SavedApp, m_SavedData);
        g_DebugMode = m_SavedDebug;
    }
    CTempFolder m_Temp;

private:
    CString m_SavedApp, m_SavedData;
    unsigned char m_SavedDebug;
};

/// True when text is "hh:mm:ss-" followed by body and CR LF.
bool IsLogLine(const std::string& line, const std::string& body) {
    if (line.size() != 9 + body.size() + 2 || line[2] != ':' || line[5] != ':' || line[8] != '-')
        return false;
    for (size_t i : {0, 1, 3, 4, 6, 7}) {
        if (line[i] < '0' || line[i] > '9')
            return false;
    }
    return line.compare(9, body.size(), body) == 0 && line.compare(line.size() - 2, 2, "\r\n") == 0;
}

} // namespace

TEST(Trace, CutsALongTraceTo511Characters) {
    SetTraceListener(&Listen);
    const CString longText(u'x', 600);
    TraceDebug(u"%s!", longText);
    SetTraceListener(nullptr);
    EXPECT_EQ(std::u16string(511, u'x'), g_Heard);
}

TEST(Trace, CutsALongLogTextTo516BytesAndKeepsCrLf) {
    const std::string line = BuildLogLine(7, 5, 9, CString(u'a', 600));
    EXPECT_TRUE(IsLogLine(line, std::string(516, 'a')));
    EXPECT_EQ(0, line.compare(0, 9, "07:05:09-"));

    // A character that takes more than one byte in the code page is never split by the cut.
    const CString mixed = CString(u"a") + CString(u'é', 600);
    const std::string cut = BuildLogLine(23, 59, 59, mixed);
    ASSERT_GE(cut.size(), 11u);
    const std::string text = cut.substr(9, cut.size() - 11);
    const CString back = AnsiToWide(text);
    EXPECT_LE(text.size(), 516u);
    EXPECT_EQ(mixed.Left(back.GetLength()), back);
    EXPECT_GT(text.size() + WideToAnsi(CString(u"é")).size(), 516u);
    EXPECT_EQ(0, cut.compare(cut.size() - 2, 2, "\r\n"));
}

TEST_F(LogFile, StaysSilentWithoutDebug) {
    g_DebugMode = 0;
    AppendLogLine(u"request failed %d", 5);
    EXPECT_FALSE(FileExists(GetLogFilePath()));
}

TEST_F(LogFile, AppendsTimeStampedLinesInOrderWithDebug) {
    g_DebugMode = 1;
    EXPECT_EQ(m_Temp.Join(u"ftlog.log"), GetLogFilePath());
    AppendLogLine(u"first %d", 1);
    AppendLogLine(u"second %s", u"line");
    const std::vector<uint8_t> bytes = ReadBytes(GetLogFilePath());
    const std::string log(bytes.begin(), bytes.end());
    const size_t split = log.find("\r\n");
    ASSERT_NE(std::string::npos, split);
    EXPECT_TRUE(IsLogLine(log.substr(0, split + 2), "first 1")) << log;
    EXPECT_TRUE(IsLogLine(log.substr(split + 2), "second line")) << log;
}
