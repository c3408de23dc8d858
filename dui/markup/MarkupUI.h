// CMarkupUI: the XML reader of the skin's layout files, which keeps the line of every element.
#pragma once

#include "platform/String.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace DuiLib {

/// One attribute of an element, with the line it stands on.
struct tagMarkupAttribute {
    CString name;
    CString value;
    int line = 0;
};

/// One element of a layout file with its attributes and child elements, in file order.
struct tagMarkupNode {
    CString name;
    int line = 0;
    std::vector<tagMarkupAttribute> attributes;
    std::vector<tagMarkupNode> children;

    /// The value of the attribute of that name, or null.
    const CString* FindAttribute(const CString& attributeName) const;
};

/// A parsed layout file. Text inside elements, unclosed or crossed elements, duplicate attributes and
/// unknown entities are errors that name the file and the line, so that a broken layout is never
/// half-built.
class CMarkupUI {
public:
    /// Parses UTF-8 bytes (with or without a byte-order mark) or UTF-16LE bytes with their mark.
    [[nodiscard]] bool Load(const uint8_t* data, size_t size, const CString& fileName);
    /// Parses a text that is already decoded.
    [[nodiscard]] bool LoadText(const CString& text, const CString& fileName);

    bool IsValid() const { return m_Valid; }
    /// The document element; an empty node when nothing was loaded.
    const tagMarkupNode& Root() const { return m_Root; }
    const CString& FileName() const { return m_FileName; }
    /// "file:line: message" of the last failure.
    const CString& LastError() const { return m_Error; }

private:
    tagMarkupNode m_Root;
    CString m_FileName;
    CString m_Error;
    bool m_Valid = false;
};

/// "file:line: message", the one shape of every layout error.
CString FormatMarkupError(const CString& fileName, int line, const CString& message);

} // namespace DuiLib
