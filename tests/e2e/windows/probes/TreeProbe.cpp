// The three filter trees in a window of their own, for the window tests: "TreeProbe selftest" drives
// the real tree views by their messages and prints one line per check ("ok NAME" or "FAIL NAME:
// why"), exit code 0 when all pass; "TreeProbe show REPORT" shows a filled folder tree, writes the
// screen positions of its nodes' boxes and labels to REPORT and, after every message the tree posts,
// the message and the checked keys, until the window is closed.
#include "app/LangTextCache.h"
#include "app/WindowMessages.h"
#include "ui/win32/PathTreeCtrl.h"
#include "ui/win32/TimeTreeCtrl.h"
#include "ui/win32/TypeTreeCtrl.h"

#include <windows.h>
#include <commctrl.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

int g_Failures = 0;

void Check(bool ok, const char* name, const std::string& detail = {}) {
    if (ok) {
        std::printf("ok %s\n", name);
    } else {
        std::printf("FAIL %s: %s\n", name, detail.c_str());
        ++g_Failures;
    }
    std::fflush(stdout);
}

std::string Join(const tagFilterKeys& keys) {
    std::string out;
    for (const CString& key : keys.m_Keys)
        out += (out.empty() ? "" : "|") + key.ToUtf8();
    return out;
}

void SetTexts() {
    g_LangTextCache.AllType = u"所有类型";
    g_LangTextCache.AllDate = u"所有日期";
    g_LangTextCache.DateFormat = u"%s月%s日";
    g_LangTextCache.RootDir = u"根目录";
    g_LangTextCache.Picture = u"图片";
    g_LangTextCache.Audio = u"音频";
    g_LangTextCache.Document = u"文档";
    g_LangTextCache.Vedio = u"视频";
    g_LangTextCache.Email = u"邮件";
    g_LangTextCache.Other = u"其他";
}

/// Messages the trees posted to the owner, in order.
std::vector<std::pair<UINT, WPARAM>> TakePosted(HWND owner) {
    std::vector<std::pair<UINT, WPARAM>> posted;
    MSG msg;
    while (::PeekMessageW(&msg, owner, WM_TREE_SELECT, WM_FILTER_WIDTH, PM_REMOVE))
        posted.emplace_back(msg.message, msg.wParam);
    return posted;
}

HTREEITEM ItemOf(CTreeCacheNode* node) { return node ? reinterpret_cast<HTREEITEM>(node->m_Item) : nullptr; }

/// The client point of a node's box and of its label; false when the node is not shown.
bool BoxAndLabel(HWND tree, CTreeCacheNode* node, POINT* box, POINT* label) {
    RECT text;
    if (!node || !TreeView_GetItemRect(tree, ItemOf(node), &text, TRUE))
        return false;
    const int middle = (text.top + text.bottom) / 2;
    *label = {text.left + 4, middle};
    // Left of the label: the node's picture (16 pixels) and, left of that, its box.
    for (int x = text.left - 1; x >= 0; --x) {
        TVHITTESTINFO hit = {};
        hit.pt = {x, middle};
        if (TreeView_HitTest(tree, &hit) == ItemOf(node) && (hit.flags & TVHT_ONITEMSTATEICON)) {
            *box = {x - 6, middle};
            hit.pt = *box;
            if (!(TreeView_HitTest(tree, &hit) && (hit.flags & TVHT_ONITEMSTATEICON)))
                *box = {x, middle};
            return true;
        }
    }
    return false;
}

bool ViewChecked(HWND tree, CTreeCacheNode* node) {
    const UINT state = TreeView_GetItemState(tree, ItemOf(node), TVIS_STATEIMAGEMASK);
    return (state >> 12) == 2;
}

CString ViewLabel(HWND tree, CTreeCacheNode* node) {
    wchar_t text[260] = {};
    TVITEMW tv = {};
    tv.mask = TVIF_TEXT | TVIF_HANDLE;
    tv.hItem = ItemOf(node);
    tv.pszText = text;
    tv.cchTextMax = 260;
    TreeView_GetItem(tree, &tv);
    return CString::FromW(text);
}

