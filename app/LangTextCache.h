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
