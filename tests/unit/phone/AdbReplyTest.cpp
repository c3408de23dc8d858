// The reply decisions and the storage parsers, on replies as adb's terminal prints them ("\r\r\n").
#include "phone/AdbCommand.h"
#include "phone/AdbReply.h"

#include <gtest/gtest.h>

namespace {

// Feeds recorded adb and interpreter replies to MatchReply and checks its verdict, the error text
// and the partition list it fills. The storage replies build on each other: the partition, mount
// and disk-free replies go into one list, and the later ones add to what the earlier ones left.
// The last test covers the opposite direction, where CAdbCommandBuilder makes the lines to be
// typed or refuses them with an error code. The folder, and the interpreter prompt made from it,
// are shared constants.
const CString kFolder(u"C:\\Program Files\\C#Tools");
// The folder contains "#", the same character that ends the phone's root prompt. Matching against
// this prompt therefore shows whether a state confuses the interpreter with the phone's shell.
const CString kPrompt = MakeShellPrompt(kFolder); // "C:\Program Files\C#Tools\ADBshell>"

struct tagReplyCase {
    const char* name;
    int32_t state;
    std::u16string reply; ///< "$P" stands for the interpreter's prompt
    // 1 means the awaited reply has come, 0 that the command failed, and -1 that nothing is
    // decided yet and the caller has to read on.
    int result;
    const char16_t* error; ///< expected error text after a failure
};

// Builds the reply around the prompt that MakeShellPrompt gives, so the tables do not repeat its
// format.
CString Expand(const std::u16string& reply) {
    CString text(reply);
    text.Replace(CString(u"$P"), kPrompt);
    return text;
}

} // namespace

