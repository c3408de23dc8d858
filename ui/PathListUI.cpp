// The path list's node tree and the rows that show it.
#include "ui/PathListUI.h"

#include "dui/core/PaintManagerUI.h"

#include <cmath>
#include <cstdlib>

using DuiLib::CControlUI;
using DuiLib::CListLabelElementUI;

namespace {

// The check state lives in the row's text: the box is frame 4 ("…png 8 4>") ticked, frame 0 not.
constexpr const char16_t* kTicked = u"g 8 4";
constexpr const char16_t* kUnticked = u"g 8 0";

bool IsTreeRow(CControlUI* control) { return control && control->GetClass() == u"ListLabelElement"; }

} // namespace

int PathExpanderFrame(const tagPathNode& node) {
    const bool top = node.m_Level == 0;
    if (node.m_Leaf)
        return top ? 4 : 5;
    return (top ? 0 : 2) + (node.m_Expanded ? 1 : 0);
}

CString MakePathRowText(const tagPathNode& node, bool ticked) {
    CString text = u"<x 6>";
    // Each level adds 10 pixels, the same step GetExpanderRange uses, so the two must change
    // together: level 2 puts 6 + 20 + 8 pixels before the box, and its expander range is 50 to 74.
    for (int i = 0; i < node.m_Level; ++i)
        text += u"<x 10>";
    text += ticked ? u"<x 8><i control/checkbox3.png 8 4>" : u"<x 8><i control/checkbox3.png 8 0>";
    text += u"<a><i control/tree_expand.png 6 ";
    text += static_cast<char16_t>(u'0' + PathExpanderFrame(node));
    text += u"></a>";
    text += node.m_Text;
    return text;
}

bool IsPathRowTicked(const CString& text) { return text.Find(CString(kTicked)) >= 0; }

CPathListUI::CPathListUI() : m_Root(new tagPathNode) { SetItemShowHtml(true); }

CPathListUI::~CPathListUI() {
    // The rows belong to the list, which frees them; only the nodes are the tree's.
    DeleteSubtree(m_Root);
}

void CPathListUI::DeleteSubtree(tagPathNode* node) {
    for (tagPathNode* child : node->m_Children)
        DeleteSubtree(child);
    delete node;
}

// Returns the node itself when it has no children. Rows stand in depth-first order, so the
// result's row is the bottom one of the subtree.
tagPathNode* CPathListUI::LastDescendant(tagPathNode* node) {
    while (!node->m_Children.empty())
        node = node->m_Children.back();
    return node;
}

tagPathNode* CPathListUI::AddNode(const CString& text, tagPathNode* parent, bool leaf) {
    if (!parent)
        parent = m_Root;
    auto* node = new tagPathNode;
    node->m_Level = parent->m_Level + 1;
    // Top-level nodes start open and deeper ones closed, so rows added below a deeper node stay
    // hidden until SetChildVisible opens it.
    node->m_Expanded = node->m_Level == 0;
    node->m_Leaf = leaf;
    node->m_Text = text;
    node->m_Parent = parent;
    auto* row = new CListLabelElementUI;
    node->m_Row = row;
    row->SetText(MakePathRowText(*node, false));
    row->SetTag(reinterpret_cast<uintptr_t>(node));
    if (node->m_Level == 0)
        row->SetBkImage(u"file='tree_top.png' corner='2,1,2,1' fade='100'");
    if (!parent->m_Expanded || (parent != m_Root && !parent->m_Row->IsVisible()))
        row->SetVisible(false);
    // The index is worked out before the node joins the parent's children; otherwise
    // LastDescendant would return the new node, whose row is not in the list yet. With rows A, B,
    // C, where B is A's child and C is B's, a new child of A goes to 2 + 1 = 3.
    int at = 0;
    if (!parent->m_Children.empty())
        at = GetItemIndex(LastDescendant(parent)->m_Row) + 1;
    else if (parent != m_Root)
        at = GetItemIndex(parent->m_Row) + 1;
    // The base class is named outright because this class's own AddAt refuses tree rows. On
    // failure nothing is linked yet, so freeing the row and the node undoes everything.
    if (!CListUI::AddAt(row, at)) {
        delete row;
        delete node;
        return nullptr;
    }
    parent->m_Children.push_back(node);
    return node;
}

void CPathListUI::RemoveNode(tagPathNode* node) {
    if (!node || node == m_Root)
        return;
    // Each call erases its node from this vector, which is what ends the loop.
    while (!node->m_Children.empty())
        RemoveNode(node->m_Children.back());
    if (node->m_Row)
        CListUI::RemoveAt(GetItemIndex(node->m_Row));
    std::vector<tagPathNode*>& siblings = node->m_Parent->m_Children;
    for (auto it = siblings.begin(); it != siblings.end(); ++it) {
        if (*it == node) {
            siblings.erase(it);
            break;
        }
    }
    delete node;
}

void CPathListUI::SetChildVisible(tagPathNode* node, bool open) {
    if (!node || node == m_Root || node->m_Expanded == open)
        return;
    node->m_Expanded = open;
    // The tick is stored only in the row's text, so it is read from the old text before the markup
    // is rebuilt with the new expander frame.
    node->m_Row->SetText(MakePathRowText(*node, IsPathRowTicked(node->m_Row->GetText())));
    // When the node's own row is hidden only the flag changes; its children appear once an
    // ancestor opens, because the loop below looks at each parent's flag.
    if (!node->m_Row->IsVisible() || node->m_Children.empty())
        return;
    const int first = GetItemIndex(node->m_Children.front()->m_Row);
    const int last = GetItemIndex(LastDescendant(node)->m_Row);
    // Parents come before their children in this range, so a parent's visibility is settled before
    // its children test it. Closing leaves the deeper m_Expanded flags alone, so reopening brings
    // back the same branches.
    for (int i = first; i >= 0 && i <= last; ++i) {
        CControlUI* row = GetItemAt(i);
        auto* shown = reinterpret_cast<tagPathNode*>(row->GetTag());
        if (!open)
            row->SetVisible(false);
        else if (shown && shown->m_Parent->m_Expanded && shown->m_Parent->m_Row->IsVisible())
            row->SetVisible(true);
    }
}

