// CCheckTreeCtrl: the check-box filter tree over the system tree view.
#include "ui/win32/CheckTreeCtrl.h"

#include "app/WindowMessages.h"
#include "app/win32/ResourceIds.h"

#include <windowsx.h>

namespace {

// Shows a CCheckTreeModel in a superclassed system tree view and turns mouse and keyboard input
// into model calls. Input reaches WindowProc, then HandleMessage, which calls the model; the model
// answers through the ITreeView methods, which change the items, and the owner window is told by
// posted messages. Each item carries its node's address and each node its item's handle, so the
// two sides find each other without searching. Destroying the window cuts these ties but keeps the
// nodes.
constexpr wchar_t kClassName[] = L"DravolinCheckTree";
// Name of the window property that leads WindowProc from a window handle to its object.
constexpr wchar_t kObjectProperty[] = L"DravolinCheckTreeObject";
// A child's WM_NOTIFY as the owner reflects it back (OCM_NOTIFY).
constexpr UINT kReflectedNotify = WM_USER + 0x1C00 + WM_NOTIFY;
// Check states in the state image list: 1 an empty box, 2 a ticked box.
constexpr UINT kStateUnchecked = 1;
constexpr UINT kStateChecked = 2;
// Width of the strip at the right edge that sizes the tree.
constexpr int kSizingStrip = 5;
// A COLORREF is laid out 0x00BBGGRR; with 9 in each channel this is a near-black grey.
constexpr COLORREF kTextColour = 0x090909;

// The system tree view's own procedure, shared by all instances. Null means the class is not
// registered yet, so Create has to do that first.
WNDPROC g_TreeProc = nullptr;

} // namespace

CCheckTreeCtrl::CCheckTreeCtrl(std::unique_ptr<CCheckTreeModel> model) : m_Model(std::move(model)) {
    m_Model->SetView(this);
}

// The window goes first: its WM_NCDESTROY still uses the model, and the image lists may be freed
// only when no window draws from them.
CCheckTreeCtrl::~CCheckTreeCtrl() {
    Destroy();
    m_Model->SetView(nullptr);
    if (m_NormalImages)
        ::ImageList_Destroy(m_NormalImages);
    if (m_StateImages)
        ::ImageList_Destroy(m_StateImages);
}

// Calling it again while the window exists returns that window and ignores the new arguments. The
// handle is taken from m_hWnd, which WindowProc sets during WM_NCCREATE, not from the result of
// CreateWindowExW.
HWND CCheckTreeCtrl::Create(HWND owner, const RECT& rect, UINT controlId, DWORD style) {
    if (m_hWnd)
        return m_hWnd;
    if (!g_TreeProc) {
        INITCOMMONCONTROLSEX init = {sizeof init, ICC_TREEVIEW_CLASSES};
        ::InitCommonControlsEx(&init);
        WNDCLASSEXW wc = {};
        wc.cbSize = sizeof wc;
        // Copying the system class keeps its extra window bytes, which the original procedure
        // relies on.
        if (!::GetClassInfoExW(nullptr, WC_TREEVIEWW, &wc))
            return nullptr;
        // A superclass of the tree view: its procedure runs beneath ours.
        const WNDPROC treeProc = wc.lpfnWndProc;
        wc.cbSize = sizeof wc;
        // Without this flag the class is local to this module, matching the hInstance set below.
        wc.style &= ~CS_GLOBALCLASS;
        wc.lpfnWndProc = &CCheckTreeCtrl::WindowProc;
        wc.hInstance = ::GetModuleHandleW(nullptr);
        wc.lpszClassName = kClassName;
        if (!::RegisterClassExW(&wc) && ::GetLastError() != ERROR_CLASS_ALREADY_EXISTS)
            return nullptr;
        // Stored only after registration succeeded, so a failed attempt is repeated by the next
        // Create.
        g_TreeProc = treeProc;
    }
    m_hOwner = owner;
    // WM_NCDESTROY detaches the view from the model, so a window created after Destroy needs it
    // attached again.
    m_Model->SetView(this);
    ::CreateWindowExW(0, kClassName, L"", style, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top,
                      owner, reinterpret_cast<HMENU>(static_cast<UINT_PTR>(controlId)), ::GetModuleHandleW(nullptr),
                      this);
    if (!m_hWnd)
        return nullptr;
    InitImageLists();
    ::SendMessageW(m_hWnd, TVM_SETEXTENDEDSTYLE, TVS_EX_DOUBLEBUFFER, TVS_EX_DOUBLEBUFFER);
    TreeView_SetTextColor(m_hWnd, kTextColour);
    return m_hWnd;
}