TEST(AdbReply, DecidesEveryStateByItsRules) {
    // Several failing replies also end with the prompt, which alone means success for some states.
    // "pull missing" must thus be recognised by "error:" despite its "$P". A bare prompt means
    // success for ReplyKillServer but failure for ReplyInstall, which needs "Success". An unknown
    // state stays undecided even though its text holds a prompt, "#" and "$".
    const tagReplyCase cases[] = {
        {"immediate", ReplyImmediate, u"", 1, u""},
        {"cd lands", ReplyChangeFolder, u"\r\n$P", 1, u""},
        {"cd waits", ReplyChangeFolder, u"cd /d \"x\"", -1, u""},
        {"cd fails in Chinese", ReplyChangeFolder, u"系统找不到指定的路径。\r\n", 0, u""},
        {"cd fails in English", ReplyChangeFolder, u"The system cannot find the path specified.\r\n$P", 0, u""},
        {"cat done", ReplyCopyToCard, u"cat x > y\r\r\nroot@phone:/ # ", 1, u""},
        {"cat denied", ReplyCopyToCard, u"cat: x: Permission denied\r\r\n", 0, u"Permission denied"},
        {"cat waits on the folder's #", ReplyCopyToCard, u"$P", -1, u""},
        {"pull done", ReplyPull, u"1234 KB/s (20480 bytes in 0.016s)\r\n$P", 1, u""},
        {"pull missing", ReplyPull, u"remote object '/mnt/sdcard/yoq_s.db' does not exist\r\nerror: x\r\n$P", 0, u"error:"},
        {"pull waits", ReplyPull, u"1234 KB/s", -1, u""},
        {"kill-server", ReplyKillServer, u"$P", 1, u""},
        {"shell $", ReplyPhoneShell, u"shell@phone:/ $ ", 1, u""},
        {"shell: the folder's # is not the phone's", ReplyPhoneShell, u"$P", -1, u""},
        {"shell not found", ReplyPhoneShell, u"error: device not found\r\n$P", 0, u"device not found"},
        {"shell offline", ReplyPhoneShell, u"error: device offline\r\n$P", 0, u"device offline"},
        {"shell other error", ReplyPhoneShell, u"error: more than one device\r\n$P", 0, u""},
        {"su $ then #", ReplyRoot, u"su\r\r\nshell@phone:/ $ su\r\r\nroot@phone:/ # ", 1, u""},
        {"su refused", ReplyRoot, u"su\r\r\n/system/bin/sh: su: not found\r\r\n127|shell@phone:/ $ ", 0, u"su: not found"},
        {"leave root", ReplyLeaveRoot, u"exit\r\r\nshell@phone:/ $ ", 1, u""},
        {"busybox present", ReplyBusybox, u"BusyBox v1.22.1 (2014-01-25) multi-call binary.\r\r\n$P", 1, u""},
        {"busybox missing", ReplyBusybox, u"/system/bin/sh: busybox: not found\r\r\n$P", 0, u"busybox: not found"},
        {"install done", ReplyInstall, u"\tpkg: /data/local/tmp/busybox.apk\r\nSuccess\r\n$P", 1, u""},
        {"install exists", ReplyInstall, u"Failure [INSTALL_FAILED_ALREADY_EXISTS]\r\n$P", 0, u"INSTALL_FAILED_ALREADY_EXISTS"},
        {"install other", ReplyInstall, u"Failure [INSTALL_FAILED_INSUFFICIENT_STORAGE]\r\n$P", 0, u""},
        {"install no reply", ReplyInstall, u"$P", 0, u""},
        {"activity missing", ReplyStartActivity, u"Error: Activity class {x} does not exist.\r\r\n$P", 0, u"does not exist."},
        {"activity started", ReplyStartActivity, u"Starting: Intent { cmp=x }\r\r\n$P", 1, u""},
        {"listen echo", ReplyPhoneListen, u"busybox nc -l -s 127.0.0.1 -p 52330 -e dd if=/x\r\r\n", 1, u""},
        {"transfer back at #", ReplyTransferEnd, u"\r\r\n123+0 records in\r\r\nroot@phone:/ # ", 1, u""},
        {"transfer shell ended", ReplyTransferEnd, u"\r\n$P", 0, u"copy file error"},
        {"sdcard", ReplySdcard, u"/system/bin/sh: /mnt/sdcard: can't execute: Is a directory\r\r\n$P", 1, u""},
        {"no sdcard", ReplySdcard, u"/system/bin/sh: /mnt/sdcard: not found\r\r\n$P", 0, u""},
        {"unknown state", 99, u"$P # $", -1, u""},
    };
    for (const tagReplyCase& c : cases) {
        // Changing the folder is the step that learns the prompt, so it starts with an empty one.
        // The other states match against the prompt already known.
        CString prompt = c.state == ReplyChangeFolder ? CString() : kPrompt;
        // Seeded so that a failure without a text of its own has to clear the old one; otherwise
        // "stale" would survive and fail the comparison.
        CString error(u"stale");
        PhonePartitionList partitions;
        const int result = MatchReply(c.state, Expand(c.reply), kFolder, &prompt, &error, &partitions);
        EXPECT_EQ(result, c.result) << c.name;
        // The error text is checked for failures only, so the tests promise nothing about it after
        // success or while waiting.
        if (result == 0) {
            EXPECT_EQ(error, CString(c.error)) << c.name;
        }
    }
}

