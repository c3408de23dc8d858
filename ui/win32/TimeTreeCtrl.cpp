// CTimeTreeCtrl: the pictures of the date tree.
#include "ui/win32/TimeTreeCtrl.h"

#include "app/win32/ResourceIds.h"

void CTimeTreeCtrl::InitImageLists() {
    const int ids[] = {IDB_TREE_CLOCK};
    SetNormalImages(LoadImageList(ids, 1));
    CCheckTreeCtrl::InitImageLists();
}
