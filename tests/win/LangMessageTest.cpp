// The message-box helpers' decisions that need no window.
#include "app/MessageKeys.h"
#include "app/win32/LangMessage.h"

#include <windows.h>

#include <gtest/gtest.h>

TEST(LangMessage, FormatLastErrorShowsNothingWithoutAnError) {
    // Right after a call that succeeded the thread's last error is 0: no box, and 0 comes back.
    ::SetLastError(0);
    EXPECT_EQ(FormatLastError(nullptr, u"CreateFile", 0), 0);
}

TEST(LangMessage, DecodesTheTableEntriesToTheirKeys) {
    EXPECT_EQ(DecodeMessageKey(g_MessageKeyTable.UninstText), u"UninstText");
    EXPECT_EQ(DecodeMessageKey(g_MessageKeyTable.SelectDisk), u"SelectDisk");
    EXPECT_EQ(DecodeMessageKey(nullptr), u"");
}
