// CTypeTreeCtrl: the pictures of the type tree.
#include "ui/win32/TypeTreeCtrl.h"

#include "app/win32/ResourceIds.h"

// Loads the tree's normal pictures from bitmap resources, then runs the base class's own image
// setup.
void CTypeTreeCtrl::InitImageLists() {
    const int ids[] = {IDB_TYPE_ALL,   IDB_TYPE_PICTURE, IDB_TYPE_AUDIO, IDB_TYPE_DOCUMENT,
                       IDB_TYPE_VIDEO, IDB_TYPE_EMAIL,   IDB_TYPE_OTHER};
    // The count must equal the number of entries in ids.
    SetNormalImages(LoadImageList(ids, 7));
    CCheckTreeCtrl::InitImageLists();
}
