// The language and size texts of the engine and the disk layer: the language lookup they share.
#include "app/EngineTexts.h"

#include "app/LangFile.h"
#include "app/LangTextCache.h"
#include "app/TextUtils.h"
#include "platform/Format.h"
#include "platform/Mutex.h"

#include <memory>

namespace {

// The lock guards the pointer alone; the function behind it is const and shared between callers.
struct tagTextSource {
    CMutex lock;
    std::shared_ptr<const std::function<CString(const CString&)>> source;
};

tagTextSource& TextSource() {
    static tagTextSource s;
    return s;
}

CString ReadLanguageFile(const CString& key) { return GetLangText(key); }

} // namespace

CString GetEngineLangText(const CString& key) {
    std::shared_ptr<const std::function<CString(const CString&)>> source;
    {
        // Held just for copying the pointer: the source then runs unlocked, and a function
        // replaced meanwhile lives until this call drops its copy.
        CMutexLock hold(TextSource().lock);
        source = TextSource().source;
    }
    CString text = source ? (*source)(key) : ReadLanguageFile(key);
    // GetLangText already cuts to 259 through its buffer; a replacement source has no such bound.
    if (text.GetLength() > 259)
        text = text.Left(259);
    return text;
}

void SetEngineLangTextSource(std::function<CString(const CString&)> source) {
    // An empty function becomes a null pointer, which GetEngineLangText tests; wrapped, it would
    // throw when called.
    auto shared =
        source ? std::make_shared<const std::function<CString(const CString&)>>(std::move(source)) : nullptr;
    CMutexLock hold(TextSource().lock);
    TextSource().source = std::move(shared);
}

CString MakeSizeText(uint64_t size) { return FormatSizeText(size); }
