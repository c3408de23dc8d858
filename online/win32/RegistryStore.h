// CRegistryStore: the update check's values and the machine identifier under the current user's
// "Software\Dravolin".
#pragma once

#include "online/MachineUid.h"
#include "online/UpdateCheck.h"

class CRegistryStore : public IUpdateStore, public IUidStore {
public:
    bool ReadText(const char16_t* name, CString* value) override;
    bool WriteText(const char16_t* name, const CString& value) override;
    bool ReadNumber(const char16_t* name, uint32_t* value) override;
    bool WriteNumber(const char16_t* name, uint32_t value) override;
    bool Exists(const char16_t* name) override;
    void Delete(const char16_t* name) override;
    /// HKEY_LOCAL_MACHINE "Software\Dravolin" "InstallerName".
    CString ReadInstallerName() override;

    bool ReadUid(CString* uid) override { return ReadText(u"uid", uid); }
    bool WriteUid(const CString& uid) override { return WriteText(u"uid", uid); }
};

/// The product's key under the current user.
constexpr wchar_t kProductKey[] = L"Software\\Dravolin";