LRESULT MouseDown(HWND tree, POINT at) {
    // The tree view follows a press on a label until the button comes up: queue the release first.
    ::PostMessageW(tree, WM_LBUTTONUP, 0, MAKELPARAM(at.x, at.y));
    const LRESULT result = ::SendMessageW(tree, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(at.x, at.y));
    MSG msg;
    while (::PeekMessageW(&msg, tree, WM_LBUTTONUP, WM_LBUTTONUP, PM_REMOVE)) {
    }
    return result;
}

HWND MakeOwner(const wchar_t* title, WNDPROC proc) {
    WNDCLASSEXW wc = {};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = proc;
    wc.hInstance = ::GetModuleHandleW(nullptr);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    wc.lpszClassName = L"DravolinTreeProbe";
    ::RegisterClassExW(&wc);
    HWND owner = ::CreateWindowExW(0, wc.lpszClassName, title, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 40, 700, 560,
                                   nullptr, nullptr, wc.hInstance, nullptr);
    return owner;
}

CTreeCacheNode* Node(CCheckTreeCtrl& tree, std::initializer_list<const char16_t*> names) {
    CTreeCacheNode* node = &tree.Model().GetRootNode();
    for (const char16_t* name : names)
        node = node ? node->FindChild(name) : nullptr;
    return node;
}

