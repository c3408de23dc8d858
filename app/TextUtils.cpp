// Shared text helpers.
#include "app/TextUtils.h"

#include "app/LangTextCache.h"
#include "platform/Format.h"

#include <cstring>
#include <string_view>

namespace {

// Turns byte counts into short size texts and UTF-8 bytes into strings. The buffer form of
// FormatSizeText calls the string form and copies its result, so both show the same text.
constexpr uint64_t kKilo = 1024;
constexpr uint64_t kMega = uint64_t{1} << 20;
constexpr uint64_t kGiga = uint64_t{1} << 30;

/// The quotient in single precision, as the size texts have always been written.
float SingleQuotient(uint64_t count, uint64_t unit) {
    return static_cast<float>(static_cast<double>(count) / static_cast<double>(unit));
}

} // namespace

CString FormatSizeText(uint64_t count) {
    // The comparisons are strict, so exactly 1024 is still shown as a whole count of bytes, while
    // 1536 gives "1.50KB".
    if (count > kGiga)
        return FormatText(u"%.2f%s", SingleQuotient(count, kGiga), u"GB");
    if (count > kMega)
        return FormatText(u"%.2f%s", SingleQuotient(count, kMega), u"MB");
    if (count > kKilo)
        return FormatText(u"%.2f%s", SingleQuotient(count, kKilo), u"KB");
    // At most 1024 gets this far, so the narrowing to int loses nothing.
    return FormatText(u"%d%s", static_cast<int>(count), g_LangTextCache.Byte);
}

int FormatSizeText(uint64_t count, char16_t* buffer, size_t bufferBytes) {
    const size_t capacity = bufferBytes / sizeof(char16_t);
    // A null buffer or one under two bytes is left untouched.
    if (buffer && capacity > 0)
        CopyTextTo(buffer, capacity, FormatSizeText(count).View());
    return 1;
}

CString Utf8ToCString(const char* bytes, int count) {
    if (!bytes || count == 0)
        return CString();
    // Any negative count, not just -1, means the bytes end at a terminator.
    const size_t length = count < 0 ? std::strlen(bytes) : static_cast<size_t>(count);
    CString text = CString::FromUtf8(std::string_view(bytes, length));
    if (!text.IsEmpty() && text[0] == 0xFEFF)
        text = text.Mid(1);
    return text;
}