// DestroyWindow sends WM_NCDESTROY before it returns, so WindowProc has already detached the
// model. The assignment at the end also covers a handle that no longer names a window.
void CCheckTreeCtrl::Destroy() {
    if (m_hWnd && ::IsWindow(m_hWnd))
        ::DestroyWindow(m_hWnd);
    m_hWnd = nullptr;
}

void CCheckTreeCtrl::Show(bool show) const {
    if (m_hWnd)
        ::ShowWindow(m_hWnd, show ? SW_SHOW : SW_HIDE);
}

void CCheckTreeCtrl::Move(int x, int y, int width, int height) const {
    if (m_hWnd)
        ::MoveWindow(m_hWnd, x, y, width, height, TRUE);
}

// Returns a list the caller owns, or null when not one bitmap could be added.
HIMAGELIST CCheckTreeCtrl::LoadImageList(const int* bitmapIds, int count) {
    HIMAGELIST list = ::ImageList_Create(16, 16, ILC_COLOR32 | ILC_MASK, count, count);
    if (!list)
        return nullptr;
    int loaded = 0;
    for (int i = 0; i < count; ++i) {
        HBITMAP bitmap = static_cast<HBITMAP>(::LoadImageW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(bitmapIds[i]),
                                                           IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
        if (!bitmap)
            continue;
        // White becomes transparent. One bitmap can bring several pictures, since it is cut into
        // 16-pixel columns: 48 pixels wide gives three. The list keeps its own copy, so the bitmap
        // is deleted either way.
        if (::ImageList_AddMasked(list, bitmap, RGB(255, 255, 255)) >= 0)
            ++loaded;
        ::DeleteObject(bitmap);
    }
    if (loaded == 0) {
        ::ImageList_Destroy(list);
        return nullptr;
    }
    return list;
}

// Takes over the list, which is freed on replacement or in the destructor. When there is no list
// or no window it returns early and ownership stays with the caller.
void CCheckTreeCtrl::SetNormalImages(HIMAGELIST images) {
    if (!images || !m_hWnd)
        return;
    if (m_NormalImages)
        ::ImageList_Destroy(m_NormalImages);
    m_NormalImages = images;
    TreeView_SetImageList(m_hWnd, images, TVSIL_NORMAL);
}

void CCheckTreeCtrl::InitImageLists() {
    // Without the bitmap (a test program has no resources) the tree view's own boxes stay.
    const int states[] = {IDB_TREE_STATES};
    HIMAGELIST images = LoadImageList(states, 1);
    if (!images)
        return;
    if (m_StateImages)
        ::ImageList_Destroy(m_StateImages);
    m_StateImages = images;
    HIMAGELIST previous = TreeView_SetImageList(m_hWnd, images, TVSIL_STATE);
    // The list the check-box style made is ours to free once replaced.
    if (previous && previous != images)
        ::ImageList_Destroy(previous);
}

// Reads back the node address that InsertNode stored as the item's parameter; null when the item
// cannot be read.
CTreeCacheNode* CCheckTreeCtrl::NodeOf(HTREEITEM item) const {
    if (!item || !m_hWnd)
        return nullptr;
    TVITEMW tv = {};
    tv.mask = TVIF_PARAM | TVIF_HANDLE;
    tv.hItem = item;
    if (!TreeView_GetItem(m_hWnd, &tv))
        return nullptr;
    return reinterpret_cast<CTreeCacheNode*>(tv.lParam);
}

// Gives a point in the check box and the label's rectangle, both in screen coordinates. False,
// with both outputs untouched, when the node is not shown or its box cannot be hit.
bool CCheckTreeCtrl::GetNodeScreenPlaces(const CTreeCacheNode* node, POINT* box, RECT* label) const {
    if (!m_hWnd || !node || !node->m_Item || !::IsWindowVisible(m_hWnd))
        return false;
    const HTREEITEM item = reinterpret_cast<HTREEITEM>(node->m_Item);
    RECT text;
    RECT client;
    if (!TreeView_GetItemRect(m_hWnd, item, &text, TRUE) || !::GetClientRect(m_hWnd, &client))
        return false;
    // A label that is partly in view passes; one wholly above or below the client area does not.
    if (text.bottom <= client.top || text.top >= client.bottom)
        return false;
    const int middle = (text.top + text.bottom) / 2;
    // The box is left of the label and its picture: the first point there that hits the box.
    POINT found = {-1, middle};
    for (int x = text.left - 1; x >= 0 && found.x < 0; --x) {
        TVHITTESTINFO hit = {};
        hit.pt = {x, middle};
        // Scanning leftwards meets the box at its right edge, so the point moves 6 pixels further
        // in: a hit at x = 34 gives 28. Near the window's left edge, where that would be negative,
        // the hit itself is used.
        if (TreeView_HitTest(m_hWnd, &hit) == item && (hit.flags & TVHT_ONITEMSTATEICON))
            found.x = x - 6 >= 0 ? x - 6 : x;
    }
    if (found.x < 0)
        return false;
    *box = found;
    ::ClientToScreen(m_hWnd, box);
    *label = text;
    ::MapWindowPoints(m_hWnd, nullptr, reinterpret_cast<POINT*>(label), 2);
    return true;
}

// With a window the tree's own selection counts; without one the model's remembered caret stands
// in.
CTreeCacheNode* CCheckTreeCtrl::GetCaretNode() const {
    return m_hWnd ? NodeOf(TreeView_GetSelection(m_hWnd)) : m_Model->GetCaret();
}

bool CCheckTreeCtrl::GetSelectedKeys(tagFilterKeys* keys) {
    // The model works out the keys from its own caret, so that is brought level with the tree's
    // selection first.
    if (m_hWnd)
        m_Model->SetCaret(GetCaretNode());
    return m_Model->GetSelectedKeys(keys);
}

void CCheckTreeCtrl::DeleteAllNodes() { m_Model->DeleteAllNodes(); }

// Both parent and after must already have their items, since their handles fix the new item's
// place. A failed insertion returns 0, the value that marks a node without an item.
uintptr_t CCheckTreeCtrl::InsertNode(CTreeCacheNode& node, CTreeCacheNode* parent, CTreeCacheNode* after) {
    if (!m_hWnd)
        return 0;
    const CString label = node.GetLabel();
    TVINSERTSTRUCTW insert = {};
    insert.hParent = parent ? reinterpret_cast<HTREEITEM>(parent->m_Item) : TVI_ROOT;
    insert.hInsertAfter = after ? reinterpret_cast<HTREEITEM>(after->m_Item) : TVI_FIRST;
    insert.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_STATE | TVIF_PARAM;
    insert.item.pszText = const_cast<LPWSTR>(label.W());
    insert.item.iImage = node.m_Image;
    // The same picture for both states, so selecting an item does not change its icon.
    insert.item.iSelectedImage = node.m_Image;
    // The state image index sits in bits 12 to 15 of the state: a ticked box, 2, becomes 0x2000.
    insert.item.state = INDEXTOSTATEIMAGEMASK(node.m_Checked ? kStateChecked : kStateUnchecked);
    insert.item.stateMask = TVIS_STATEIMAGEMASK;
    // The item keeps the node's bare address, so the node must not move or be destroyed while the
    // item exists.
    insert.item.lParam = reinterpret_cast<LPARAM>(&node);
    return reinterpret_cast<uintptr_t>(TreeView_InsertItem(m_hWnd, &insert));
}

void CCheckTreeCtrl::SetNodeLabel(CTreeCacheNode& node) {
    if (!m_hWnd || !node.m_Item)
        return;
    const CString label = node.GetLabel();
    TVITEMW tv = {};
    tv.mask = TVIF_TEXT | TVIF_HANDLE;
    tv.hItem = reinterpret_cast<HTREEITEM>(node.m_Item);
    tv.pszText = const_cast<LPWSTR>(label.W());
    TreeView_SetItem(m_hWnd, &tv);
}

// The mask limits the change to the state image bits, so selection and expansion stay as they are.
void CCheckTreeCtrl::SetNodeCheck(CTreeCacheNode& node) {
    if (!m_hWnd || !node.m_Item)
        return;
    TreeView_SetItemState(m_hWnd, reinterpret_cast<HTREEITEM>(node.m_Item),
                          INDEXTOSTATEIMAGEMASK(node.m_Checked ? kStateChecked : kStateUnchecked), TVIS_STATEIMAGEMASK);
}

void CCheckTreeCtrl::ExpandNode(CTreeCacheNode& node) {
    if (m_hWnd && node.m_Item)
        TreeView_Expand(m_hWnd, reinterpret_cast<HTREEITEM>(node.m_Item), TVE_EXPAND);
}

void CCheckTreeCtrl::SelectNode(CTreeCacheNode& node) {
    if (m_hWnd && node.m_Item)
        TreeView_SelectItem(m_hWnd, reinterpret_cast<HTREEITEM>(node.m_Item));
}

void CCheckTreeCtrl::DeleteAllViewNodes() {
    if (!m_hWnd)
        return;
    // The view reports the selection moving away while it deletes; the model's remembered nodes
    // are already cleared and must stay so.
    m_Deleting = true;
    TreeView_DeleteAllItems(m_hWnd);
    m_Deleting = false;
}

// Both messages are posted, so the owner takes them from its queue in this order rather than
// inside this call; the first is therefore no chance to stop the toggle.
void CCheckTreeCtrl::OnBoxClick(CTreeCacheNode* node) {
    if (!node)
        return;
    ::PostMessageW(m_hOwner, WM_TREE_BEFORE_CHECK, 0, 0);
    m_Model->ToggleBox(node);
    ::PostMessageW(m_hOwner, WM_TREE_CHECK, 0, 0);
}

// The check state ClickLabel returns travels to the owner as 1 or 0, ahead of the selection
// message.
void CCheckTreeCtrl::OnLabelClick(CTreeCacheNode* node) {
    if (!node)
        return;
    const bool checked = m_Model->ClickLabel(node);
    ::PostMessageW(m_hOwner, WM_SET_CHECK_ALL, checked ? 1 : 0, 0);
    ::PostMessageW(m_hOwner, WM_TREE_SELECT, 0, 0);
}

// Handles only a drag of the right edge. The left edge stays put and the width is held between
// kMinWidth and kMaxWidth; the owner is told the resulting width on each step, clamped or not.
LRESULT CCheckTreeCtrl::OnSizing(WPARAM edge, RECT* rect) {
    if (edge != WMSZ_RIGHT || !rect)
        return CallTreeProc(WM_SIZING, edge, reinterpret_cast<LPARAM>(rect));
    int width = rect->right - rect->left;
    bool clamped = false;
    if (width < kMinWidth) {
        width = kMinWidth;
        clamped = true;
    } else if (width > kMaxWidth) {
        width = kMaxWidth;
        clamped = true;
    }
    rect->right = rect->left + width;
    ::PostMessageW(m_hOwner, WM_FILTER_WIDTH, static_cast<WPARAM>(width), 0);
    if (clamped)
        return 0;
    return CallTreeProc(WM_SIZING, edge, reinterpret_cast<LPARAM>(rect));
}

LRESULT CCheckTreeCtrl::CallTreeProc(UINT message, WPARAM wParam, LPARAM lParam) {
    return ::CallWindowProcW(g_TreeProc, m_hWnd, message, wParam, lParam);
}

LRESULT CCheckTreeCtrl::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case kReflectedNotify: {
        const NMHDR* header = reinterpret_cast<const NMHDR*>(lParam);
        // Selection changes are ignored while DeleteAllViewNodes runs, or they would give the
        // model a caret on nodes it has already let go.
        if (header && header->code == TVN_SELCHANGEDW && !m_Deleting) {
            const NMTREEVIEWW* change = reinterpret_cast<const NMTREEVIEWW*>(lParam);
            // With no new selection the parameter is 0, which clears the model's caret.
            m_Model->SetCaret(reinterpret_cast<CTreeCacheNode*>(change->itemNew.lParam));
        }
        return 0;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
        TVHITTESTINFO hit = {};
        hit.pt = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        const HTREEITEM item = TreeView_HitTest(m_hWnd, &hit);
        if (item && (hit.flags & TVHT_ONITEMSTATEICON)) {
            // The box is ours: the tree view's own toggle would change this one node only.
            ::SetFocus(m_hWnd);
            OnBoxClick(NodeOf(item));
            return 0;
        }
        // The tree view handles the click first, so its selection is up to date before the model
        // acts on the label. A double click gets the tree's own handling but no second label
        // click.
        const LRESULT result = CallTreeProc(message, wParam, lParam);
        if (message == WM_LBUTTONDOWN && item && (hit.flags & (TVHT_ONITEMICON | TVHT_ONITEMLABEL)))
            OnLabelClick(NodeOf(item));
        return result;
    }
    case WM_KEYDOWN:
        // Space does the same as a click on the caret node's box, and the tree view does not see
        // the key.
        if (wParam == VK_SPACE) {
            OnBoxClick(GetCaretNode());
            return 0;
        }
        break;
    case WM_CHAR:
        // The space key also produces a character message; swallowing it keeps it out of the tree
        // view's search by typed letters.
        if (wParam == L' ')
            return 0;
        break;
    case WM_NCHITTEST: {
        RECT window;
        ::GetWindowRect(m_hWnd, &window);
        // With the window's right edge at 200, x from 195 counts as the sizing border, which also
        // brings the sizing cursor and the drag handled below.
        if (GET_X_LPARAM(lParam) >= window.right - kSizingStrip)
            return HTRIGHT;
        break;
    }
    case WM_SETCURSOR:
        ::SetCursor(::LoadCursorW(nullptr, LOWORD(lParam) == HTRIGHT ? IDC_SIZEWE : IDC_ARROW));
        return TRUE;
    case WM_NCLBUTTONDOWN:
        // SC_SIZE with the edge in its low bits starts the system's sizing loop, which then sends
        // the WM_SIZING messages that OnSizing limits.
        if (wParam == HTRIGHT) {
            ::SendMessageW(m_hWnd, WM_SYSCOMMAND, SC_SIZE + WMSZ_RIGHT, lParam);
            return 0;
        }
        break;
    case WM_SIZING:
        return OnSizing(wParam, reinterpret_cast<RECT*>(lParam));
    default:
        break;
    }
    return CallTreeProc(message, wParam, lParam);
}

