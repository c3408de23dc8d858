// The settings of "Config.ini": defaults, a missing file, odd values and the writers.
#include "app/AppGlobals.h"
#include "app/ConfigSetting.h"

#include "platform/FileOps.h"
#include "platform/Profile.h"
#include "support/TestSupport.h"

#include <string>

namespace {

/// Points the data folder at a temporary folder and restores it afterwards.
class ConfigSetting : public ::testing::Test {
protected:
    // The initializers copy both global folders before the body redirects them, so the values kept
    // are the ones from before the test.
    ConfigSetting() : m_SavedApp(g_AppDir), m_SavedData(g_DataDir) {
        SetAppFolders(m_Temp.Path(), m_Temp.Path());
    }
    // A destructor body runs before the members are destroyed, so the globals stop pointing at
    // m_Temp while that folder still exists.
    ~ConfigSetting() override { SetAppFolders(m_SavedApp, m_SavedData); }

    CString IniPath() const { return m_Temp.Join(u"Config.ini"); }
    void WriteIni(const std::string& text) const {
        // A failed ASSERT_TRUE returns from this helper but not from the test that called it, so
        // the failure is reported and the test runs on.
        ASSERT_TRUE(WriteBytes(IniPath(), std::vector<uint8_t>(text.begin(), text.end())));
    }

    CTempFolder m_Temp;

private:
    CString m_SavedApp, m_SavedData;
};

} // namespace

TEST_F(ConfigSetting, MissingFileGivesTheDefaultsAndAllowsNotices) {
    CConfigSetting config;
    // Notices are refused until Load has run. Loading turns them on even when there is no file to
    // read.
    EXPECT_FALSE(config.IsNoticeAllowed());
    config.Load();
    EXPECT_TRUE(config.IsNoticeAllowed());
    EXPECT_EQ(IniPath(), config.GetIniPath());
    EXPECT_EQ(1, config.ViewMode);
    EXPECT_EQ(0, config.EnablePreviewer);
    EXPECT_EQ(512, config.ClusterSize);
    EXPECT_EQ(32, config.SkipBadSectorNums);
    EXPECT_EQ(0, config.EnableSkipBadSector);
    EXPECT_EQ(0, config.EnableUSNJournal);
    EXPECT_EQ("UNREADABLESECTOR", config.BadSectorValue.ToUtf8());
    EXPECT_FALSE(FileExists(IniPath())) << "loading writes nothing";
}

TEST_F(ConfigSetting, KeepsOnlyAcceptedClusterSizes) {
    // 15872 is 31 * 512 and is kept, while 16384, which is 32 * 512, falls back to 512. 1000 is no
    // multiple of 512, 0 is a valid choice of its own, and 0x400 is read as hexadecimal.
    struct tagCase {
        const char* value;
        int expected;
    } const cases[] = {
        {"4096", 4096},   {"65536", 512}, {"1000", 512},   {"-512", 512}, {"16384", 512},
        {"15872", 15872}, {"0", 0},       {"0x400", 1024}, {"", 512},
    };
    for (const auto& c : cases) {
        WriteIni(std::string("[Setting]\r\nClusterSize=") + c.value + "\r\n");
        // A new object for each value starts from the defaults, so an accepted size from an
        // earlier round cannot pass for the fallback.
        CConfigSetting config;
        config.Load();
        EXPECT_EQ(c.expected, config.ClusterSize) << c.value;
    }
}

TEST_F(ConfigSetting, ReadsOddValuesAsTheProfileFunctionsDo) {
    // The section and the first key are in lower case and one value has spaces around it, yet all
    // three must still be matched and read.
    WriteIni("[setting]\r\nviewmode=thumbs\r\nEnablePreviewer= 1 \r\nSkipBadSectorNums=\r\n"
             "EnableUSNJournal=-1\r\nBadSectorValue=0123456789ABCDEFGHIJ\r\n");
    CConfigSetting config;
    config.Load();
    EXPECT_EQ(0, config.ViewMode) << "a value that is not a number reads as 0";
    EXPECT_EQ(1, config.EnablePreviewer);
    EXPECT_EQ(32, config.SkipBadSectorNums) << "an empty value keeps the default";
    EXPECT_EQ(-1, config.EnableUSNJournal);
    // The value has 20 characters and the first 16 are kept.
    EXPECT_EQ("0123456789ABCDEF", config.BadSectorValue.ToUtf8());
}

TEST_F(ConfigSetting, SettersWriteTheirKeysAtOnce) {
    CConfigSetting config;
    config.Load();
    config.SetViewMode(2);
    config.SetClusterSize(1000, true);
    // 77 is returned when the key is absent. Had the refused call written 1000, or the fallback
    // 512, that number would come back instead.
    EXPECT_EQ(77, ReadProfileInt(u"Setting", u"ClusterSize", 77, IniPath()))
        << "a refused size is not written";
    config.SetClusterSize(4096, true);
    config.SetBadSectorValue(u"BAD SECTOR BYTES HERE");
    EXPECT_TRUE(config.WriteInt(u"main", u"HasNewInstaller", 1));
    EXPECT_EQ(1, config.ReadInt(u"main", u"HasNewInstaller", 0));

    // A second object knows nothing of the setters called on the first, so what it loads must have
    // come from the file.
    CConfigSetting again;
    again.Load();
    EXPECT_EQ(2, again.ViewMode);
    EXPECT_EQ(4096, again.ClusterSize);
    EXPECT_EQ("BAD SECTOR BYTES", again.BadSectorValue.ToUtf8());
}

TEST_F(ConfigSetting, WithoutADataFolderReadsDefaultsAndWritesNothing) {
    SetAppFolders(m_Temp.Path(), CString());
    CConfigSetting config;
    config.Load();
    EXPECT_TRUE(config.GetIniPath().IsEmpty());
    EXPECT_EQ(1, config.ViewMode);
    EXPECT_EQ("UNREADABLESECTOR", config.BadSectorValue.ToUtf8());
    // The setter still changes the value in memory when there is no path to write it to, whereas
    // WriteInt reports the failure to its caller.
    config.SetViewMode(2);
    EXPECT_EQ(2, config.ViewMode);
    EXPECT_FALSE(config.WriteInt(u"main", u"HasNewInstaller", 1));
    EXPECT_EQ(5, config.ReadInt(u"main", u"HasNewInstaller", 5));
}
