// The check of code the program downloads: an intact Authenticode signature, a trusted chain with
// revocation checked, and a signer that is one of the program's pinned publishers.
#pragma once

#include "online/UpdateCheck.h"
#include "platform/String.h"

#include <windows.h>

#include <memory>
#include <string>

/// Adds a publisher by the SHA-256 of its certificate (64 hexadecimal digits, any case); false for
/// a text that is not one. The vendor's publishers are pinned from the start; an OEM may pin its own
/// through oem.ini [Online] "Publisher" (the program folder is as trusted as the program itself).
bool PinPublisher(const CString& sha256Hex);
/// Pins the publishers of an [Online] "Publisher" text: SHA-256 values separated by "," or ";".
void PinPublishers(const CString& list);

/// A verified file, held open without write or delete sharing for as long as the object lives.
class CVerifiedFile : public IVerifiedFile {
public:
    explicit CVerifiedFile(HANDLE file) : m_File(file) {}
    ~CVerifiedFile() override { ::CloseHandle(m_File); }
    CVerifiedFile(const CVerifiedFile&) = delete;
    CVerifiedFile& operator=(const CVerifiedFile&) = delete;

private:
    HANDLE m_File;
};

/// Opens path denying writes and deletes and verifies that handle; null when it does not verify.
std::unique_ptr<CVerifiedFile> OpenVerifiedFile(const CString& path);

class CPinnedSignatureCheck : public ISignatureCheck {
public:
    std::unique_ptr<IVerifiedFile> OpenVerified(const CString& path) override { return OpenVerifiedFile(path); }
};

/// Loads libraries into the process for good (a patch's own start-up is all it does).
class CProcessModuleLoader : public IModuleLoader {
public:
    bool Load(const CString& path) override;
};

/// Starts the program at path (quoted, by its full path) with arguments when it verifies, holding
/// it from the check until the process exists; with wait set, waits until it ends. False when it
/// does not verify or cannot start.
bool StartVerifiedProgram(const CString& path, const CString& arguments, bool wait);