// One list goes through all three replies, so the order matters: the counts and the kind 2 entry
// checked later depend on what the earlier replies added.
TEST(AdbReply, ParsesTheStorageReplies) {
    CString prompt = kPrompt;
    CString error;
    PhonePartitionList list;
    // Only whole devices become entries. Of the three rows mmcblk0 and mmcblk1 are taken, while
    // mmcblk0p1, a partition inside the first, is passed over. The size is the #blocks column
    // unchanged.
    const CString partitions = Expand(u"major minor  #blocks  name\r\r\n\r\r\n 179        0    7634944 mmcblk0\r\r\n"
                                      u" 179        1      16384 mmcblk0p1\r\r\n 179       32   15558144 mmcblk1\r\r\n$P");
    ASSERT_EQ(MatchReply(ReplyPartitions, partitions, kFolder, &prompt, &error, &list), 1);
    ASSERT_EQ(list.Count(), 2u);
    EXPECT_EQ(list.At(0)->m_Size, 7634944u);
    EXPECT_EQ(list.At(0)->m_DevicePath, CString(u"/dev/block/mmcblk0"));
    EXPECT_EQ(list.At(1)->m_Kind, 1);
    EXPECT_EQ(list.At(1)->m_Size, 15558144u);

    // The device is taken from the line whose mount point is /data, and becomes the entry of kind
    // 2.
    const CString mounts = Expand(u"rootfs / rootfs ro,relatime 0 0\r\r\ntmpfs /dev tmpfs rw,nosuid,relatime,mode=755 0 0\r\r\n"
                                  u"/dev/block/platform/msm_sdcc.1/by-name/userdata /data ext4 rw,nosuid,nodev 0 0\r\r\n$P");
    ASSERT_EQ(MatchReply(ReplyMounts, mounts, kFolder, &prompt, &error, &list), 1);
    ASSERT_NE(list.FindKind(2), nullptr);
    EXPECT_EQ(list.FindKind(2)->m_DevicePath, CString(u"/dev/block/platform/msm_sdcc.1/by-name/userdata"));

    const CString df = Expand(u"Filesystem  Size   Used   Free   Blksize\r\r\n/dev  450.1M  32.0K  450.1M  4096\r\r\n"
                              u"/data  12.5G  3.2G  9.3G  4096\r\r\n/cache  600.0M  8.0M  592.0M  4096\r\r\n$P");
    ASSERT_EQ(MatchReply(ReplyDiskFree, df, kFolder, &prompt, &error, &list), 1);
    // Sizes are kept in units of 1024 bytes, so 12.5G becomes 12.5 * 1024 * 1024 = 13107200.
    EXPECT_EQ(list.FindKind(2)->m_Size, 13107200u);
    // Two devices plus the /data entry. The disk-free reply filled in the size of the existing
    // kind 2 entry instead of adding another.
    EXPECT_EQ(list.Count(), 3u);

    // A fresh list shows that the disk-free reply can create the kind 2 entry by itself, with no
    // mount reply before it.
    PhonePartitionList mixed;
    ASSERT_EQ(MatchReply(ReplyDiskFree, Expand(u"/data  900.0M  1.5G  1.0G  4096\r\r\n$P"), kFolder, &prompt, &error, &mixed), 1);
    EXPECT_EQ(mixed.FindKind(2)->m_Size, 1572864u); // the first G is the used column's

    // The kind follows the device name, not the position in the list: mmcblk1 keeps kind 1 even
    // when it is the only entry, at index 0.
    PhonePartitionList onlySecond;
    ASSERT_EQ(MatchReply(ReplyPartitions, Expand(u"\r\r\n 179 32 15558144 mmcblk1\r\r\n$P"), kFolder, &prompt, &error,
                         &onlySecond), 1);
    ASSERT_EQ(onlySecond.Count(), 1u);
    EXPECT_EQ(onlySecond.At(0)->m_Kind, 1);
}

