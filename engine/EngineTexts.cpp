// The language and size texts of the engine.
#include "engine/EngineTexts.h"

#include "app/LangTextCache.h"
#include "platform/Format.h"
#include "platform/Mutex.h"

#include <memory>

namespace {

struct tagTextSource {
    CMutex lock;
    std::shared_ptr<const std::function<CString(const CString&)>> source;
};

tagTextSource& TextSource() {
    static tagTextSource s;
    return s;
}

// Until the language file reader joins the engine, a key without a replacement table reads as
// missing, which is what the program shows for a key the file lacks.
CString ReadLanguageFile(const CString&) {
    return CString();
}

} // namespace

CString GetEngineLangText(const CString& key) {
    std::shared_ptr<const std::function<CString(const CString&)>> source;
    {
        CMutexLock hold(TextSource().lock);
        source = TextSource().source;
    }
    CString text = source ? (*source)(key) : ReadLanguageFile(key);
    if (text.GetLength() > 259)
        text = text.Left(259);
    return text;
}

void SetEngineLangTextSource(std::function<CString(const CString&)> source) {
    auto shared =
        source ? std::make_shared<const std::function<CString(const CString&)>>(std::move(source)) : nullptr;
    CMutexLock hold(TextSource().lock);
    TextSource().source = std::move(shared);
}

CString MakeSizeText(uint64_t size) {
    // The quotient goes through single precision, as the list has always shown it.
    constexpr uint64_t kGiB = uint64_t{1} << 30, kMiB = uint64_t{1} << 20, kKiB = uint64_t{1} << 10;
    if (size > kGiB)
        return FormatText(u"%.2f%s", static_cast<float>(static_cast<double>(size) / kGiB), u"GB");
    if (size > kMiB)
        return FormatText(u"%.2f%s", static_cast<float>(static_cast<double>(size) / kMiB), u"MB");
    if (size > kKiB)
        return FormatText(u"%.2f%s", static_cast<float>(static_cast<double>(size) / kKiB), u"KB");
    return FormatText(u"%d%s", static_cast<int>(size), g_LangTextCache.Byte);
}
