// CString: the program's wide text, UTF-16 on every system, in place of ATL's.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

/// UTF-16 text with the subset of ATL's CString interface the program uses. Indexes and lengths
/// count UTF-16 code units, as on Windows, so truncation to fixed fields behaves alike everywhere.
class CString {
public:
    CString() = default;
    CString(const char16_t* text) : m_Text(text ? text : u"") {}
    CString(const char16_t* text, size_t length) : m_Text(text, length) {}
    CString(std::u16string text) : m_Text(std::move(text)) {}
    CString(std::u16string_view text) : m_Text(text) {}
    explicit CString(char16_t ch, size_t count = 1) : m_Text(count, ch) {}

    /// Text from UTF-8 bytes; invalid sequences become U+FFFD.
    static CString FromUtf8(std::string_view utf8);
    /// Text from ASCII or Latin-1 bytes, one unit per byte.
    static CString FromLatin1(std::string_view bytes);
    /// UTF-8 form of the text; unpaired surrogates become U+FFFD.
    std::string ToUtf8() const;

    int GetLength() const { return static_cast<int>(m_Text.size()); }
    bool IsEmpty() const { return m_Text.empty(); }
    void Empty() { m_Text.clear(); }
    const char16_t* GetString() const { return m_Text.c_str(); }
    operator const char16_t*() const { return m_Text.c_str(); }
    const std::u16string& Str() const { return m_Text; }
    std::u16string_view View() const { return m_Text; }
    char16_t GetAt(int index) const { return m_Text[static_cast<size_t>(index)]; }
    void SetAt(int index, char16_t ch) { m_Text[static_cast<size_t>(index)] = ch; }
    char16_t operator[](int index) const { return GetAt(index); }

#ifdef _WIN32
    /// The same units seen as the Windows API's wide text; both are 16 bits there.
    const wchar_t* W() const { return reinterpret_cast<const wchar_t*>(m_Text.c_str()); }
    static CString FromW(const wchar_t* text) {
        return CString(reinterpret_cast<const char16_t*>(text ? text : L""));
    }
#endif

    CString Left(int count) const;
    CString Right(int count) const;
    CString Mid(int first) const;
    CString Mid(int first, int count) const;
    /// Index of the first occurrence at or after start, or -1.
    int Find(const CString& sub, int start = 0) const;
    int Find(char16_t ch, int start = 0) const;
    int ReverseFind(char16_t ch) const;
    int Replace(const CString& from, const CString& to);
    int Replace(char16_t from, char16_t to);
    CString& MakeLower();
    CString& MakeUpper();
    CString& Trim();
    CString& TrimLeft();
    CString& TrimRight();
    CString& TrimRight(char16_t ch);
    int Compare(const CString& other) const;
    /// Case-insensitive comparison over ASCII and Latin letters, as the file systems fold them.
    int CompareNoCase(const CString& other) const;
    bool EndsWith(const CString& tail) const;
    bool StartsWith(const CString& head) const;

    CString& operator+=(const CString& other) {
        m_Text += other.m_Text;
        return *this;
    }
    CString& operator+=(const char16_t* other) {
        m_Text += other;
        return *this;
    }
    CString& operator+=(char16_t ch) {
        m_Text += ch;
        return *this;
    }
    friend CString operator+(CString a, const CString& b) { return a += b; }
    friend CString operator+(CString a, const char16_t* b) { return a += b; }
    friend CString operator+(const char16_t* a, const CString& b) { return CString(a) += b; }
    friend CString operator+(CString a, char16_t b) { return a += b; }
    friend bool operator==(const CString& a, const CString& b) { return a.m_Text == b.m_Text; }
    friend bool operator!=(const CString& a, const CString& b) { return a.m_Text != b.m_Text; }
    friend bool operator==(const CString& a, const char16_t* b) { return a.m_Text == (b ? b : u""); }
    friend bool operator!=(const CString& a, const char16_t* b) { return !(a == b); }
    friend bool operator<(const CString& a, const CString& b) { return a.m_Text < b.m_Text; }

private:
    std::u16string m_Text;
};

/// Lower-case form of one UTF-16 unit (ASCII, Latin-1, Greek, Cyrillic).
char16_t FoldCase(char16_t ch);
