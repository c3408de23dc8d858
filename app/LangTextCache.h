// The interface texts looked up once at start-up and kept for hot paths (size texts, tree captions).
#pragma once

#include "platform/String.h"

/// The cached "UI" texts, each of the key of the same name.
struct tagLangTextCache {
    CString Byte, Recycle, UnknowPer, FindFile, DefDiskName, ProductName, Desktop, AllType;
    CString Picture, Audio, Document, Vedio, Email, Other, AllDate, DateFormat, RootDir, Unknow;
    CString CreatePreviewing, LostDir;
};

/// Filled once on the user-interface thread before any worker starts; read-only afterwards.
extern tagLangTextCache g_LangTextCache;

/// Fills the 20 texts from the language file's "UI" section in their order, then puts the OEM
/// product name in place of "ProductName" when it is not empty. Start-up calls it once on the
/// user-interface thread with the product name of oem.ini.
void LoadLangTextCache(const CString& oemProductName);
