// The cached interface texts.
#include "app/LangTextCache.h"

#include "app/LangFile.h"

tagLangTextCache g_LangTextCache;

// Each GetLangText call opens and reads the language file again, and a missing key leaves its text
// empty. The strings are assigned without a lock, so no other thread may be reading them during
// the call.
void LoadLangTextCache(const CString& oemProductName) {
    tagLangTextCache& c = g_LangTextCache;
    c.Byte = GetLangText(u"Byte");
    c.Recycle = GetLangText(u"Recycle");
    c.UnknowPer = GetLangText(u"UnknowPer");
    c.FindFile = GetLangText(u"FindFile");
    c.DefDiskName = GetLangText(u"DefDiskName");
    c.ProductName = GetLangText(u"ProductName");
    c.Desktop = GetLangText(u"Desktop");
    c.AllType = GetLangText(u"AllType");
    c.Picture = GetLangText(u"Picture");
    c.Audio = GetLangText(u"Audio");
    c.Document = GetLangText(u"Document");
    // The lookup compares keys exactly, so this spelling must match the language file's.
    c.Vedio = GetLangText(u"Vedio");
    c.Email = GetLangText(u"Email");
    c.Other = GetLangText(u"Other");
    c.AllDate = GetLangText(u"AllDate");
    c.DateFormat = GetLangText(u"DateFormat");
    c.RootDir = GetLangText(u"RootDir");
    c.Unknow = GetLangText(u"Unknow");
    c.CreatePreviewing = GetLangText(u"CreatePreviewing");
    c.LostDir = GetLangText(u"LostDir");
    // Must follow the lookups, which would overwrite the OEM name.
    if (!oemProductName.IsEmpty())
        c.ProductName = oemProductName;
}
