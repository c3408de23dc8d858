// Sources that are not files: a FIFO or a terminal given as the image or as the scan-result file is
// refused at once, where a read of it would wait for a writer for ever.
#include "engine/resultfile/ResultFileReader.h"
#include "platform/Errors.h"
#include "platform/FileOps.h"
#include "platform/OutputFile.h"
#include "platform/RawFile.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

TEST(UnreadableSource, OnlyFilesAndDevicesOpen) {
    CTempFolder folder;
    const CString file = folder.Join(u"image.img");
    {
        COutputFile out;
        ASSERT_EQ(out.Create(file), 0u);
        ASSERT_EQ(out.Write("yoq000001", 9), 0u);
        ASSERT_EQ(out.Close(), 0u);
    }
    const std::string fifo = folder.Join(u"fifo").ToUtf8();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string linked = folder.Join(u"link").ToUtf8();
    ASSERT_EQ(::symlink(fifo.c_str(), linked.c_str()), 0);
    // A FIFO with a writer waiting on it, whose reads would wait for that writer's bytes.
    const std::string written = folder.Join(u"written").ToUtf8();
    ASSERT_EQ(::mkfifo(written.c_str(), 0600), 0);
    const int writer = ::open(written.c_str(), O_RDWR | O_NONBLOCK);
    ASSERT_GE(writer, 0);

    const struct {
        const char* what;
        CString path;
        uint32_t error;
    } cases[] = {
        {"a regular file", file, kErrorSuccess},
        {"a folder", folder.Path(), kErrorAccessDenied},
        {"a FIFO without a writer", CString::FromUtf8(fifo), kErrorNotSupported},
        {"a link to a FIFO", CString::FromUtf8(linked), kErrorNotSupported},
        {"a FIFO with a writer", CString::FromUtf8(written), kErrorNotSupported},
        {"a character device", u"/dev/null", kErrorNotSupported},
    };
    for (const auto& c : cases) {
        CRawFile raw;
        EXPECT_EQ(raw.Open(c.path), c.error) << c.what;
        EXPECT_EQ(raw.IsOpen(), c.error == kErrorSuccess) << c.what;
        // The scan-result reader opens its file the same way: a FIFO is a file it cannot open.
        if (c.error != kErrorSuccess) {
            CResultFileReader reader(CResultFileKey(CString(u"C:\\")));
            int mode = 0;
            EXPECT_EQ(reader.ReadFileMode(c.path, &mode), ELoadResult::kCannotOpen) << c.what;
            tagLoadedResult loaded;
            EXPECT_EQ(reader.Read(c.path, &loaded), ELoadResult::kCannotOpen) << c.what;
        }
    }
    ::close(writer);
}
#endif
