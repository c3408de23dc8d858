// Installing a carried file: written only when missing or different, never exposed half-written.
#include "app/FileInstall.h"
#include "platform/FileOps.h"
#include "platform/System.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

// The zero at index 4 matters: a comparison that stopped there like a C string would miss the
// change in the last byte of the case below.
const std::vector<uint8_t> kPayload = {'P', 'K', 3, 4, 0, 1, 2, 3, 4, 5, 6, 7};

} // namespace

TEST(FileInstall, WritesOnlyWhatIsMissingOrDifferent) {
    CTempFolder dir;
    const CString path = dir.Join(u"SKIN.zip");
    struct {
        const char* what;
        std::vector<uint8_t> before; // empty: no file
        // This tells a missing file from an empty one, since both have no bytes in the field
        // above.
        bool exists;
        EFileInstall expected;
    } cases[] = {
        {"missing", {}, false, EFileInstall::kWritten},
        {"identical", kPayload, true, EFileInstall::kAlreadyCurrent},
        {"same size, one byte changed",
         {'P', 'K', 3, 4, 0, 1, 2, 3, 4, 5, 6, 8},
         true,
         EFileInstall::kWritten},
        {"cut short", {'P', 'K', 3}, true, EFileInstall::kWritten},
        {"longer", {'P', 'K', 3, 4, 0, 1, 2, 3, 4, 5, 6, 7, 9}, true, EFileInstall::kWritten},
        {"empty", {}, true, EFileInstall::kWritten},
    };
    for (const auto& c : cases) {
        (void)DeleteFileAt(path);
        // The file of the round before is deleted first, so a case without a file really starts
        // with none.
        if (c.exists) {
            ASSERT_TRUE(WriteBytes(path, c.before));
        }
        EXPECT_EQ(InstallFileIfDifferent(path, kPayload.data(), kPayload.size()), c.expected) << c.what;
        EXPECT_EQ(ReadBytes(path), kPayload) << c.what;
        // The new content passes through a temporary name beside the target, and that name must be
        // gone whether the file was written or found current.
        EXPECT_FALSE(FileExists(dir.Join(u"SKIN.zip.new0"))) << c.what;
    }
}

TEST(FileInstall, StepsAroundATemporaryNameLeftByAnotherRun) {
    CTempFolder dir;
    const CString path = dir.Join(u"SKIN.zip");
    const std::vector<uint8_t> stale = {1, 2, 3};
    // The first temporary name is taken before the install starts, as if another run had stopped
    // halfway or were still at work.
    ASSERT_TRUE(WriteBytes(dir.Join(u"SKIN.zip.new0"), stale));
    EXPECT_EQ(InstallFileIfDifferent(path, kPayload.data(), kPayload.size()), EFileInstall::kWritten);
    EXPECT_EQ(ReadBytes(path), kPayload);
    // The foreign file keeps its bytes: the install moves on to another name instead of
    // overwriting or deleting it. The next name, ending in new1, must not be left behind either.
    EXPECT_EQ(ReadBytes(dir.Join(u"SKIN.zip.new0")), stale);
    EXPECT_FALSE(FileExists(dir.Join(u"SKIN.zip.new1")));
}

TEST(FileInstall, FailsWhenTheFolderIsMissing) {
    CTempFolder dir;
    // The folder is named but not created. The install has to report failure rather than make the
    // folder itself.
    const CString path = dir.Join(u"gone") + PathSeparator() + CString(u"SKIN.zip");
    EXPECT_EQ(InstallFileIfDifferent(path, kPayload.data(), kPayload.size()), EFileInstall::kFailed);
    EXPECT_FALSE(FileHoldsBytes(path, kPayload.data(), kPayload.size()));
}
