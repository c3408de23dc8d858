// CResultFileKey: the key bytes that scramble the record blocks of scan-result files.
#pragma once

#include "platform/String.h"

#include <cstddef>
#include <cstdint>

/// Block i of a scan-result file is XORed, every byte alike, with the low 8 bits of the character at
/// position i mod n of the program folder's path (n its length). Nothing of the key is stored: a
/// file reads back only in a program whose folder path gives the same key bytes, and the blocks of
/// any other decode to something else and are skipped.
class CResultFileKey {
public:
    /// The key of a program folder path, exactly as the program holds it (no trailing separator).
    explicit CResultFileKey(const CString& programFolder) : m_Folder(programFolder) {}
    /// The key of the running program: its folder g_AppDir.
    static CResultFileKey FromAppFolder();

    /// The key byte of block index; 0 (no scrambling) when the folder path is empty.
    uint8_t Byte(uint64_t index) const;
    /// XORs length bytes with the key byte of block index (scrambling and unscrambling alike).
    void Apply(uint8_t* data, size_t length, uint64_t index) const;

private:
    CString m_Folder;
};
