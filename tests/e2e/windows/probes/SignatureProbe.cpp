// The signature check in a process of its own, for the tests: a system's trust settings are read
// when a process first checks a signature, so each check after a change runs in a new process.
// "SignatureProbe trust CERT.der" puts a certificate in the machine's root store; "SignatureProbe
// load LIB.dll" exits 0 when LoadSignedLibrary loads the library and 1 when it refuses it.
#include "app/win32/SignedLibrary.h"

#include <windows.h>
#include <wincrypt.h>

#include <cstdio>
#include <string>
#include <vector>

int wmain(int argc, wchar_t** argv) {
    if (argc < 3)
        return 2;
    const std::wstring mode = argv[1];
    if (mode == L"trust") {
        HANDLE file =
            ::CreateFileW(argv[2], GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
        if (file == INVALID_HANDLE_VALUE)
            return 2;
        std::vector<BYTE> der(::GetFileSize(file, nullptr));
        DWORD got = 0;
        const BOOL read = ::ReadFile(file, der.data(), static_cast<DWORD>(der.size()), &got, nullptr);
        ::CloseHandle(file);
        if (!read || got != der.size())
            return 2;
        HCERTSTORE root =
            ::CertOpenStore(CERT_STORE_PROV_SYSTEM_W, 0, 0, CERT_SYSTEM_STORE_LOCAL_MACHINE, L"Root");
        const BOOL added =
            root && ::CertAddEncodedCertificateToStore(root, X509_ASN_ENCODING, der.data(), got,
                                                       CERT_STORE_ADD_REPLACE_EXISTING, nullptr);
        if (root)
            ::CertCloseStore(root, 0);
        return added ? 0 : 1;
    }
    if (mode == L"load") {
        HMODULE module = LoadSignedLibrary(CString::FromW(argv[2]));
        const bool exported = module && ::GetProcAddress(module, "DravolinTestExtension");
        std::printf("%s\n", module ? (exported ? "loaded" : "loaded without its export") : "refused");
        return module && exported ? 0 : 1;
    }
    return 2;
}