int SelfTest() {
    HWND owner = MakeOwner(L"TreeProbe", ::DefWindowProcW);
    if (!owner) {
        std::printf("FAIL window: no owner window (no display?)\n");
        return 1;
    }
    CPathTreeCtrl path;
    CTimeTreeCtrl time;
    CTypeTreeCtrl type;
    const RECT rect = {0, 0, 220, 480};
    Check(path.Create(owner, rect, 101, CCheckTreeCtrl::kDefaultStyle | WS_VISIBLE) != nullptr, "create-path");
    Check(time.Create(owner, {230, 0, 450, 480}, 102, CCheckTreeCtrl::kDefaultStyle | WS_VISIBLE) != nullptr, "create-time");
    Check(type.Create(owner, {460, 0, 680, 480}, 103, CCheckTreeCtrl::kDefaultStyle | WS_VISIBLE) != nullptr, "create-type");
    HWND tree = path.GetHWND();

    path.AddPath(u"C:\\a\\b\\", false);
    path.AddPath(u"C:\\a\\c\\", false);
    path.AddPath(u"C:\\", false);
    path.AddPath(u"C:\\d\\", false);
    ::UpdateWindow(owner);
    Check(TreeView_GetCount(tree) == 6, "node-count", std::to_string(TreeView_GetCount(tree)));
    Check(TreeView_GetSelection(tree) == ItemOf(Node(path, {u"C:"})), "drive-selected");
    // The siblings in the view's order: the root files first, then the folders by name.
    HTREEITEM first = TreeView_GetChild(tree, ItemOf(Node(path, {u"C:"})));
    Check(ViewLabel(tree, path.PathModel().GetRootNode().FindChild(u"C:")->FindPinnedChild(u"根目录")) == u"根目录" &&
              first == ItemOf(path.PathModel().GetRootNode().FindChild(u"C:")->FindPinnedChild(u"根目录")) &&
              TreeView_GetNextSibling(tree, first) == ItemOf(Node(path, {u"C:", u"a"})),
          "sorted-siblings");

    TreeView_Expand(tree, ItemOf(Node(path, {u"C:", u"a"})), TVE_EXPAND);
    // A click on b's box ticks b (and nothing above it: c is still unticked).
    POINT box, label;
    CTreeCacheNode* b = Node(path, {u"C:", u"a", u"b"});
    Check(BoxAndLabel(tree, b, &box, &label), "box-found");
    TakePosted(owner);
    MouseDown(tree, box);
    auto posted = TakePosted(owner);
    Check(b->m_Checked && ViewChecked(tree, b), "box-ticks-node");
    Check(!Node(path, {u"C:", u"a"})->m_Checked, "parent-not-full");
    Check(posted.size() == 2 && posted[0].first == WM_TREE_BEFORE_CHECK && posted[1].first == WM_TREE_CHECK,
          "box-posts-check", std::to_string(posted.size()));
    tagFilterKeys keys;
    path.GetCheckedKeys(&keys);
    Check(Join(keys) == "C:\\a\\b\\", "checked-keys-b", Join(keys));

    // Ticking c fills a: a shows ticked too, in the view as in the model.
    CTreeCacheNode* c = Node(path, {u"C:", u"a", u"c"});
    BoxAndLabel(tree, c, &box, &label);
    MouseDown(tree, box);
    TakePosted(owner);
    CTreeCacheNode* a = Node(path, {u"C:", u"a"});
    Check(a->m_Checked && ViewChecked(tree, a) && ViewChecked(tree, c), "propagates-up");
    path.GetCheckedKeys(&keys);
    Check(Join(keys) == "C:\\a\\b\\|C:\\a\\|C:\\a\\c\\", "checked-keys-a", Join(keys));

    // A click on a's label selects it and changes no box.
    BoxAndLabel(tree, a, &box, &label);
    MouseDown(tree, label);
    posted = TakePosted(owner);
    Check(posted.size() == 2 && posted[0].first == WM_SET_CHECK_ALL && posted[0].second == 1 &&
              posted[1].first == WM_TREE_SELECT,
          "label-posts-select", std::to_string(posted.size()));
    Check(TreeView_GetSelection(tree) == ItemOf(a) && a->m_Checked, "label-selects");
    Check(path.GetSelectedKeys(&keys) && Join(keys) == "C:\\a\\", "selected-keys", Join(keys));

    // The space key on the caret is a box click: a and its subtree go off, with the messages.
    ::SendMessageW(tree, WM_KEYDOWN, VK_SPACE, 0);
    ::SendMessageW(tree, WM_CHAR, L' ', 0);
    posted = TakePosted(owner);
    Check(!a->m_Checked && !ViewChecked(tree, a) && !ViewChecked(tree, b) && !ViewChecked(tree, c), "space-unticks");
    Check(posted.size() == 2 && posted[1].first == WM_TREE_CHECK, "space-posts-check", std::to_string(posted.size()));

    // The keyboard moves the caret: the selection filter follows it.
    ::SendMessageW(tree, WM_KEYDOWN, VK_DOWN, 0);
    Check(path.GetSelectedKeys(&keys) && Join(keys) == "C:\\a\\b\\", "keyboard-caret", Join(keys));

    // The right edge sizes the tree between 200 and 400 pixels.
    RECT window;
    ::GetWindowRect(tree, &window);
    Check(::SendMessageW(tree, WM_NCHITTEST, 0, MAKELPARAM(window.right - 2, window.top + 20)) == HTRIGHT, "edge-hit");
    for (const auto& c2 : {std::pair<int, int>{150, 200}, {300, 300}, {500, 400}}) {
        RECT proposed = {0, 0, c2.first, 400};
        ::SendMessageW(tree, WM_SIZING, WMSZ_RIGHT, reinterpret_cast<LPARAM>(&proposed));
        posted = TakePosted(owner);
        Check(proposed.right == c2.second && posted.size() == 1 && posted[0].first == WM_FILTER_WIDTH &&
                  static_cast<int>(posted[0].second) == c2.second,
              "sizing", std::to_string(proposed.right));
    }

    // Emptying: no node, no remembered node; a later fill starts afresh.
    path.DeleteAllNodes();
    Check(TreeView_GetCount(tree) == 0 && !TreeView_GetSelection(tree), "emptied-view");
    Check(!path.Model().GetCaret() && !path.Model().GetLastChangedItem() && !path.Model().GetSelectedItem(),
          "emptied-remembered");
    Check(!path.GetSelectedKeys(&keys), "emptied-no-selection");
    path.AddPath(u"D:\\x\\", true);
    Check(TreeView_GetCount(tree) == 2 && TreeView_GetSelection(tree) == ItemOf(Node(path, {u"D:"})), "refilled");

    // The date and type trees: labels with counts, the year's selection key.
    for (const char16_t* t : {u"2015-06-20  10:30", u"2015-06-21  11:00", u"2014-01-02  08:00", u"2015-06-20  12:00"})
        time.AddTime(t, true);
    time.Model().FlushLabels();
    CTreeCacheNode* year = Node(time, {u"所有日期", u"2015"});
    Check(ViewLabel(time.GetHWND(), Node(time, {u"所有日期"})) == u"所有日期(4)" &&
              ViewLabel(time.GetHWND(), year) == u"2015(3)" &&
              ViewLabel(time.GetHWND(), Node(time, {u"所有日期", u"2015", u"06-20"})) == u"06月20日(2)",
          "date-labels", ViewLabel(time.GetHWND(), year).ToUtf8());
    BoxAndLabel(time.GetHWND(), year, &box, &label);
    MouseDown(time.GetHWND(), label);
    TakePosted(owner);
    Check(time.GetSelectedKeys(&keys) && Join(keys) == "2015", "date-year-key", Join(keys));

    for (const char16_t* e : {u"jpg", u"png", u"jpg", u"unknow"})
        type.AddExtension(e, true);
    type.Model().FlushLabels();
    Check(ViewLabel(type.GetHWND(), Node(type, {u"所有类型"})) == u"所有类型(4)" &&
              ViewLabel(type.GetHWND(), Node(type, {u"所有类型", u"图片", u"jpg"})) == u"jpg(2)",
          "type-labels");

    // A window destroyed before its model: the model goes on without it.
    path.Destroy();
    Check(path.AddPath(u"E:\\y\\", true) && Node(path, {u"E:", u"y"}) != nullptr, "model-outlives-window");
    ::DestroyWindow(owner);
    std::printf("%s\n", g_Failures ? "failed" : "passed");
    return g_Failures ? 1 : 0;
}

