// CConfigSetting: the user's settings of "Config.ini" in the data folder.
#pragma once

#include "platform/String.h"

#include <cstdint>

/// The settings record of "Config.ini". Fields keep the names of their keys; they are written only
/// through the setters, which store the field and write its key at once.
class CConfigSetting {
public:
    /// Longest "BadSectorValue" kept, in characters.
    static constexpr int kBadSectorValueLength = 16;

    /// Sets the file to "Config.ini" of the data folder, allows the updater's notices, and reads the
    /// [Setting] keys; a missing file or key leaves its default. Without a data folder the file stays
    /// unset: every key reads as its default and nothing is written.
    void Load();

    /// Stores the result-list view (1 list, other values thumbnails) and writes "ViewMode".
    void SetViewMode(int mode);
    /// Accepts a size that, taken as unsigned, is at most 0x3FFF and a multiple of 512; stores it and,
    /// with write set, writes "ClusterSize". A refused size leaves the field unchanged.
    void SetClusterSize(int size, bool write);
    void SetEnablePreviewer(int enable);
    void SetSkipBadSectorNums(int count);
    void SetEnableSkipBadSector(int enable);
    /// Stores the text cut to 16 characters and writes it.
    void SetBadSectorValue(const CString& text);
    void SetEnableUSNJournal(int enable);

    /// Writes value as decimal text into the record's file; false when it cannot be written.
    bool WriteInt(const CString& section, const CString& key, int value) const;
    /// Writes text into the record's file; false when it cannot be written.
    bool WriteString(const CString& section, const CString& key, const CString& text) const;
    /// Reads an integer of the record's file; the default when the file, the key or a number is missing.
    int ReadInt(const CString& section, const CString& key, int defaultValue) const;

    /// Whether the updater may show new-version notices and offer a pending installer (1 after Load).
    bool IsNoticeAllowed() const { return m_NoticeAllowed != 0; }
    /// The full path of "Config.ini"; empty before Load or without a data folder.
    const CString& GetIniPath() const { return m_IniPath; }

    int EnablePreviewer = 0;
    int ViewMode = 1;
    int ClusterSize = 512;
    int SkipBadSectorNums = 32;
    int EnableSkipBadSector = 0;
    CString BadSectorValue;
    int EnableUSNJournal = 0;

private:
    uint8_t m_Reserved = 0;
    uint8_t m_NoticeAllowed = 0;
    CString m_IniPath;
};

/// The one settings record, loaded at start-up before "oem.ini".
extern CConfigSetting g_ConfigSetting;