void CPathListUI::ReplaceInRow(tagPathNode* node, const char16_t* from, const char16_t* to) {
    CString text = node->m_Row->GetText();
    if (text.Replace(CString(from), CString(to)) > 0)
        node->m_Row->SetText(text);
}

void CPathListUI::ToggleCheck(tagPathNode* node) {
    if (!node || node == m_Root)
        return;
    if (IsPathRowTicked(node->m_Row->GetText()))
        ReplaceInRow(node, kTicked, kUnticked);
    else
        ReplaceInRow(node, kUnticked, kTicked);
    std::vector<tagPathNode*> below(node->m_Children.begin(), node->m_Children.end());
    while (!below.empty()) {
        tagPathNode* n = below.back();
        below.pop_back();
        ReplaceInRow(n, kTicked, kUnticked);
        below.insert(below.end(), n->m_Children.begin(), n->m_Children.end());
    }
    // Runs whether the box was ticked or unticked, and stops at the root because the root has no
    // row.
    for (tagPathNode* up = node->m_Parent; up && up->m_Row; up = up->m_Parent)
        ReplaceInRow(up, kUnticked, kTicked);
}

void CPathListUI::GetExpanderRange(const tagPathNode* node, int* left, int* right) const {
    if (!node || node == m_Root) {
        *left = 0;
        *right = 0;
        return;
    }
    *left = 10 * node->m_Level + 30;
    *right = *left + 24;
}

// Tree rows are refused here and in the next three overrides, which leaves AddNode and RemoveNode
// to keep rows and nodes in step.
bool CPathListUI::Add(CControlUI* control) { return !IsTreeRow(control) && CListUI::Add(control); }

bool CPathListUI::AddAt(CControlUI* control, int index) {
    return !IsTreeRow(control) && CListUI::AddAt(control, index);
}

bool CPathListUI::Remove(CControlUI* control) { return !IsTreeRow(control) && CListUI::Remove(control); }

bool CPathListUI::RemoveAt(int index) { return !IsTreeRow(GetItemAt(index)) && CListUI::RemoveAt(index); }

void CPathListUI::RemoveAll() {
    CListUI::RemoveAll();
    DeleteSubtree(m_Root);
    // Pointers to the former nodes, the old root included, are dead from here on.
    m_Root = new tagPathNode;
}

double CSmoothWheel::Share() const {
    if (m_Total == 0)
        return 0.0;
    const double share = static_cast<double>(m_StepsLeft) / m_Total;
    return share * share;
}

void CSmoothWheel::Wheel(bool up) {
    // What is left of the running scroll carries over. With m_Delta 8 and all 10 steps left,
    // another step up gives 8 + 8 = 16, while a step down gives 8 - 12 = -4.
    const int residual = m_StepsLeft > 0 ? static_cast<int>(Share() * m_Delta) : 0;
    if (up)
        m_Delta = residual + (m_Delta < 0 ? 12 : 8);
    else
        m_Delta = residual - (m_Delta > 0 ? 12 : 8);
    if (m_Delta > 100)
        m_Delta = 100;
    if (m_Delta < -100)
        m_Delta = -100;
    // The length grows with the root of the delta: 8 gives 5 * 2 = 10 ticks, the limit of 100
    // gives 50.
    m_Total = 5 * static_cast<int>(std::sqrt(static_cast<double>(std::abs(m_Delta))));
    m_StepsLeft = m_Total;
}

bool CSmoothWheel::Tick(int position, int end, int* move) {
    if (m_StepsLeft > 0) {
        // The step is spent before the share is taken, so a delta of 8 over 10 ticks moves 6, 5,
        // 3, 2, 2 and 1 pixels; the seventh offset truncates to 0 and ends the scroll early.
        --m_StepsLeft;
        const int offset = static_cast<int>(Share() * m_Delta);
        if ((offset > 0 && position > 0) || (offset < 0 && position < end)) {
            *move = -offset;
            return true;
        }
    }
    m_Delta = 0;
    m_Total = 0;
    m_StepsLeft = 0;
    return false;
}

void CPathListUI::DoEvent(DuiLib::tagEventUI& event) {
    using DuiLib::EUIEvent;
    const bool mouse = event.type >= EUIEvent::kMouseMove && event.type <= EUIEvent::kScrollWheel;
    if (!IsMouseEnabled() && mouse) {
        if (GetParent())
            GetParent()->DoEvent(event);
        else
            CVerticalLayoutUI::DoEvent(event);
        return;
    }
    if (event.type == EUIEvent::kScrollWheel) {
        m_Wheel.Wheel(event.wheelDelta > 0);
        if (GetManager())
            GetManager()->SetTimer(this, kWheelTimer, 50);
        // Only the timer moves the list; returning here keeps the base list from handling the same
        // wheel step.
        return;
    }
    if (event.type == EUIEvent::kTimer && event.wParam == kWheelTimer) {
        const DuiLib::tagUISize pos = GetScrollPos();
        int move = 0;
        if (m_Wheel.Tick(pos.cy, GetScrollRange().cy, &move))
            SetScrollPos({pos.cx, pos.cy + move});
        else if (GetManager())
            GetManager()->KillTimer(this, kWheelTimer);
        return;
    }
    CListUI::DoEvent(event);
}
