// The <Window> attributes as one table: each name, how its value reads, where it goes.
#include "dui/core/WindowAttributesUI.h"

#include "dui/markup/AttributeParser.h"

namespace DuiLib {

namespace {

using W = CWindowAttributesUI;

// Applies window attributes through a table whose rows pair a name with a pointer to the member
// that takes the value, so another attribute of a known kind needs a row and no new branch. Apply
// finds the row, parses the text by the kind of the row and stores the result only when it passes.
// Fonts and default attribute lists are kept in maps beside those members, and their getters treat
// a miss differently: GetFont falls back to the default font, while GetDefaultAttributeList
// returns null.
struct tagWindowAttribute {
    std::u16string_view name;
    tagUISize W::*size = nullptr;
    tagUIRect W::*rect = nullptr;
    uint32_t W::*color = nullptr;
    bool flag = false;  ///< read and checked, not kept (the window has no use for it)
    bool alpha = false; ///< 0 to 255, read and checked, not kept
};

const tagWindowAttribute kWindowAttributes[] = {
    {u"size", &W::initSize},
    {u"mininfo", &W::minInfo},
    {u"maxinfo", &W::maxInfo},
    {u"roundcorner", &W::roundCorner},
    {u"caption", nullptr, &W::captionRect},
    {u"sizebox", nullptr, &W::sizeBox},
    {u"defaultfontcolor", nullptr, nullptr, &W::defaultFontColor},
    {u"disabledfontcolor", nullptr, nullptr, &W::disabledFontColor},
    {u"linkfontcolor", nullptr, nullptr, &W::linkFontColor},
    {u"linkhoverfontcolor", nullptr, nullptr, &W::linkHoverFontColor},
    {u"bktrans", nullptr, nullptr, nullptr, true},
    {u"showdirty", nullptr, nullptr, nullptr, true},
    {u"alpha", nullptr, nullptr, nullptr, false, true},
};

} // namespace

CWindowAttributesUI::EApply CWindowAttributesUI::Apply(std::u16string_view name, const CString& value) {
    for (const tagWindowAttribute& a : kWindowAttributes) {
        if (a.name != name)
            continue;
        bool ok = false;
        if (a.size) {
            // Parsing into a local keeps the member's earlier value when the text is refused. A
            // size must also be non-negative, so "-1,20" parses but gives kBadAttributeValue;
            // rectangles have no such check.
            tagUISize size;
            ok = ParseUISize(value, &size) && size.cx >= 0 && size.cy >= 0;
            if (ok)
                this->*a.size = size;
        } else if (a.rect) {
            tagUIRect rect;
            ok = ParseUIRect(value, &rect);
            if (ok)
                this->*a.rect = rect;
        } else if (a.color) {
            uint32_t color = 0;
            ok = ParseUIColor(value, &color);
            if (ok)
                this->*a.color = color;
        } else if (a.flag) {
            bool flag = false;
            ok = ParseUIBool(value, &flag);
        } else if (a.alpha) {
            int number = 0;
            ok = ParseUIInt(value, &number) && number >= 0 && number <= 255;
        }
        return ok ? EApply::kOk : EApply::kBadAttributeValue;
    }
    return EApply::kUnknownAttribute;
}

void CWindowAttributesUI::AddFont(int id, const tagFontStyleUI& font, bool isDefault) {
    // A repeated id replaces its font. The default is a separate copy, so replacing that id later
    // with isDefault false leaves the default font unchanged.
    m_Fonts[id] = font;
    if (isDefault)
        m_DefaultFont = font;
}

const tagFontStyleUI& CWindowAttributesUI::GetFont(int id) const {
    auto it = m_Fonts.find(id);
    return it == m_Fonts.end() ? m_DefaultFont : it->second;
}

void CWindowAttributesUI::AddDefaultAttributeList(const CString& className, const CString& list) {
    m_DefaultAttributes[className] = list;
}

const CString* CWindowAttributesUI::GetDefaultAttributeList(const CString& className) const {
    auto it = m_DefaultAttributes.find(className);
    return it == m_DefaultAttributes.end() ? nullptr : &it->second;
}

} // namespace DuiLib
