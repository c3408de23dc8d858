// Building control trees from layouts: tags to classes, attributes to setters, errors to file and line.
#include "dui/markup/DialogBuilder.h"

#include "dui/markup/BuilderTableUI.h"

#include "dui/controls/button/ButtonUI.h"
#include "dui/controls/button/CheckBoxUI.h"
#include "dui/core/ContainerUI.h"
#include "dui/controls/text/EditUI.h"
#include "dui/layout/HorizontalLayoutUI.h"
#include "dui/controls/text/LabelUI.h"
#include "dui/controls/list/ListContainerElementUI.h"
#include "dui/controls/list/ListHeaderItemUI.h"
#include "dui/controls/list/ListHeaderUI.h"
#include "dui/controls/list/ListLabelElementUI.h"
#include "dui/controls/list/ListTextElementUI.h"
#include "dui/controls/list/ListUI.h"
#include "dui/controls/button/OptionUI.h"
#include "dui/core/PaintManagerUI.h"
#include "dui/controls/progress/ProgressUI.h"
#include "dui/controls/slider/SliderUI.h"
#include "dui/controls/scroll/ScrollBarUI.h"
#include "dui/layout/TabLayoutUI.h"
#include "dui/controls/text/TextUI.h"
#include "dui/layout/VerticalLayoutUI.h"
#include "platform/Format.h"

#include <iterator>
#include <memory>

