// The master list of the format plug-ins: one record per format family, each built into its own library.
#pragma once

#include "plugins/FormatPlugin.h"

extern const tagFormatPlugin g_JpgFormat;
extern const tagFormatPlugin g_PngFormat;
extern const tagFormatPlugin g_GifFormat;
extern const tagFormatPlugin g_BmpFormat;
extern const tagFormatPlugin g_RiffFormat;
extern const tagFormatPlugin g_ZipFormat;
extern const tagFormatPlugin g_PdfFormat;
extern const tagFormatPlugin g_OfficeFormat;
extern const tagFormatPlugin g_SqliteFormat;
extern const tagFormatPlugin g_GzipFormat;
extern const tagFormatPlugin g_SevenZipFormat;
extern const tagFormatPlugin g_CabFormat;
extern const tagFormatPlugin g_PeFormat;
extern const tagFormatPlugin g_IsoFormat;
extern const tagFormatPlugin g_IconFormat;

/// Every format, in the order the deep scan offers them.
extern const tagFormatPlugin* const g_FormatPlugins[];
extern const size_t g_FormatPluginCount;

/// The format of a name such as "FILE_TYPE_JPG", or null.
const tagFormatPlugin* FindFormatPlugin(const char* name);