// Finds the object through the window property. Messages that arrive before WM_NCCREATE has set it
// go straight to the tree view's procedure.
LRESULT CALLBACK CCheckTreeCtrl::WindowProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
    CCheckTreeCtrl* self = static_cast<CCheckTreeCtrl*>(::GetPropW(hWnd, kObjectProperty));
    if (!self && message == WM_NCCREATE) {
        const CREATESTRUCTW* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        self = static_cast<CCheckTreeCtrl*>(create->lpCreateParams);
        if (self) {
            // Set this early because the messages that follow during creation already go through
            // HandleMessage, which needs the handle.
            self->m_hWnd = hWnd;
            ::SetPropW(hWnd, kObjectProperty, self);
        }
    }
    if (!self)
        return ::CallWindowProcW(g_TreeProc, hWnd, message, wParam, lParam);
    if (message == WM_NCDESTROY) {
        // The tree view cleans up first, while the property and m_hWnd still lead to the object;
        // only then are the ties cut.
        const LRESULT result = ::CallWindowProcW(g_TreeProc, hWnd, message, wParam, lParam);
        ::RemovePropW(hWnd, kObjectProperty);
        self->m_hWnd = nullptr;
        // The nodes stay in the model without a view; their handles named items of this window.
        self->m_Model->SetView(nullptr);
        // Old item handles must not survive, as a later window would be asked to change items it
        // does not have.
        self->m_Model->ForgetViewItems();
        return result;
    }
    return self->HandleMessage(message, wParam, lParam);
}