namespace DuiLib {

namespace {

// The library's own controls.
const tagBuilderEntryUI kStandardControls[] = {
    {u"Control", &MakePlainControl<CControlUI>},
    {u"Container", &MakePlainControl<CContainerUI>},
    {u"VerticalLayout", &MakePlainControl<CVerticalLayoutUI>},
    {u"HorizontalLayout", &MakePlainControl<CHorizontalLayoutUI>},
    {u"TabLayout", &MakePlainControl<CTabLayoutUI>},
    {u"Label", &MakePlainControl<CLabelUI>},
    {u"Text", &MakePlainControl<CTextUI>},
    {u"Button", &MakePlainControl<CButtonUI>},
    {u"Option", &MakePlainControl<COptionUI>},
    {u"CheckBox", &MakePlainControl<CCheckBoxUI>},
    {u"Edit", &MakePlainControl<CEditUI>},
    {u"Progress", &MakePlainControl<CProgressUI>},
    {u"Slider", &MakePlainControl<CSliderUI>},
    {u"ScrollBar", &MakePlainControl<CScrollBarUI>},
    {u"List", &MakePlainControl<CListUI>},
    {u"ListHeader", &MakePlainControl<CListHeaderUI>},
    {u"ListHeaderItem", &MakePlainControl<CListHeaderItemUI>},
    {u"ListLabelElement", &MakePlainControl<CListLabelElementUI>},
    {u"ListTextElement", &MakePlainControl<CListTextElementUI>},
    {u"ListContainerElement", &MakePlainControl<CListContainerElementUI>},
};

} // namespace

// The lookup leaves ignoreCase at its default, so "button" does not find Button. Null manager and
// parent are enough here because the rows of kStandardControls all use MakePlainControl, which
// ignores both; a MakeHostedControl row would pass those nulls on to its class's constructor.
CControlUI* CreateStandardControl(std::u16string_view tag) {
    const tagBuilderEntryUI* entry =
        FindBuilderEntry(kStandardControls, std::size(kStandardControls), tag);
    return entry ? entry->make(nullptr, nullptr) : nullptr;
}

// Keeps the first message of a build and drops later ones, so the callers that unwind after a
// failure cannot cover its cause. This depends on the public entry points emptying m_Error before
// they start. The result is false in both cases, which lets functions returning bool end with
// "return Fail(...)".
bool CDialogBuilder::Fail(int line, const CString& message) {
    if (m_Error.IsEmpty())
        m_Error = FormatMarkupError(m_Markup.FileName(), line, message);
    return false;
}

CControlUI* CDialogBuilder::Create(const CString& fileName, IDialogBuilderCallback* callback,
                                   CPaintManagerUI* manager, CControlUI* parent) {
    m_Error.Empty();
    std::vector<uint8_t> bytes;
    if (!CPaintManagerUI::LoadResourceFile(fileName, &bytes)) {
        // The previously parsed layout is dropped when the new file cannot be read, so a following
        // Create without a file does not build the older one under a wrong impression.
        m_Markup = CMarkupUI{};
        m_Error = FormatText(u"%s: the layout cannot be read from the skin", fileName);
        return nullptr;
    }
    // A failed Load also discards the earlier layout, since LoadText resets the tree before it
    // parses. The parser's message already carries file and line, so it is copied as it is instead
    // of going through Fail.
    if (!m_Markup.Load(bytes.data(), bytes.size(), fileName)) {
        m_Error = m_Markup.LastError();
        return nullptr;
    }
    return Build(callback, manager, parent);
}

// Build only reads the parsed tree, so one layout can be built many times, each call giving a
// separate set of controls.
CControlUI* CDialogBuilder::Create(IDialogBuilderCallback* callback, CPaintManagerUI* manager,
                                   CControlUI* parent) {
    m_Error.Empty();
    if (!m_Markup.IsValid()) {
        m_Error = u"no layout has been read";
        return nullptr;
    }
    return Build(callback, manager, parent);
}

// The text replaces whatever layout m_Markup held, so Create without a file afterwards repeats
// this one.
CControlUI* CDialogBuilder::CreateFromText(const CString& text, const CString& fileName,
                                           IDialogBuilderCallback* callback, CPaintManagerUI* manager,
                                           CControlUI* parent) {
    m_Error.Empty();
    if (!m_Markup.LoadText(text, fileName)) {
        m_Error = m_Markup.LastError();
        return nullptr;
    }
    return Build(callback, manager, parent);
}

CControlUI* CDialogBuilder::Build(IDialogBuilderCallback* callback, CPaintManagerUI* manager,
                                  CControlUI* parent) {
    const tagMarkupNode& root = m_Markup.Root();
    const tagMarkupNode* controlNode = &root;
    if (root.name == u"Window") {
        // This has to come before BuildControl, which asks the manager for the <Default> lists
        // that ApplyWindow registers. All children are covered in that pass, so a <Default>
        // written after the root control still affects it.
        if (!ApplyWindow(root, manager))
            return nullptr;
        // Null now means that no root control has been met yet; the loop uses it to detect a
        // second one, and the check after the loop to detect none.
        controlNode = nullptr;
        for (const tagMarkupNode& child : root.children) {
            if (child.name == u"Font" || child.name == u"Default")
                continue;
            if (controlNode) {
                Fail(child.line, u"<Window> holds more than one root control");
                return nullptr;
            }
            controlNode = &child;
        }
        if (!controlNode) {
            Fail(root.line, u"<Window> holds no control");
            return nullptr;
        }
    }
    // The manager's InitControls sees the tree only when it is complete. If building fails it is
    // not called, though window attributes, fonts and defaults already handed to the manager stay
    // there.
    CControlUI* control = BuildControl(*controlNode, callback, manager, parent);
    if (control && manager)
        manager->InitControls(control, parent);
    return control;
}

bool CDialogBuilder::ApplyWindow(const tagMarkupNode& window, CPaintManagerUI* manager) {
    // Without a manager the attributes go into a throwaway object, so a layout is checked just as
    // strictly as with one.
    CWindowAttributesUI scratch;
    CWindowAttributesUI& attributes = manager ? manager->GetWindowAttributes() : scratch;
    for (const tagMarkupAttribute& a : window.attributes) {
        switch (attributes.Apply(a.name.View(), a.value)) {
        case CWindowAttributesUI::EApply::kOk:
            break;
        case CWindowAttributesUI::EApply::kUnknownAttribute:
            return Fail(a.line, FormatText(u"<Window> has no attribute '%s'", a.name));
        case CWindowAttributesUI::EApply::kBadAttributeValue:
            return Fail(a.line,
                        FormatText(u"bad value '%s' for attribute '%s' of <Window>", a.value, a.name));
        }
    }
    // Fonts without an id are numbered on from the one before them: three fonts, of which only the
    // second says id="5", get 0, 5 and 6.
    int nextFontId = 0;
    for (const tagMarkupNode& child : window.children) {
        if (child.name == u"Font") {
            tagFontStyleUI font;
            bool isDefault = false;
            int id = nextFontId;
            for (const tagMarkupAttribute& a : child.attributes) {
                bool ok = true;
                // Each branch both stores the value and judges it. Zero is a valid id but not a
                // valid size, so id="0" passes while size="0" and id="-1" end in the bad value
                // error below.
                if (a.name == u"id")
                    ok = ParseUIInt(a.value, &id) && id >= 0;
                else if (a.name == u"name")
                    font.face = a.value;
                else if (a.name == u"size")
                    ok = ParseUIInt(a.value, &font.size) && font.size > 0;
                else if (a.name == u"bold")
                    ok = ParseUIBool(a.value, &font.bold);
                else if (a.name == u"underline")
                    ok = ParseUIBool(a.value, &font.underline);
                else if (a.name == u"italic")
                    ok = ParseUIBool(a.value, &font.italic);
                else if (a.name == u"default")
                    ok = ParseUIBool(a.value, &isDefault);
                else
                    return Fail(a.line, FormatText(u"<Font> has no attribute '%s'", a.name));
                if (!ok)
                    return Fail(a.line,
                                FormatText(u"bad value '%s' for attribute '%s' of <Font>", a.value, a.name));
            }
            if (!child.children.empty())
                return Fail(child.children.front().line, u"<Font> cannot hold elements");
            // Registration waits until all attributes are read, because id and default may come in
            // any order among them.
            if (manager)
                manager->AddFont(id, font, isDefault);
            // Counts on from the id actually used, not from the number of fonts seen.
            nextFontId = id + 1;
        } else if (child.name == u"Default") {
            const CString* name = child.FindAttribute(u"name");
            const CString* value = child.FindAttribute(u"value");
            // Unknown attributes are looked for before missing ones, so a misspelt "vlaue" is
            // reported by its own name and line rather than as a missing value.
            for (const tagMarkupAttribute& a : child.attributes)
                if (a.name != u"name" && a.name != u"value")
                    return Fail(a.line, FormatText(u"<Default> has no attribute '%s'", a.name));
            if (!name || !value)
                return Fail(child.line, u"<Default> needs a name and a value");
            // Check the list now against the class it is for, so that its errors name this line.
            std::vector<std::pair<CString, CString>> pairs;
            CString error;
            if (!ParseAttributeList(*value, &pairs, &error))
                return Fail(child.line, error);
            // These two names are accepted as keys for defaults although kStandardControls has no
            // such tags; their lists are tried on a CScrollBarUI.
            const bool scrollBar = *name == u"VScrollBar" || *name == u"HScrollBar";
            // The probe is a temporary control that exists to test the attributes and is destroyed
            // at the end of this block. For a name the library does not know it is null, and only
            // the syntax of the list has been checked; a mismatch then shows up in BuildControl,
            // when the list is applied to a control the callback made.
            if (std::unique_ptr<CControlUI> probe{scrollBar ? new CScrollBarUI
                                                            : CreateStandardControl(name->View())}) {
                for (const auto& [attr, v] : pairs) {
                    const EAttributeResult r = probe->SetAttribute(attr.View(), v);
                    if (r == EAttributeResult::kUnknown)
                        return Fail(child.line, FormatText(u"<%s> has no attribute '%s'", *name, attr));
                    if (r == EAttributeResult::kBadValue)
                        return Fail(child.line,
                                    FormatText(u"bad value '%s' for attribute '%s' of <%s>", v, attr, *name));
                }
            }
            // The manager is given the text of the list, not the parsed pairs, and BuildControl
            // passes that text to SetAttributeList for each control of the tag.
            if (manager)
                manager->AddDefaultAttributeList(*name, *value);
        }
    }
    return true;
}

// Builds the node and then, by recursion, its children. The caller owns the result; null means
// that the failure has been recorded. The nesting limit of the markup parser also bounds this
// recursion.
CControlUI* CDialogBuilder::BuildControl(const tagMarkupNode& node, IDialogBuilderCallback* callback,
                                         CPaintManagerUI* manager, CControlUI* parent) {
    // The library's table is asked first, so a callback can add tags but cannot replace the class
    // of a standard one.
    CControlUI* made = CreateStandardControl(node.name.View());
    if (!made && callback)
        made = callback->CreateControl(node.name.GetString());
    if (!made) {
        Fail(node.line, FormatText(u"unknown tag <%s>", node.name));
        return nullptr;
    }
    // From here on each early return destroys the control; only the release at the end hands it to
    // the caller.
    std::unique_ptr<CControlUI> control(made);
    control->SetManager(manager, parent, false);
    if (manager) {
        // Defaults go in before the node's own attributes, so the node has the last word: with a
        // default of width="100" and width="50" on the node, the setter runs with 100 and then
        // with 50. The lookup key is the tag as written in the layout, not the class of the
        // control.
        if (const CString* defaults = manager->GetDefaultAttributeList(node.name))
            if (!control->SetAttributeList(*defaults)) {
                // SetAttributeList answers only yes or no here, so the message names the tag and
                // the line of the control instead of the attribute at fault.
                Fail(node.line, FormatText(u"the <Default> attributes of <%s> do not fit it", node.name));
                return nullptr;
            }
    }
    // Attributes are applied in the order of the layout, which matters for setters that touch the
    // same state.
    for (const tagMarkupAttribute& a : node.attributes) {
        const EAttributeResult r = control->SetAttribute(a.name.View(), a.value);
        if (r == EAttributeResult::kUnknown) {
            Fail(a.line, FormatText(u"<%s> has no attribute '%s'", node.name, a.name));
            return nullptr;
        }
        if (r == EAttributeResult::kBadValue) {
            Fail(a.line,
                 FormatText(u"bad value '%s' for attribute '%s' of <%s>", a.value, a.name, node.name));
            return nullptr;
        }
    }
    if (!node.children.empty()) {
        // Whether children are allowed depends on the class actually made, so a container supplied
        // by the callback qualifies too. Elements without children skip the test.
        auto* container = dynamic_cast<CContainerUI*>(control.get());
        if (!container) {
            Fail(node.children.front().line, FormatText(u"<%s> cannot hold controls", node.name));
            return nullptr;
        }
        for (const tagMarkupNode& childNode : node.children) {
            // The child comes back complete with its own descendants before it is added, and it
            // already knows the container as its parent through SetManager.
            CControlUI* child = BuildControl(childNode, callback, manager, container);
            if (!child)
                return nullptr;
            // A refused child still belongs to this function, since BuildControl has released it,
            // so it is deleted here. Its name stays available for the message because that is read
            // from the node.
            if (!container->Add(child)) {
                delete child;
                Fail(childNode.line, FormatText(u"<%s> cannot be placed in <%s>", childNode.name, node.name));
                return nullptr;
            }
        }
    }
    return control.release();
}

} // namespace DuiLib
