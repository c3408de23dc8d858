// The user's settings of "Config.ini".
#include "app/ConfigSetting.h"

#include "app/AppGlobals.h"
#include "platform/Format.h"
#include "platform/Profile.h"

// Holds the user's settings in memory and mirrors them to an ini file. Load settles the file path
// first, and the later reads and writes go through helpers that check this path, so Load must come
// after the data folder is set. A setter changes the field and then writes its key, ignoring the
// result, so a failed write still leaves the new value in force for this run.
CConfigSetting g_ConfigSetting;

namespace {

constexpr char16_t kSetting[] = u"Setting";
/// "BadSectorValue" is read into 16 characters and a terminator.
constexpr uint32_t kBadSectorValueCapacity = CConfigSetting::kBadSectorValueLength + 1;

} // namespace

void CConfigSetting::Load() {
    // MakeDataPath without a data folder would name the root of the current drive, which may be the
    // volume being recovered: the file then stays unset and nothing is written.
    m_IniPath = g_DataDir.IsEmpty() ? CString() : MakeDataPath(u"Config.ini");
    m_Reserved = 0;
    m_NoticeAllowed = 1;
    // Passing the stored number through the setter applies the same range check as a user's
    // choice; write is false because the value has just come from the file. A refused number
    // leaves the field as it was, 512 on a first Load.
    SetClusterSize(ReadInt(kSetting, u"ClusterSize", 512), false);
    ViewMode = ReadInt(kSetting, u"ViewMode", 1);
    EnablePreviewer = ReadInt(kSetting, u"EnablePreviewer", 0);
    EnableSkipBadSector = ReadInt(kSetting, u"EnableSkipBadSector", 0);
    SkipBadSectorNums = ReadInt(kSetting, u"SkipBadSectorNums", 32);
    EnableUSNJournal = ReadInt(kSetting, u"EnableUSNJournal", 0);
    const CString fallback(u"UNREADABLESECTOR");
    BadSectorValue = m_IniPath.IsEmpty() ? fallback
                                         : ReadProfileText(kSetting, u"BadSectorValue", fallback,
                                                           kBadSectorValueCapacity, m_IniPath);
}

void CConfigSetting::SetViewMode(int mode) {
    ViewMode = mode;
    (void)WriteInt(kSetting, u"ViewMode", mode);
}

void CConfigSetting::SetClusterSize(int size, bool write) {
    // A negative size turns into a huge unsigned number, so the one upper limit refuses it too.
    // Zero passes, the largest size accepted is 15872 (31 * 512), and 16384 is refused.
    const uint32_t asUnsigned = static_cast<uint32_t>(size);
    if (asUnsigned > 0x3FFF || asUnsigned % 512 != 0)
        return;
    ClusterSize = size;
    if (write)
        (void)WriteInt(kSetting, u"ClusterSize", size);
}

void CConfigSetting::SetEnablePreviewer(int enable) {
    EnablePreviewer = enable;
    (void)WriteInt(kSetting, u"EnablePreviewer", enable);
}

void CConfigSetting::SetSkipBadSectorNums(int count) {
    SkipBadSectorNums = count;
    (void)WriteInt(kSetting, u"SkipBadSectorNums", count);
}

void CConfigSetting::SetEnableSkipBadSector(int enable) {
    EnableSkipBadSector = enable;
    (void)WriteInt(kSetting, u"EnableSkipBadSector", enable);
}

void CConfigSetting::SetBadSectorValue(const CString& text) {
    // The cut text is what gets written as well, so the field and the file agree and the value
    // fits the capacity used by Load.
    BadSectorValue = text.Left(kBadSectorValueLength);
    (void)WriteString(kSetting, u"BadSectorValue", BadSectorValue);
}

void CConfigSetting::SetEnableUSNJournal(int enable) {
    EnableUSNJournal = enable;
    (void)WriteInt(kSetting, u"EnableUSNJournal", enable);
}

bool CConfigSetting::WriteInt(const CString& section, const CString& key, int value) const {
    return WriteString(section, key, FormatText(u"%d", value));
}

bool CConfigSetting::WriteString(const CString& section, const CString& key, const CString& text) const {
    // An unset path stops the write here, which covers WriteInt and the setters, since they all
    // end in this method.
    if (m_IniPath.IsEmpty())
        return false;
    return WriteProfileText(section, key, text, m_IniPath);
}

int CConfigSetting::ReadInt(const CString& section, const CString& key, int defaultValue) const {
    if (m_IniPath.IsEmpty())
        return defaultValue;
    return ReadProfileInt(section, key, defaultValue, m_IniPath);
}
