// CCheckTreeCtrl: the check-box filter tree over the system tree view, the window of a tree model.
#pragma once

#include "ui/results/CheckTreeModel.h"

#include <windows.h>
#include <commctrl.h>

#include <memory>

/// A child window of the system tree-view class that shows a CCheckTreeModel: every node with its
/// label, picture and check box. A click on a box (or the space key on the caret) ticks or unticks
/// the node, its subtree and its ancestors as the model decides, and posts to the owner
/// WM_TREE_BEFORE_CHECK and then WM_TREE_CHECK; a click on a label or picture selects the node and
/// posts WM_SET_CHECK_ALL with the node's state and then WM_TREE_SELECT. Dragging the right edge
/// sizes the tree between 200 and 400 pixels and posts each width as WM_FILTER_WIDTH. The window
/// handles the clicks itself, so the owner need not reflect its notifications (reflected ones are
/// answered with 0). User-interface thread only.
class CCheckTreeCtrl : public ITreeView {
public:
    /// The style the main window creates the trees with.
    static constexpr DWORD kDefaultStyle =
        WS_CHILD | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_SHOWSELALWAYS | TVS_CHECKBOXES | TVS_TRACKSELECT;
    static constexpr int kMinWidth = 200;
    static constexpr int kMaxWidth = 400;

    explicit CCheckTreeCtrl(std::unique_ptr<CCheckTreeModel> model);
    /// Destroys the window when it still exists, then the model.
    ~CCheckTreeCtrl() override;
    CCheckTreeCtrl(const CCheckTreeCtrl&) = delete;
    CCheckTreeCtrl& operator=(const CCheckTreeCtrl&) = delete;

    /// Creates the window as a child of owner, which receives the posted messages.
    HWND Create(HWND owner, const RECT& rect, UINT controlId, DWORD style = kDefaultStyle);
    void Destroy();
    HWND GetHWND() const { return m_hWnd; }
    bool IsWindowVisible() const { return m_hWnd && ::IsWindowVisible(m_hWnd); }
    void Show(bool show) const;
    void Move(int x, int y, int width, int height) const;

    CCheckTreeModel& Model() { return *m_Model; }
    const CCheckTreeModel& Model() const { return *m_Model; }
    /// The node of the view's caret (the selection the filter reads), or null.
    CTreeCacheNode* GetCaretNode() const;
    /// The model's keys of the caret's selection.
    bool GetSelectedKeys(tagFilterKeys* keys);
    void GetCheckedKeys(tagFilterKeys* keys) const { m_Model->GetCheckedKeys(keys); }
    bool GetLastChangedKey(CString* key) const { return m_Model->GetLastChangedKey(key); }
    /// Empties the tree (model and view).
    void DeleteAllNodes();
    /// Where a shown node's box and label are on the screen (for the window tests' dump); false when
    /// the node is not shown (collapsed, scrolled away or without a view item).
    bool GetNodeScreenPlaces(const CTreeCacheNode* node, POINT* box, RECT* label) const;
    /// The node of a view item, or null.
    CTreeCacheNode* NodeOf(HTREEITEM item) const;

    // ITreeView
    uintptr_t InsertNode(CTreeCacheNode& node, CTreeCacheNode* parent, CTreeCacheNode* after) override;
    void SetNodeLabel(CTreeCacheNode& node) override;
    void SetNodeCheck(CTreeCacheNode& node) override;
    void ExpandNode(CTreeCacheNode& node) override;
    void SelectNode(CTreeCacheNode& node) override;
    void DeleteAllViewNodes() override;

protected:
    /// Installs the normal pictures (each subclass its own bitmaps), then the check-box states.
    virtual void InitImageLists();
    /// An image list of 16 x 16 pictures from bitmap resources, white as the mask; null when none loads.
    static HIMAGELIST LoadImageList(const int* bitmapIds, int count);
    /// Installs the normal image list (the tree keeps it for its lifetime).
    void SetNormalImages(HIMAGELIST images);

private:
    static LRESULT CALLBACK WindowProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT CallTreeProc(UINT message, WPARAM wParam, LPARAM lParam);
    /// A click on a node's box, or the space key on it.
    void OnBoxClick(CTreeCacheNode* node);
    void OnLabelClick(CTreeCacheNode* node);
    LRESULT OnSizing(WPARAM edge, RECT* rect);

    std::unique_ptr<CCheckTreeModel> m_Model;
    HWND m_hWnd = nullptr;
    HWND m_hOwner = nullptr;
    HIMAGELIST m_NormalImages = nullptr;
    HIMAGELIST m_StateImages = nullptr;
    bool m_Deleting = false;
};
