// The master list of the format plug-ins.
#include "plugins/FormatList.h"

#include <cstring>

// Gathers the plug-in records into one array of pointers, with the count derived from the
// initializer so that it follows any added entry, and finds a record by linear search.
const tagFormatPlugin* const g_FormatPlugins[] = {
    &g_JpgFormat,  &g_PngFormat,    &g_GifFormat,    &g_BmpFormat,      &g_RiffFormat,
    &g_ZipFormat,  &g_PdfFormat,    &g_OfficeFormat, &g_SqliteFormat,   &g_GzipFormat,
    &g_SevenZipFormat, &g_CabFormat, &g_PeFormat,    &g_IsoFormat,      &g_IconFormat,
};
const size_t g_FormatPluginCount = sizeof(g_FormatPlugins) / sizeof(g_FormatPlugins[0]);

// The match is exact and case-sensitive, and name must not be null.
const tagFormatPlugin* FindFormatPlugin(const char* name) {
    for (size_t i = 0; i < g_FormatPluginCount; ++i) {
        if (std::strcmp(g_FormatPlugins[i]->m_Name, name) == 0)
            return g_FormatPlugins[i];
    }
    return nullptr;
}
