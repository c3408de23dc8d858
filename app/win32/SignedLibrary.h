// Loading code the program finds at run time ("ext.dll") only when its Authenticode signature verifies.
#pragma once

#include "platform/String.h"

#include <windows.h>

#include <cstdint>
#include <vector>

/// Whether the open file carries an Authenticode signature that verifies (WinVerifyTrust) and
/// whose certificate chain passes the Authenticode chain policy up to a trusted root.
bool VerifyAuthenticode(HANDLE file, const CString& path);

/// The same check, with revocation lookups when checkRevocation is set; on success *signer holds
/// the DER bytes of the signer's certificate (when signer is not null).
bool VerifyAuthenticodeSigner(HANDLE file, const CString& path, bool checkRevocation, std::vector<uint8_t>* signer);

/// Loads the library at path when its signature verifies. The file is held open from the check to
/// the end of the load without write or delete sharing, so what was checked is what is loaded.
/// Returns the module, or null (missing, unsigned, untrusted or not loadable).
HMODULE LoadSignedLibrary(const CString& path);

/// Loads the optional "ext.dll" of the data folder when it is there and signed; nothing is called
/// in it by name, loading runs its own start-up. Without a data folder nothing is looked for.
HMODULE LoadExtensionLibrary();
