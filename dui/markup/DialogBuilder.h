// CDialogBuilder: builds a control tree from a layout file of the skin.
#pragma once

#include "dui/core/ControlUI.h"
#include "dui/markup/MarkupUI.h"

namespace DuiLib {

class CPaintManagerUI;

/// Builds controls from a layout. The document element is either <Window> (window attributes, its
/// <Font> and <Default> elements, then one root control) or a control. Tags the library does not know
/// go to the callback; a tag nobody knows, an attribute a control does not have, or a value that
/// cannot be read fails the whole build with "file:line: message" in GetLastError.
class CDialogBuilder {
public:
    /// Reads the layout file from the skin (CPaintManagerUI::LoadResourceFile) and builds it; the
    /// parsed layout is kept, so that Create without a file builds it again.
    CControlUI* Create(const CString& fileName, IDialogBuilderCallback* callback = nullptr,
                       CPaintManagerUI* manager = nullptr, CControlUI* parent = nullptr);
    /// Builds the layout kept from the last successful read once more.
    CControlUI* Create(IDialogBuilderCallback* callback = nullptr, CPaintManagerUI* manager = nullptr,
                       CControlUI* parent = nullptr);
    /// Parses a layout given as text (fileName names it in errors) and builds it.
    CControlUI* CreateFromText(const CString& text, const CString& fileName,
                               IDialogBuilderCallback* callback = nullptr, CPaintManagerUI* manager = nullptr,
                               CControlUI* parent = nullptr);

    const CMarkupUI& GetMarkup() const { return m_Markup; }
    /// "file:line: message" of the last failure; empty after a success.
    const CString& GetLastError() const { return m_Error; }

private:
    CControlUI* Build(IDialogBuilderCallback* callback, CPaintManagerUI* manager, CControlUI* parent);
    bool ApplyWindow(const tagMarkupNode& window, CPaintManagerUI* manager);
    CControlUI* BuildControl(const tagMarkupNode& node, IDialogBuilderCallback* callback,
                             CPaintManagerUI* manager, CControlUI* parent);
    bool Fail(int line, const CString& message);

    CMarkupUI m_Markup;
    CString m_Error;
};

/// A new control for a tag the library knows, or null.
CControlUI* CreateStandardControl(std::u16string_view tag);

} // namespace DuiLib
