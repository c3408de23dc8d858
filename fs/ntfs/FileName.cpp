// CFileName: decoding a FILE_NAME body and comparing names the way NTFS orders its indexes.
#include "fs/ntfs/FileName.h"

#include "fs/ntfs/NTFSConstants.h"

#include <cstring>

namespace {

constexpr size_t kParentOffset = 0;      // u64 file reference
constexpr size_t kRealSizeOffset = 48;   // u64
constexpr size_t kFlagsOffset = 56;      // u32
constexpr size_t kNameLengthOffset = 64; // u8, UTF-16 units
constexpr size_t kNameSpaceOffset = 65;  // u8
constexpr size_t kNameOffset = 66;       // UTF-16LE
constexpr uint32_t kFlagDirectory = 0x10000000;
constexpr uint8_t kNameSpaceDos = 2;
// Longer names than a Windows path component can hold never match an entry.
constexpr size_t kMaxComparedName = 260;

// Pairs of letters where the upper case is the even unit and the lower case the odd one after it.
bool InEvenPairRange(char16_t ch) {
    return (ch >= 0x100 && ch <= 0x12F) || (ch >= 0x132 && ch <= 0x137) || (ch >= 0x14A && ch <= 0x177) ||
           (ch >= 0x460 && ch <= 0x481) || (ch >= 0x48A && ch <= 0x4BF) || (ch >= 0x4D0 && ch <= 0x52F);
}

// Pairs where the upper case is the odd unit and the lower case the even one after it.
bool InOddPairRange(char16_t ch) {
    return (ch >= 0x139 && ch <= 0x148) || (ch >= 0x179 && ch <= 0x17E) || (ch >= 0x4C1 && ch <= 0x4CE);
}

// Small letters whose capitals lie apart from their neighbours' (Greek with tonos, final sigma).
constexpr char16_t kSingleCapitals[][2] = {{0x3AC, 0x386}, {0x3AD, 0x388}, {0x3AE, 0x389},
                                           {0x3AF, 0x38A}, {0x3C2, 0x3A3}, {0x3CC, 0x38C},
                                           {0x3CD, 0x38E}, {0x3CE, 0x38F}, {0x4CF, 0x4C0}};

} // namespace

CFileName::~CFileName() = default;

char16_t CFileName::UpcaseUnit(char16_t ch) {
    if (ch < 0x80)
        return (ch >= u'a' && ch <= u'z') ? static_cast<char16_t>(ch - 0x20) : ch;
    if (ch < 0x100) {
        if (ch >= 0xE0 && ch <= 0xFE && ch != 0xF7)
            return static_cast<char16_t>(ch - 0x20);
        if (ch == 0xFF)
            return 0x178;
        if (ch == 0xB5)
            return 0x39C;
        return ch;
    }
    if (InEvenPairRange(ch))
        return (ch & 1) ? static_cast<char16_t>(ch - 1) : ch;
    if (InOddPairRange(ch))
        return (ch & 1) ? ch : static_cast<char16_t>(ch - 1);
    if (ch >= 0x3B1 && ch <= 0x3CB && ch != 0x3C2)
        return static_cast<char16_t>(ch - 0x20);
    for (const auto& pair : kSingleCapitals) {
        if (pair[0] == ch)
            return pair[1];
    }
    if (ch >= 0x430 && ch <= 0x44F)
        return static_cast<char16_t>(ch - 0x20);
    if (ch >= 0x450 && ch <= 0x45F)
        return static_cast<char16_t>(ch - 0x50);
    if (ch >= 0x561 && ch <= 0x586)
        return static_cast<char16_t>(ch - 0x30);
    if (ch >= 0xFF41 && ch <= 0xFF5A)
        return static_cast<char16_t>(ch - 0x20);
    return ch;
}

void CFileName::DropName() {
    m_Body = CByteSpan();
    m_Copy.clear();
    m_Name.clear();
    m_NameSpace = 0;
    m_IsCopy = false;
}

bool CFileName::SetFileName(CByteSpan body, bool copy) {
    DropName();
    uint8_t length = 0, nameSpace = 0;
    if (!body.U8(kNameLengthOffset, &length) || !body.U8(kNameSpaceOffset, &nameSpace) ||
        !body.Has(kNameOffset, size_t{length} * 2))
        return false;
    if (copy) {
        m_Copy.assign(body.Data(), body.Data() + body.Size());
        m_Body = CByteSpan(m_Copy.data(), m_Copy.size());
        m_IsCopy = true;
    } else {
        m_Body = body;
    }
    m_NameSpace = nameSpace;
    m_Name.resize(length);
    for (size_t i = 0; i < length; ++i) {
        const char16_t ch = static_cast<char16_t>(CByteSpan::LoadU16(m_Body.Data() + kNameOffset + 2 * i));
        m_Name[i] = ch;
    }
    return true;
}

int CFileName::GetFileName(char16_t* buffer, uint32_t size) const {
    if (m_Body.Empty() || m_Name.empty())
        return 0;
    const int length = static_cast<int>(m_Name.size());
    if (!buffer || size <= m_Name.size())
        return -length;
    m_Name.copy(buffer, m_Name.size());
    buffer[m_Name.size()] = 0;
    return length;
}

int CFileName::Compare(const char16_t* name) const {
    if (!name)
        return -1;
    size_t length = 0;
    while (name[length] && length <= kMaxComparedName)
        ++length;
    if (length > kMaxComparedName)
        return 1;
    for (size_t i = 0;; ++i) {
        const char16_t a = i < length ? UpcaseUnit(name[i]) : 0;
        // This side is upper-cased here, not kept: a walk decodes far more names than it compares.
        const char16_t b = i < m_Name.size() ? UpcaseUnit(m_Name[i]) : 0;
        if (a != b)
            return a < b ? -1 : 1;
        if (i >= length && i >= m_Name.size())
            return 0;
    }
}

bool CFileName::IsLongName() const {
    return !m_Body.Empty() && !m_Name.empty() && m_NameSpace != kNameSpaceDos;
}

bool CFileName::IsDirectory() const {
    uint32_t flags = 0;
    return m_Body.U32(kFlagsOffset, &flags) && (flags & kFlagDirectory);
}

uint64_t CFileName::GetParentRef() const {
    uint64_t ref = 0;
    return m_Body.U64(kParentOffset, &ref) ? (ref & kReferenceMask) : kNoReference;
}

uint64_t CFileName::GetFileSize() const {
    uint64_t size = 0;
    return m_Body.U64(kRealSizeOffset, &size) ? size : 0;
}
