// The phone pages' click table, storage rows and helper addresses.
#include "ui/PhonePages.h"

#include <gtest/gtest.h>

// Checks the phone pages' decisions as plain functions, without a window or a phone. A control
// name is mapped to a command and the command to a database kind, a storage entry becomes a row
// text, and an address is accepted or refused before it is opened.
TEST(PhonePages, EveryControlOfThePagesHasItsCommandAndOtherNamesNone) {
    struct {
        const char16_t* name;
        EPhoneCommand command;
        int32_t kind;
    } cases[] = {
        {u"btn_MobileRecoverSms", EPhoneCommand::kScanSms, 1},
        {u"btn_MobileRecoverContact", EPhoneCommand::kScanContacts, 2},
        {u"btn_MobileRecoverCall", EPhoneCommand::kScanCalls, 3},
        {u"btn_MobilePauseConnect", EPhoneCommand::kCancel, 0},
        {u"btn_MobileCancel", EPhoneCommand::kCancel, 0},
        {u"btn_MobileReconnect", EPhoneCommand::kReconnect, 0},
        {u"btn_MobileExport", EPhoneCommand::kExport, 0},
        {u"check_ShowDelete", EPhoneCommand::kShowDeleted, 0},
        {u"btn_MobileImageDisk", EPhoneCommand::kImageDisk, 0},
        // Names of the other pages, and near misses, do nothing here.
        {u"btnNext_DiskListCtrl", EPhoneCommand::kNone, 0},
        {u"btn_mobileexport", EPhoneCommand::kNone, 0},
        {u"", EPhoneCommand::kNone, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PhoneCommandOfControl(c.name), c.command) << CString(c.name).ToUtf8();
        // Chains both lookups, so unknown names are covered too: kNone must give kind 0, and only
        // the three scan commands have a kind from 1 to 3.
        EXPECT_EQ(DatabaseKindOfCommand(PhoneCommandOfControl(c.name)), c.kind) << CString(c.name).ToUtf8();
    }
}

TEST(PhonePages, StorageRowsShowTheirKindAndSizeInMegabytes) {
    PhonePartitionEntry entry;
    // 3584 KiB divided by 1024 is the 3.50 MB expected in the row text.
    entry.m_Size = 3 * 1024 + 512; // KiB
    entry.m_Kind = 2;
    EXPECT_EQ(CString(MobileDiskTextKey(0)), CString(u"MobileCardInfo"));
    EXPECT_EQ(CString(MobileDiskTextKey(1)), CString(u"MobileExCardInfo"));
    EXPECT_EQ(CString(MobileDiskTextKey(2)), CString(u"MobileDataInfo"));
    // A kind outside the known ones falls back to the data text.
    EXPECT_EQ(CString(MobileDiskTextKey(7)), CString(u"MobileDataInfo"));
    EXPECT_EQ(MobileDiskRowText(u"data (%.2f MB)", entry), CString(u"data (3.50 MB)"));
    // A format that does not take one number is shown as it stands, never formatted wrongly.
    EXPECT_EQ(MobileDiskRowText(u"data %s", entry), CString(u"data %s"));
    EXPECT_EQ(MobileDiskRowText(u"data", entry), CString(u"data"));
}

TEST(PhonePages, OnlyWebAddressesOfTheHelperListAreOpened) {
    EXPECT_TRUE(IsWebAddress(u"http://example.com/root.exe"));
    EXPECT_TRUE(IsWebAddress(u"HTTPS://example.com/driver"));
    for (const char16_t* refused : {u"", u"http://", u"file:///C:/Windows/system32/cmd.exe", u"C:\\tools\\root.exe",
                                    u"cmd.exe /c del x", u"ftp://example.com/x", u"http://a\" /c calc"})
        EXPECT_FALSE(IsWebAddress(refused)) << CString(refused).ToUtf8();
}

TEST(PhonePages, AnImageScanReadsThePhoneFormatsByThePluginsOwnNames) {
    using Names = std::vector<CString>;
    const Names plugins = {u"FILE_TYPE_JPG", u"FILE_TYPE_SQLITE", u"FILE_TYPE_ZIP"};
    EXPECT_EQ(PhoneScanFormats(plugins, false),
              (Names{u"FILE_TYPE_MP3", u"FILE_TYPE_PNG", u"FILE_TYPE_JPG", u"FILE_TYPE_BMP",
                     u"FILE_TYPE_RIFF", u"FILE_TYPE_SQLITE"}));
    EXPECT_EQ(PhoneScanFormats(plugins, true), Names{u"FILE_TYPE_SQLITE"});
    // Without a plug-in that serves it, a format keeps its own name.
    EXPECT_EQ(PhoneScanFormats({}, true), Names{u"FILE_TYPE_SQLite"});
}