// Each reply in the table must give 0 and also leave no kind 2 entry, because callers look the
// data partition up in the list. "no line before /data" fails although its device is well formed,
// since the /data line has to follow another one.
TEST(AdbReply, RefusesHostileStorageReplies) {
    CString prompt = kPrompt;
    CString error;
    const struct {
        const char* name;
        int32_t state;
        std::u16string reply;
    } cases[] = {
        {"a command after the device", ReplyMounts, u"none /proc proc rw 0 0\r\r\n/dev/x;reboot /data ext4 rw 0 0\r\r\n$P"},
        {"a device outside /dev/block", ReplyMounts, u"none /proc proc rw 0 0\r\r\n/sdcard/x /data ext4 rw 0 0\r\r\n$P"},
        {"a parent folder", ReplyMounts, u"none /proc proc rw 0 0\r\r\n/dev/block/../../system/bin/sh /data ext4 rw 0 0\r\r\n$P"},
        {"quotes and blanks", ReplyMounts, u"a 0 0\r\r\n/dev/block/\"a b\" /data ext4 rw 0 0\r\r\n$P"},
        {"no line before /data", ReplyMounts, u"/dev/block/mmcblk0p9 /data ext4 rw 0 0\r\r\n$P"},
        {"a negative size", ReplyDiskFree, u"/data  -12.5G  3.2G\r\r\n$P"},
        {"a size beyond any phone", ReplyDiskFree, u"/data  99999999999999999999G\r\r\n$P"},
        {"no unit", ReplyDiskFree, u"/data  12345  67\r\r\n$P"},
        {"not found", ReplyDiskFree, u"error: device not found\r\n$P"},
    };
    for (const auto& c : cases) {
        // A new list for each case, so an entry left by one case cannot affect the next.
        PhonePartitionList list;
        EXPECT_EQ(MatchReply(c.state, Expand(c.reply), kFolder, &prompt, &error, &list), 0) << c.name;
        EXPECT_EQ(list.FindKind(2), nullptr) << c.name;
    }
    PhonePartitionList list;
    // Bad rows in a partition reply are skipped one by one, so the reply itself still succeeds and
    // the list stays empty. The second size has twenty digits and is beyond what 64 bits can hold.
    ASSERT_EQ(MatchReply(ReplyPartitions, Expand(u"\r\r\n 179 0 -5 mmcblk0\r\r\n 179 0 99999999999999999999 mmcblk1\r\r\n$P"),
                         kFolder, &prompt, &error, &list), 1);
    EXPECT_EQ(list.Count(), 0u);
}

// Counting starts at one, and zero is treated like one. In "a0 0b0 0c" the text "0 0" stands at 1
// and 5, so n = 2 gives 5 and n = 3 finds nothing.
TEST(AdbReply, FindsTheNthText) {
    const CString text(u"a0 0b0 0c");
    EXPECT_EQ(FindNthText(text, CString(u"0 0"), 0), 1);
    EXPECT_EQ(FindNthText(text, CString(u"0 0"), 1), 1);
    EXPECT_EQ(FindNthText(text, CString(u"0 0"), 2), 5);
    EXPECT_EQ(FindNthText(text, CString(u"0 0"), 3), -1);
    // A negative number asks for the last occurrence.
    EXPECT_EQ(FindNthText(text, CString(u"0 0"), -1), 5);
    EXPECT_EQ(FindNthText(CString(), CString(u"a"), 0), -1);
    // An empty search text is not found, rather than matching at the start.
    EXPECT_EQ(FindNthText(text, CString(), 0), -1);
}

