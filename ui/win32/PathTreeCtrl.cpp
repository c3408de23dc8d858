// CPathTreeCtrl: the pictures of the folder tree.
#include "ui/win32/PathTreeCtrl.h"

#include "app/win32/ResourceIds.h"

void CPathTreeCtrl::InitImageLists() {
    const int ids[] = {IDB_TREE_DRIVE, IDB_TREE_FOLDER};
    SetNormalImages(LoadImageList(ids, 2));
    CCheckTreeCtrl::InitImageLists();
}
