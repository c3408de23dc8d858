// Pinned publishers. WinVerifyTrust and the chain policies say a signature is intact and chains to a
// trusted root; any publisher with a code-signing certificate passes that. Downloaded code must come
// from this program's own publisher, so the signer's certificate is compared with the pinned ones.
#include "online/win32/PinnedSignature.h"

#include "app/win32/SignedLibrary.h"
#include "platform/Mutex.h"

#include <shellapi.h>
#include <wincrypt.h>

#include <set>
#include <vector>

namespace {

/// The SHA-256 values of the vendor's code-signing certificates, lower-case hexadecimal. None is
/// known to this tree; a release build adds its publisher here.
constexpr const char16_t* kVendorPublishers[] = {nullptr};

/// ERROR_ELEVATION_REQUIRED: the program's manifest asks for an administrator.
constexpr DWORD kErrorElevationRequired = 740;

// Guards the set behind Pins(). Pins() takes no lock itself, so IsPinned and PinPublisher hold
// this one while they use the returned reference.
CMutex g_PinLock;

// Filled once, on first use. Null entries are skipped because a string cannot be built from a null
// pointer; with nothing but nullptr in the list the set starts empty, and IsPinned answers false
// until PinPublisher adds a value.
std::set<std::u16string>& Pins() {
    static std::set<std::u16string> pins = [] {
        std::set<std::u16string> initial;
        for (const char16_t* pin : kVendorPublishers)
            if (pin)
                initial.insert(pin);
        return initial;
    }();
    return pins;
}

bool Sha256Hex(const std::vector<uint8_t>& bytes, CString* hex) {
    HCRYPTPROV provider = 0;
    if (!::CryptAcquireContextW(&provider, nullptr, nullptr, PROV_RSA_AES, CRYPT_VERIFYCONTEXT | CRYPT_SILENT))
        return false;
    HCRYPTHASH hash = 0;
    // Each step runs only if those before it succeeded. The outcome is kept in ok instead of
    // returning at once, so that the hash and then its provider are released on failure too.
    bool ok = ::CryptCreateHash(provider, CALG_SHA_256, 0, 0, &hash) &&
              ::CryptHashData(hash, bytes.data(), static_cast<DWORD>(bytes.size()), 0);
    BYTE digest[32];
    DWORD size = sizeof(digest);
    ok = ok && ::CryptGetHashParam(hash, HP_HASHVAL, digest, &size, 0) && size == sizeof(digest);
    if (hash)
        ::CryptDestroyHash(hash);
    ::CryptReleaseContext(provider, 0);
    if (!ok)
        return false;
    static const char16_t kHex[] = u"0123456789abcdef";
    CString text;
    for (BYTE b : digest) {
        // High half first: the byte 0xA7 gives 10 and 7, so "a7". The 32 bytes become 64
        // characters, the form in which PinPublisher stores a pin.
        text += kHex[b >> 4];
        text += kHex[b & 15];
    }
    *hex = text;
    return true;
}

bool IsPinned(const std::vector<uint8_t>& certificate) {
    CString hex;
    // A digest that cannot be computed counts as not pinned.
    if (!Sha256Hex(certificate, &hex))
        return false;
    CMutexLock lock(g_PinLock);
    return Pins().count(hex.Str()) != 0;
}

} // namespace

bool PinPublisher(const CString& sha256Hex) {
    CString pin = sha256Hex;
    pin.Trim();
    pin.MakeLower();
    if (pin.GetLength() != 64)
        return false;
    // Runs after MakeLower because the set compares texts exactly and Sha256Hex writes lower-case
    // digits.
    for (int i = 0; i < pin.GetLength(); ++i)
        if (!((pin[i] >= u'0' && pin[i] <= u'9') || (pin[i] >= u'a' && pin[i] <= u'f')))
            return false;
    CMutexLock lock(g_PinLock);
    Pins().insert(pin.Str());
    return true;
}

void PinPublishers(const CString& list) {
    CString rest = list;
    rest.Replace(u';', u',');
    // PinPublisher drops an empty or malformed piece without stopping the ones after it: "x;;y"
    // becomes "x,,y" and is tried as "x", "" and "y".
    for (;;) {
        const int comma = rest.Find(u',');
        (void)PinPublisher(comma < 0 ? rest : rest.Left(comma));
        if (comma < 0)
            return;
        rest = rest.Mid(comma + 1);
    }
}

std::unique_ptr<CVerifiedFile> OpenVerifiedFile(const CString& path) {
    HANDLE file = ::CreateFileW(path.W(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return nullptr;
    // Owns the handle from here on, so a failed check below closes it.
    auto held = std::make_unique<CVerifiedFile>(file);
    std::vector<uint8_t> signer;
    if (!VerifyAuthenticodeSigner(file, path, true, &signer) || !IsPinned(signer))
        return nullptr;
    return held;
}

bool CProcessModuleLoader::Load(const CString& path) {
    return ::LoadLibraryExW(path.W(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH) != nullptr;
}

bool StartVerifiedProgram(const CString& path, const CString& arguments, bool wait) {
    // Lives until the function returns, so with wait set the file stays closed to writers until
    // the program has ended.
    std::unique_ptr<CVerifiedFile> held = OpenVerifiedFile(path);
    if (!held)
        return false;
    CString line = u"\"" + path + u"\"";
    if (!arguments.IsEmpty())
        line += u" " + arguments;
    // CreateProcessW may write into its command line, so it gets a copy of its own; the + 1 takes
    // the terminator along.
    std::vector<wchar_t> writable(line.W(), line.W() + line.GetLength() + 1);
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process = {};
    HANDLE child = nullptr;
    if (::CreateProcessW(path.W(), writable.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                         &process)) {
        ::CloseHandle(process.hThread);
        child = process.hProcess;
    } else if (::GetLastError() == kErrorElevationRequired) {
        // A setup that asks for elevation: the shell shows the system's prompt.
        SHELLEXECUTEINFOW info = {};
        info.cbSize = sizeof(info);
        // The first flag hands back the process handle for the wait below; the second makes the
        // call finish the launch before it returns, while held still locks the file.
        info.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_NOASYNC;
        info.lpVerb = L"open";
        info.lpFile = path.W();
        info.lpParameters = arguments.IsEmpty() ? nullptr : arguments.W();
        info.nShow = SW_SHOWDEFAULT;
        if (!::ShellExecuteExW(&info))
            return false;
        child = info.hProcess;
    } else {
        return false;
    }
    // The shell can succeed without giving a process handle; there is then nothing to wait for,
    // and the start still counts as a success.
    if (child && wait)
        ::WaitForSingleObject(child, INFINITE);
    if (child)
        ::CloseHandle(child);
    return true;
}
