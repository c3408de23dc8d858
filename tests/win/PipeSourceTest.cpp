// A pipe given as a source under Windows: refused at once, where its reads would wait for a writer.
#include "platform/Errors.h"
#include "platform/RawFile.h"
#include "support/TestSupport.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

TEST(PipeSource, IsRefusedAndAFileIsNot) {
    const std::wstring name = L"\\\\.\\pipe\\dravolin-source-" + std::to_wstring(::GetCurrentProcessId());
    HANDLE server = ::CreateNamedPipeW(name.c_str(), PIPE_ACCESS_OUTBOUND, PIPE_TYPE_BYTE | PIPE_WAIT, 1, 4096, 4096,
                                       0, nullptr);
    ASSERT_NE(server, INVALID_HANDLE_VALUE);
    CRawFile pipe;
    EXPECT_EQ(pipe.Open(CString::FromW(name.c_str())), kErrorNotSupported);
    EXPECT_FALSE(pipe.IsOpen());
    ::CloseHandle(server);

    CTempFolder folder;
    const CString file = folder.Join(u"image.img");
    ASSERT_TRUE(WriteBytes(file, std::vector<uint8_t>(512, 7)));
    CRawFile image;
    EXPECT_EQ(image.Open(file), kErrorSuccess);
}
