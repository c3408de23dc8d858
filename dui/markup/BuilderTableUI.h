// The builder's tables: a layout tag and the factory that makes its control. The library's own
// controls are one such table; a window's or a page container's builder callback is another.
#pragma once

#include "dui/core/UIDefs.h"

#include <cstddef>
#include <string_view>

namespace DuiLib {

class CPaintManagerUI;

/// Makes the control of a tag. manager and parent are the builder's (page containers build their own
/// layout into themselves with them); the library's controls ignore them.
using ControlFactoryUI = CControlUI* (*)(CPaintManagerUI* manager, CControlUI* parent);

/// One row of a table: the tag as layouts write it, and its factory.
struct tagBuilderEntryUI {
    std::u16string_view tag;
    ControlFactoryUI make;
};

/// A factory for a class constructed without arguments (the library's controls).
template <class T> CControlUI* MakePlainControl(CPaintManagerUI*, CControlUI*) {
    return new T;
}
/// A factory for a class constructed with the builder's manager and parent (page containers).
template <class T> CControlUI* MakeHostedControl(CPaintManagerUI* manager, CControlUI* parent) {
    return new T(manager, parent);
}

/// The row of a tag in a table, or null. Tags compare exactly, or without regard to ASCII case.
const tagBuilderEntryUI* FindBuilderEntry(const tagBuilderEntryUI* table, size_t count, std::u16string_view tag,
                                          bool ignoreCase = false);

/// A builder callback that answers from a table: a new control for a tag of the table, made with
/// the manager and parent the callback was constructed with, and null for any other tag, so that
/// the builder's own handling of unknown tags applies.
class CBuilderCallbackTableUI : public IDialogBuilderCallback {
public:
    template <size_t N>
    CBuilderCallbackTableUI(const tagBuilderEntryUI (&table)[N], CPaintManagerUI* manager, CControlUI* parent,
                            bool ignoreCase = false)
        : m_Table(table), m_Count(N), m_Manager(manager), m_Parent(parent), m_IgnoreCase(ignoreCase) {}
    virtual ~CBuilderCallbackTableUI() = default;

    CControlUI* CreateControl(const char16_t* className) override;

    CPaintManagerUI* GetManager() const { return m_Manager; }
    CControlUI* GetParent() const { return m_Parent; }

private:
    const tagBuilderEntryUI* m_Table;
    size_t m_Count;
    CPaintManagerUI* m_Manager;
    CControlUI* m_Parent;
    bool m_IgnoreCase;
};

} // namespace DuiLib
