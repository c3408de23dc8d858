// The cached interface texts the result views read, set to the shipped Chinese texts for a test.
#pragma once

#include "app/LangTextCache.h"

/// Sets the cached texts for the lifetime of the object and restores them afterwards.
class CCachedTextsForTest {
public:
    CCachedTextsForTest() : m_Saved(g_LangTextCache) {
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
        g_LangTextCache.Byte = u"字节";
    }
    ~CCachedTextsForTest() { g_LangTextCache = m_Saved; }

private:
    tagLangTextCache m_Saved;
};
