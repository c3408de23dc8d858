// Tests of the message-key table: every entry is the Base64 form of the key its member is named after.
#include "app/MessageKeys.h"

#include "app/LangFile.h"
#include "support/TestSupport.h"

#include <string>
#include <vector>

namespace {

/// Standard Base64 (RFC 4648 alphabet, "=" padding), written here so that the test does not lean on
/// the program's own decoder; empty for anything malformed.
std::string DecodeBase64(const std::string& text) {
    static const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    // A length that is not a multiple of four is refused at once, since the loop below reads four
    // characters per step. Empty text passes this check, skips the loop and also gives an empty
    // result, so callers cannot tell it from malformed text.
    if (text.size() % 4 != 0)
        return {};
    std::string out;
    for (size_t k = 0; k < text.size(); k += 4) {
        // Collects four 6-bit values into 24 bits, first character highest, which are then split
        // into up to three bytes.
        uint32_t group = 0;
        int pad = 0;
        for (size_t j = 0; j < 4; ++j) {
            const char c = text[k + j];
            size_t v = 0;
            // Padding counts only in the last group and only in its third or fourth place. It
            // leaves v at 0, so the shift below still runs and the data bits end up in their usual
            // positions. Any other character after a padding sign is malformed, as in "dA=A".
            if (c == '=' && k + 4 == text.size() && j >= 2) {
                ++pad;
            } else if (pad != 0 || (v = alphabet.find(c)) == std::string::npos) {
                return {};
            }
            group = group << 6 | static_cast<uint32_t>(v);
        }
        out += static_cast<char>(group >> 16);
        // Each padding sign drops one byte from the end of the group. For "dA==" the values 29, 0,
        // 0, 0 give 0x740000, and with two signs only the first byte, 0x74 or "t", is kept.
        if (pad < 2)
            out += static_cast<char>(group >> 8 & 0xFF);
        if (pad < 1)
            out += static_cast<char>(group & 0xFF);
    }
    return out;
}

// Pairs a member's name with the text the table holds for it. Both are borrowed pointers: the name
// is a string literal and the entry belongs to g_MessageKeyTable.
struct tagRow {
    const char* name;
    const char* entry;
};

// Makes the name and the table access from the same token, so the two cannot drift apart and a
// misspelt member does not compile.
#define ROW(member)                                                                                          \
    tagRow {                                                                                                 \
#member, g_MessageKeyTable.member                                                                    \
    }

/// One row per member of the table.
std::vector<tagRow> AllRows() {
    // The order of the rows does not matter. A member left out here still compiles, but the count
    // check in the first test then fails.
    return {
        ROW(SelectRecoverFile),
        ROW(SelectRecoverType),
        ROW(FileRecordParseErr),
        ROW(NotSupportCompressed),
        ROW(NotSupportEncrypted),
        ROW(ReadDataErr),
        ROW(CreateFileErr),
        ROW(ErrorWhenRecover),
        ROW(FileSystemUnknow),
        ROW(RecoverDiffDrive),
        ROW(DiskNoSpace),
        ROW(NoVersion),
        ROW(HasUpdate),
        ROW(Updating),
        ROW(SelectDisk),
        ROW(NTFSInvalid),
        ROW(FAT32Invalid),
        ROW(FATInvalid),
        ROW(exFATInvalid),
        ROW(ErrWhenReadSector),
        ROW(ScanningHD),
        ROW(FoundLostDrive),
        ROW(SelectLostPartition),
        ROW(inputSuggest),
        ROW(suggestOK),
        ROW(suggestFail),
        ROW(UninstText),
        ROW(NotEnoughMemory),
        ROW(ErrWhenOpenHistoryObject),
        ROW(WrongDataFile),
        ROW(WrongDisk),
        ROW(ReadResultDataError),
        ROW(AddOnlyOne),
        ROW(NoSupportVirtualDisk),
        ROW(NoSupportSaveVhdResult),
        ROW(SaveResultOk),
        ROW(InitDllFailed),
        ROW(NoFileCanRecovered),
        ROW(InstallDecoder),
        ROW(RecoverDiffDisk),
        ROW(CoverExistFile),
        ROW(RecoveFile100M),
        ROW(PreviewFile100M),
        ROW(NotCompleteRestore),
        ROW(NotRestore),
        ROW(RecoverSingleSuccess),
        ROW(UpdateFail),
        ROW(notEnoughMemory),
        ROW(ScanFailed),
        ROW(SelectRecvType),
        ROW(ScanningOtherHD),
        ROW(ErrorAccessLostParttion),
        ROW(DoDepthScan),
        ROW(unknownError),
        ROW(noDataFile),
        ROW(ChooseDataFile),
        ROW(ErrWhenDelDataFile),
        ROW(NoSupportSaveDir),
        ROW(SaveResultInterrupt),
        ROW(RecoverWhenScanning),
        ROW(StopScanToRecover),
        ROW(GoHomeWhenScanning),
        ROW(NoPartitionCanRecovered),
        ROW(InputSkipBadSector),
        ROW(DownloadCancel),
    };
}

} // namespace

TEST(MessageKeys, EveryEntryDecodesToItsMembersName) {
    const std::vector<tagRow> rows = AllRows();
    // One row per member: the table has nothing but its narrow texts.
    ASSERT_EQ(rows.size(), sizeof(tagMessageKeyTable) / sizeof(const char*));
    for (const tagRow& row : rows) {
        // Must stop the test on null, because the next line builds a std::string from the pointer.
        ASSERT_NE(row.entry, nullptr) << row.name;
        EXPECT_EQ(DecodeBase64(row.entry), row.name);
    }
    // Compares one entry with its encoded text directly, so at least this row does not depend on
    // DecodeBase64.
    EXPECT_EQ(std::string(g_MessageKeyTable.UninstText), "VW5pbnN0VGV4dA==");
}

TEST(MessageKeys, EveryEntryIsAMessageOfTheShippedFile) {
    const CString path = BuildPath("language/cn.dat");
    for (const tagRow& row : AllRows()) {
        const std::string key = DecodeBase64(row.entry);
        // Only the return value tells whether the key exists; what lands in this short buffer is
        // not looked at.
        char16_t buffer[8] = {};
        EXPECT_TRUE(ReadLangString(u"Message", CString::FromUtf8(key), u"", buffer, 8, path)) << key;
    }
}
