// Authenticode checks: WinVerifyTrust for the signature, the chain policy for the signer's chain.
// Both are needed: some implementations of WinVerifyTrust accept any intact signature, even one
// whose certificate nobody trusts.
#include "app/win32/SignedLibrary.h"

#include "app/AppGlobals.h"
#include "platform/FileOps.h"

#include <softpub.h>
#include <wincrypt.h>
#include <wintrust.h>

// Checks a file's Authenticode signature through an open handle and loads the library while that
// handle is still held. LoadExtensionLibrary builds the path and passes it to LoadSignedLibrary,
// which opens the file, has it verified and then loads it. This method is the plain form of
// VerifyAuthenticodeSigner, with no revocation lookups and no copy of the signer's certificate. A
// failure at any stage comes back as false or a null module.
bool VerifyAuthenticode(HANDLE file, const CString& path) {
    return VerifyAuthenticodeSigner(file, path, false, nullptr);
}

// The answer is true only when WinVerifyTrust and both chain policies accept the file. signerOut
// is written only in that case; on failure it keeps what it held.
bool VerifyAuthenticodeSigner(HANDLE file, const CString& path, bool checkRevocation, std::vector<uint8_t>* signerOut) {
    WINTRUST_FILE_INFO fileInfo = {};
    fileInfo.cbStruct = sizeof(fileInfo);
    fileInfo.pcwszFilePath = path.W();
    fileInfo.hFile = file;
    WINTRUST_DATA data = {};
    data.cbStruct = sizeof(data);
    data.dwUIChoice = WTD_UI_NONE;
    // "ext.dll" is checked without revocation lookups: they would go to the network before the user
    // asked for anything. Downloaded code is checked with them, since it came from the network anyway.
    data.fdwRevocationChecks = checkRevocation ? WTD_REVOKE_WHOLECHAIN : WTD_REVOKE_NONE;
    data.dwUnionChoice = WTD_CHOICE_FILE;
    data.pFile = &fileInfo;
    // This action keeps the provider's state open after the call, so that the signer's chain can
    // be read from it below. It must be paired with the close action at the end.
    data.dwStateAction = WTD_STATEACTION_VERIFY;
    // Without revocation, URL retrieval is limited to the local cache, so building the chain does
    // not go to the network either.
    data.dwProvFlags = checkRevocation ? WTD_REVOCATION_CHECK_CHAIN : WTD_CACHE_ONLY_URL_RETRIEVAL;
    GUID action = WINTRUST_ACTION_GENERIC_VERIFY_V2;
    const LONG status = ::WinVerifyTrust(static_cast<HWND>(INVALID_HANDLE_VALUE), &action, &data);
    bool trusted = false;
    if (status == ERROR_SUCCESS) {
        CRYPT_PROVIDER_DATA* provider = ::WTHelperProvDataFromStateData(data.hWVTStateData);
        CRYPT_PROVIDER_SGNR* signer =
            provider ? ::WTHelperGetProvSignerFromChain(provider, 0, FALSE, 0) : nullptr;
        if (signer && signer->pChainContext) {
            CERT_CHAIN_POLICY_PARA para = {};
            para.cbSize = sizeof(para);
            CERT_CHAIN_POLICY_STATUS result = {};
            result.cbSize = sizeof(result);
            // The call's return value only says that the policy could be evaluated. The verdict is
            // in dwError, so both have to be tested.
            trusted = ::CertVerifyCertificateChainPolicy(CERT_CHAIN_POLICY_AUTHENTICODE,
                                                         signer->pChainContext, &para, &result) &&
                      result.dwError == 0;
            CERT_CHAIN_POLICY_STATUS base = {};
            base.cbSize = sizeof(base);
            trusted = trusted &&
                      ::CertVerifyCertificateChainPolicy(CERT_CHAIN_POLICY_BASE, signer->pChainContext, &para,
                                                         &base) &&
                      base.dwError == 0;
            // The first element of the first chain is the signer's own certificate; the issuers
            // follow it.
            const CERT_SIMPLE_CHAIN* chain =
                signer->pChainContext->cChain > 0 ? signer->pChainContext->rgpChain[0] : nullptr;
            const CERT_CONTEXT* leaf =
                chain && chain->cElement > 0 ? chain->rgpElement[0]->pCertContext : nullptr;
            // The certificate belongs to the state data, so its bytes are copied out before that
            // is closed. A caller who asked for the signer gets false when there is no certificate
            // to copy.
            if (trusted && signerOut) {
                trusted = leaf != nullptr;
                if (leaf)
                    signerOut->assign(leaf->pbCertEncoded, leaf->pbCertEncoded + leaf->cbCertEncoded);
            }
        }
    }
    // The state is released whether the verification succeeded or not. The provider, signer, chain
    // and leaf pointers are invalid after this.
    data.dwStateAction = WTD_STATEACTION_CLOSE;
    ::WinVerifyTrust(static_cast<HWND>(INVALID_HANDLE_VALUE), &action, &data);
    return trusted;
}

HMODULE LoadSignedLibrary(const CString& path) {
    HANDLE file = ::CreateFileW(path.W(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return nullptr;
    HMODULE module = nullptr;
    // The altered search path makes the search for the library's own dependencies start in its
    // folder, which calls for an absolute path. The file handle is closed only after the load.
    if (VerifyAuthenticode(file, path))
        module = ::LoadLibraryExW(path.W(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    ::CloseHandle(file);
    return module;
}

HMODULE LoadExtensionLibrary() {
    if (g_DataDir.IsEmpty())
        return nullptr;
    const CString path = MakeDataPath(u"ext.dll");
    if (!FileExists(path))
        return nullptr;
    return LoadSignedLibrary(path);
}
