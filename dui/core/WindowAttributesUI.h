// CWindowAttributesUI: what a layout's <Window> element says about its window: sizes, caption band,
// frame, text colours, fonts and the default attributes of control classes.
#pragma once

#include "dui/core/UIDefs.h"

#include <map>
#include <string_view>

namespace DuiLib {

/// A font of the window, as the layout's <Font> element gives it.
struct tagFontStyleUI {
    CString face;
    int size = 12;
    bool bold = false;
    bool underline = false;
    bool italic = false;
};

/// The window attributes of one layout. The builder fills them; the window and the controls read them.
class CWindowAttributesUI {
public:
    tagUISize initSize;
    /// The caption band: top rows for dragging; right and bottom 0 mean the full width.
    tagUIRect captionRect;
    tagUIRect sizeBox;
    tagUISize roundCorner;
    tagUISize minInfo;
    tagUISize maxInfo;
    uint32_t defaultFontColor = 0xFF000000;
    uint32_t disabledFontColor = 0xFFA7A6AA;
    uint32_t linkFontColor = 0xFF0000FF;
    uint32_t linkHoverFontColor = 0xFFD3215F;

    /// Applies one attribute of <Window>; kUnknownAttribute or kBadAttributeValue when it cannot be.
    enum class EApply { kOk, kUnknownAttribute, kBadAttributeValue };
    EApply Apply(std::u16string_view name, const CString& value);

    /// Adds a font under the given id (ids of a layout are 0, 1, 2 ...); the last default one is the
    /// window's default font.
    void AddFont(int id, const tagFontStyleUI& font, bool isDefault);
    /// The font of an id; -1 or an unknown id give the default font.
    const tagFontStyleUI& GetFont(int id) const;
    bool HasFont(int id) const { return m_Fonts.count(id) != 0; }

    /// Attributes every control of a class gets before its own (the layout's <Default> elements).
    void AddDefaultAttributeList(const CString& className, const CString& list);
    const CString* GetDefaultAttributeList(const CString& className) const;

private:
    std::map<int, tagFontStyleUI> m_Fonts;
    tagFontStyleUI m_DefaultFont;
    std::map<CString, CString> m_DefaultAttributes;
};

} // namespace DuiLib