TEST(AdbCommandBuilder, GivesTheEngineLinesAndRefusesWhatTheInterpreterWouldRead) {
    // A code page that carries ASCII and the CJK ideographs only, as 936 does for these tests.
    CAdbCommandBuilder builder([](const CString& text, std::string* bytes) {
        // Cleared first, so bytes from an earlier conversion cannot end up in this one.
        bytes->clear();
        for (int i = 0; i < text.GetLength(); ++i) {
            // This is one UTF-16 unit. Characters outside the basic plane come as surrogate pairs,
            // which lie in neither accepted range, so they are refused too.
            const char16_t c = text[i];
            if (c < 0x80)
                bytes->push_back(static_cast<char>(c));
            else if (c >= 0x4E00 && c <= 0x9FFF)
                bytes->append("\xB0\xA1");
            else
                return false; // no exact form (a full-width quote would become a quote by best fit)
        }
        return true;
    });
    CString line;
    // The quotes keep the blanks, "&" and parentheses of the path as plain text for cmd. The line
    // end belongs to the command, since the line is typed into the interpreter's input.
    ASSERT_TRUE(builder.ChangeFolder(CString(u"C:\\Program Files\\A & B (x86)"), &line));
    EXPECT_EQ(line, CString(u"cd /d \"C:\\Program Files\\A & B (x86)/ADBshell\"\r\n"));
    ASSERT_TRUE(builder.Pull(CString(u"/mnt/sdcard"), CString(u"yoq_s.db"), CString(u"C:\\Users\\李\\yoq_s.db"), &line));
    EXPECT_EQ(line, CString(u"adb pull /mnt/sdcard/yoq_s.db \"C:\\Users\\李\\yoq_s.db\"\r\n"));
    ASSERT_TRUE(builder.Remove(CString(u"/mnt/sdcard"), CString(u"yoq_s.db"), &line));
    EXPECT_EQ(line, CString(u"adb shell rm /mnt/sdcard/yoq_s.db\r\n"));
    // Unlike the pull and remove lines, this one has no "adb" in front: it is meant for the
    // phone's own shell, once "adb shell" has been entered.
    ASSERT_TRUE(builder.CopyToCard(CString(u"/data/data/com.android.providers.telephony/databases/mmssms.db"),
                                   CString(u"/mnt/sdcard"), CString(u"yoq_s.db"), &line));
    EXPECT_EQ(line, CString(u"cat /data/data/com.android.providers.telephony/databases/mmssms.db > /mnt/sdcard/yoq_s.db\r\n"));
    ASSERT_TRUE(builder.PhoneListen(CString(u"/dev/block/mmcblk0p25"), &line));
    EXPECT_EQ(line, CString(u"busybox nc -l -s 127.0.0.1 -p 52330 -e dd if=/dev/block/mmcblk0p25\r\n"));
    // Must name the same address and port as the PhoneListen line above, since the two are the
    // ends of one transfer.
    ASSERT_TRUE(builder.Receive(CString(u"D:\\images/userdata.img"), &line));
    EXPECT_EQ(line, CString(u"nc 127.0.0.1 52330 > \"D:\\images/userdata.img\"\r\n"));

    // Quoting does not help against these characters: cmd expands "%" inside quotes too, a quote
    // in the path would end the quoted part, and a line end would start a second command. The last
    // two rows pass the character check but have no exact form in the code page.
    const struct {
        const char16_t* folder;
        EAdbCommandError error;
    } refused[] = {
        {u"C:\\100%DATA%", EAdbCommandError::kUnsafeCharacter},
        {u"C:\\a\"&calc&\"", EAdbCommandError::kUnsafeCharacter},
        {u"C:\\wow!", EAdbCommandError::kUnsafeCharacter},
        {u"C:\\a^b", EAdbCommandError::kUnsafeCharacter},
        {u"C:\\a\r\nformat", EAdbCommandError::kUnsafeCharacter},
        {u"C:\\\uFF02quoted\uFF02", EAdbCommandError::kNotConvertible},
        {u"C:\\Ünïcode", EAdbCommandError::kNotConvertible},
    };
    for (const auto& r : refused) {
        // Preset so that a refused build can be seen to leave the output alone; a half-built line
        // must never reach the caller.
        line = u"unchanged";
        EXPECT_FALSE(builder.ChangeFolder(CString(r.folder), &line)) << CString(r.folder).ToUtf8();
        EXPECT_EQ(builder.GetLastError(), r.error) << CString(r.folder).ToUtf8();
        EXPECT_EQ(line, CString(u"unchanged"));
    }
    // Text for the phone has its own rule and error code: ";" would end the command there and
    // start another.
    EXPECT_FALSE(builder.PhoneListen(CString(u"/dev/block/x;reboot"), &line));
    EXPECT_EQ(builder.GetLastError(), EAdbCommandError::kNotPhoneText);
    // 240 characters of folder make the line 259 bytes; one more is refused, not cut.
    const CString fits = u"C:\\" + CString(u'a', 237);
    ASSERT_TRUE(builder.ChangeFolder(fits, &line));
    // The folder has 3 + 237 = 240 characters. The command and opening quote add 7, "/ADBshell" 9,
    // the closing quote 1 and the line end 2, which makes 259.
    EXPECT_EQ(line.GetLength(), 259);
    EXPECT_FALSE(builder.ChangeFolder(fits + u"a", &line));
    EXPECT_EQ(builder.GetLastError(), EAdbCommandError::kTooLong);
}
