// CPathListUI: a skinned list that shows a tree of named nodes (the folders of a path) as indented
// rows, each with a check box and an expander drawn through the list's markup text.
#pragma once

#include "dui/controls/list/ListLabelElementUI.h"
#include "dui/controls/list/ListUI.h"

#include <vector>

/// One node of the tree; owned by its parent, the root by the control.
struct tagPathNode {
    int m_Level = -1;                                 ///< -1 for the root, 0 for top-level nodes
    bool m_Expanded = true;                           ///< the branch is open
    bool m_Leaf = false;                              ///< added as a leaf (keeps its leaf picture)
    CString m_Text;
    DuiLib::CListLabelElementUI* m_Row = nullptr;     ///< none for the root
    tagPathNode* m_Parent = nullptr;
    std::vector<tagPathNode*> m_Children;
};

/// The markup of a node's row: indentation, the check box (ticked or not) and the expander frame.
CString MakePathRowText(const tagPathNode& node, bool ticked);
/// The expander's frame in "control/tree_expand.png": 0 closed and 1 open top-level branch, 2 and
/// 3 the same deeper, 4 a top-level leaf and 5 a deeper one.
int PathExpanderFrame(const tagPathNode& node);
/// Whether a row's text shows its box ticked.
bool IsPathRowTicked(const CString& text);

/// The path list's smooth wheel scrolling: each wheel step adds to a delta that the timer's ticks
/// spend along a falling square curve, so a burst of steps accelerates.
class CSmoothWheel {
public:
    /// A wheel step up (away from the user) or down.
    void Wheel(bool up);
    /// One timer tick for a scroll position and the range's end: true with the pixels to add to the
    /// position, or false when the scroll is over (no steps left, or at an end) and the timer stops.
    bool Tick(int position, int end, int* move);
    int Delta() const { return m_Delta; }
    int StepsLeft() const { return m_StepsLeft; }

private:
    double Share() const;

    int m_Delta = 0;
    int m_Total = 0;
    int m_StepsLeft = 0;
};

/// The tree list. Rows the tree owns are list label elements; other controls pass to the list.
class CPathListUI : public DuiLib::CListUI {
public:
    CPathListUI();
    ~CPathListUI() override;
    CPathListUI(const CPathListUI&) = delete;
    CPathListUI& operator=(const CPathListUI&) = delete;

    /// A new node under parent (none: the root) with a row placed after the parent's subtree; none
    /// when the list refuses the row.
    tagPathNode* AddNode(const CString& text, tagPathNode* parent, bool leaf);
    /// Removes the node's subtree, rows and nodes; nothing for none or the root.
    void RemoveNode(tagPathNode* node);
    /// Opens or closes the node's branch, showing or hiding the rows below it.
    void SetChildVisible(tagPathNode* node, bool open);
    /// Flips the node's box, unticks every descendant and ticks every ancestor.
    void ToggleCheck(tagPathNode* node);
    /// The horizontal pixel range of the node's expander in its row; (0, 0) for none or the root.
    void GetExpanderRange(const tagPathNode* node, int* left, int* right) const;
    tagPathNode* GetRoot() const { return m_Root; }

    bool Add(DuiLib::CControlUI* control) override;
    bool AddAt(DuiLib::CControlUI* control, int index) override;
    bool Remove(DuiLib::CControlUI* control) override;
    bool RemoveAt(int index) override;
    void RemoveAll() override;
    void DoEvent(DuiLib::tagEventUI& event) override;

    /// The timer of the smooth wheel scrolling.
    static constexpr uint32_t kWheelTimer = 10;

private:
    static tagPathNode* LastDescendant(tagPathNode* node);
    void DeleteSubtree(tagPathNode* node);
    void ReplaceInRow(tagPathNode* node, const char16_t* from, const char16_t* to);

    tagPathNode* m_Root = nullptr;
    CSmoothWheel m_Wheel;
};