// The interactive mode: the report file and the tree whose posts are reported.
FILE* g_Report = nullptr;
CPathTreeCtrl* g_Tree = nullptr;

LRESULT CALLBACK ShowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (g_Report && g_Tree && message >= WM_TREE_SELECT && message <= WM_FILTER_WIDTH) {
        tagFilterKeys checked, selected;
        g_Tree->GetCheckedKeys(&checked);
        g_Tree->GetSelectedKeys(&selected);
        std::fprintf(g_Report, "message %u wparam %u checked %s selected %s\n", message - WM_USER,
                     static_cast<unsigned>(wParam), Join(checked).c_str(), Join(selected).c_str());
        std::fflush(g_Report);
        return 0;
    }
    if (message == WM_DESTROY)
        ::PostQuitMessage(0);
    return ::DefWindowProcW(hwnd, message, wParam, lParam);
}

int Show(const wchar_t* reportPath) {
    g_Report = ::_wfopen(reportPath, L"w");
    if (!g_Report)
        return 2;
    HWND owner = MakeOwner(L"TreeProbe", ShowProc);
    CPathTreeCtrl path;
    g_Tree = &path;
    path.Create(owner, {8, 8, 228, 480}, 101, CCheckTreeCtrl::kDefaultStyle | WS_VISIBLE);
    for (const char16_t* p : {u"C:\\Photos\\2014\\", u"C:\\Photos\\2015\\", u"C:\\Docs\\", u"C:\\"})
        path.AddPath(p, true);
    TreeView_Expand(path.GetHWND(), reinterpret_cast<HTREEITEM>(path.PathModel().GetRootNode().FindChild(u"C:")->FindChild(u"Photos")->m_Item), TVE_EXPAND);
    ::UpdateWindow(owner);
    for (const auto& names : {std::vector<const char16_t*>{u"C:", u"Photos"},
                              std::vector<const char16_t*>{u"C:", u"Photos", u"2015"},
                              std::vector<const char16_t*>{u"C:", u"Docs"}}) {
        CTreeCacheNode* node = &path.Model().GetRootNode();
        std::string name;
        for (const char16_t* n : names) {
            node = node->FindChild(n);
            name += (name.empty() ? "" : "\\") + CString(n).ToUtf8();
        }
        POINT box, label;
        if (BoxAndLabel(path.GetHWND(), node, &box, &label)) {
            ::ClientToScreen(path.GetHWND(), &box);
            ::ClientToScreen(path.GetHWND(), &label);
            std::fprintf(g_Report, "node %s box %ld,%ld label %ld,%ld\n", name.c_str(), box.x, box.y, label.x, label.y);
        }
    }
    std::fprintf(g_Report, "ready\n");
    std::fflush(g_Report);
    MSG msg;
    while (::GetMessageW(&msg, nullptr, 0, 0) > 0) {
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
    }
    std::fclose(g_Report);
    return 0;
}

} // namespace

int wmain(int argc, wchar_t** argv) {
    SetTexts();
    if (argc >= 2 && std::wstring(argv[1]) == L"selftest")
        return SelfTest();
    if (argc >= 3 && std::wstring(argv[1]) == L"show")
        return Show(argv[2]);
    std::printf("usage: TreeProbe selftest | show REPORT\n");
    return 2;
}
