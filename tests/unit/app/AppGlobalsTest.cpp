// The command-line switches: plain, case-sensitive sub-string searches over the whole line.
#include "app/AppGlobals.h"

#include <gtest/gtest.h>

// Feeds ApplyCommandLine a table of command lines and compares the two globals it sets. The filter
// is expected to hold everything after its switch, quotes and later switches included.
TEST(AppGlobals, AppliesTheSwitchesAsSubStringSearches) {
    struct tagCase {
        const char16_t* commandLine;
        unsigned char debug;
        const char16_t* filter;
    } const cases[] = {
        {u"/pathfile:Docs /debug", 1, u"Docs /debug"},
        {u"/Debug", 0, u""},
        {u"/debugger", 1, u""},
        {u"\"C:\\Dravolin.exe\" /pathfile:\"My Docs\"", 0, u"\"My Docs\""},
        {u"/pathfile:", 0, u""},
        {u"/PathFile:Docs", 0, u""},
        {u"", 0, u""},
    };
    // The globals outlive this test, so their values are kept for the restore at the end.
    const unsigned char savedDebug = g_DebugMode;
    const CString savedFilter = g_PathFilter;
    for (const auto& c : cases) {
        // Without this reset, the debug mode set by the first row would still show in the "/Debug"
        // row.
        g_DebugMode = 0;
        g_PathFilter.Empty();
        ApplyCommandLine(c.commandLine);
        EXPECT_EQ(c.debug, g_DebugMode) << CString(c.commandLine).ToUtf8();
        EXPECT_EQ(CString(c.filter).ToUtf8(), g_PathFilter.ToUtf8()) << CString(c.commandLine).ToUtf8();
    }
    g_DebugMode = savedDebug;
    g_PathFilter = savedFilter;
}
