// The cached interface texts.
#include "app/LangTextCache.h"

tagLangTextCache g_LangTextCache;
