// The skin folder of the skinned windows.
#include "app/win32/DialogConventions.h"

#include "platform/System.h"

CString GetSkinFolderPath() {
    return GetTempFolder() + u"Dravolin\\";
}
