// CFileName: a FILE_NAME body (the value of $FILE_NAME, or the key of a directory index entry).
#pragma once

#include "platform/ByteSpan.h"

#include <cstdint>
#include <string>
#include <vector>

/// A FILE_NAME body with its name decoded (compared upper-cased). The body is a
/// view into a buffer the caller keeps alive, or an owned copy (SetFileName with copy).
class CFileName {
public:
    CFileName() = default;
    virtual ~CFileName();
    CFileName(const CFileName&) = delete;
    CFileName& operator=(const CFileName&) = delete;

    /// Attaches a body; false (and no body) when its name does not fit it. With copy the body's
    /// bytes are copied and owned.
    bool SetFileName(CByteSpan body, bool copy = false);
    /// Copies the name and a terminator into buffer: the name's length; minus the length when the
    /// buffer has no room for name and terminator; 0 without a body or name.
    int GetFileName(char16_t* buffer, uint32_t size) const;
    /// The searched name against this one, both upper-cased: negative when name sorts before,
    /// 0 when equal, positive after. A name longer than 260 units sorts after everything.
    int Compare(const char16_t* name) const;
    bool HasName() const { return !m_Name.empty(); }
    /// A body with a name outside the DOS namespace.
    bool IsLongName() const;
    /// The FILE_NAME flags say directory (0x10000000).
    bool IsDirectory() const;
    /// The 48-bit record number of the parent folder; all ones without a body.
    uint64_t GetParentRef() const;
    /// The real size the FILE_NAME records; 0 without a body.
    uint64_t GetFileSize() const;
    /// The namespace byte (0 POSIX, 1 Win32, 2 DOS, 3 Win32 and DOS); 0 without a body.
    uint8_t GetNameSpace() const { return m_NameSpace; }
    const std::u16string& GetName() const { return m_Name; }
    bool HasBody() const { return !m_Body.Empty(); }

    /// The upper-case form of one UTF-16 unit over ASCII, Latin-1, Latin Extended-A, Greek and
    /// Cyrillic, the ranges in which NTFS's own upper-case table changes letters.
    static char16_t UpcaseUnit(char16_t ch);

protected:
    void DropName();

private:
    CByteSpan m_Body;
    std::vector<uint8_t> m_Copy;
    std::u16string m_Name;
    uint8_t m_NameSpace = 0;
    bool m_IsCopy = false;
};
