// Registry values of the online services. Texts are written without a terminator (the length in
// bytes is the characters times two) and read with the system's type check and termination.
#include "online/win32/RegistryStore.h"

#include <windows.h>
#include <wincrypt.h>

#include <vector>

namespace {

/// Longest text value read, in characters.
constexpr DWORD kMaxTextChars = 1024;

// Shared by the per-user reads and the machine-wide installer name: root picks the hive, the key
// path is the same. *value changes only on success.
bool ReadTextValue(HKEY root, const char16_t* name, CString* value) {
    std::vector<wchar_t> text(kMaxTextChars + 1);
    // The size goes in as bytes and includes the terminator: 1025 characters are 2050 bytes. A
    // longer text makes the call fail and is not cut short.
    DWORD bytes = static_cast<DWORD>(text.size() * sizeof(wchar_t));
    if (::RegGetValueW(root, kProductKey, reinterpret_cast<const wchar_t*>(name), RRF_RT_REG_SZ, nullptr,
                       text.data(), &bytes) != ERROR_SUCCESS)
        return false;
    *value = CString::FromW(text.data());
    return true;
}

} // namespace

bool CRegistryStore::ReadText(const char16_t* name, CString* value) {
    return ReadTextValue(HKEY_CURRENT_USER, name, value);
}

bool CRegistryStore::WriteText(const char16_t* name, const CString& value) {
    return ::RegSetKeyValueW(HKEY_CURRENT_USER, kProductKey, reinterpret_cast<const wchar_t*>(name), REG_SZ,
                             value.W(), static_cast<DWORD>(value.GetLength() * sizeof(wchar_t))) == ERROR_SUCCESS;
}

// A missing value or one of another type gives false and leaves *value alone, so a default set by
// the caller survives.
bool CRegistryStore::ReadNumber(const char16_t* name, uint32_t* value) {
    DWORD number = 0;
    DWORD bytes = sizeof(number);
    if (::RegGetValueW(HKEY_CURRENT_USER, kProductKey, reinterpret_cast<const wchar_t*>(name), RRF_RT_REG_DWORD,
                       nullptr, &number, &bytes) != ERROR_SUCCESS)
        return false;
    *value = number;
    return true;
}

bool CRegistryStore::WriteNumber(const char16_t* name, uint32_t value) {
    const DWORD number = value;
    return ::RegSetKeyValueW(HKEY_CURRENT_USER, kProductKey, reinterpret_cast<const wchar_t*>(name), REG_DWORD,
                             &number, sizeof(number)) == ERROR_SUCCESS;
}

// With no buffer and no size, the call only tests for the value, whatever its type.
bool CRegistryStore::Exists(const char16_t* name) {
    return ::RegGetValueW(HKEY_CURRENT_USER, kProductKey, reinterpret_cast<const wchar_t*>(name), RRF_RT_ANY,
                          nullptr, nullptr, nullptr) == ERROR_SUCCESS;
}

void CRegistryStore::Delete(const char16_t* name) {
    HKEY key = nullptr;
    // Only the right to set values is requested, which is enough to delete one. A missing key or
    // value is passed over silently.
    if (::RegOpenKeyExW(HKEY_CURRENT_USER, kProductKey, 0, KEY_SET_VALUE, &key) != ERROR_SUCCESS)
        return;
    ::RegDeleteValueW(key, reinterpret_cast<const wchar_t*>(name));
    ::RegCloseKey(key);
}

CString CRegistryStore::ReadInstallerName() {
    CString name;
    // An absent name and an empty one look the same to the caller: both give an empty text.
    return ReadTextValue(HKEY_LOCAL_MACHINE, u"InstallerName", &name) ? name : CString();
}

namespace {

// Handed to ObtainMachineUid as its source of random bytes; buffer may be used only after true.
// The verify context needs no stored key container.
bool SystemRandom(uint8_t* buffer, size_t length) {
    HCRYPTPROV provider = 0;
    if (!::CryptAcquireContextW(&provider, nullptr, nullptr, PROV_RSA_FULL, CRYPT_VERIFYCONTEXT | CRYPT_SILENT))
        return false;
    const BOOL ok = ::CryptGenRandom(provider, static_cast<DWORD>(length), buffer);
    ::CryptReleaseContext(provider, 0);
    return ok != FALSE;
}

} // namespace

bool GetMachineUid() {
    CRegistryStore store;
    CString uid;
    const bool stored = ObtainMachineUid(store, SystemRandom, &uid);
    // Set whatever stored says, so the identifier serves this run even when the result is false.
    // CUpdate::MakeContext copies this global, so a check started earlier carries the previous
    // value.
    g_MachineUid = uid;
    return stored;
}
