// The program's one text formatter: printf conversions with the Microsoft rules, type-checked.
#pragma once

#include "platform/String.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>

/// One argument of a format, with the kind the caller actually passed. Formats follow the wide
/// printf rules of Windows: "%s" takes wide text, "%S" narrow text, "%I64d" a 64-bit integer.
struct tagFormatArg {
    enum Kind : uint8_t { kSigned, kUnsigned, kDouble, kWide, kNarrow, kPointer };
    Kind kind = kSigned;
    uint8_t bytes = 4; ///< width of an integer argument, 1 to 8
    int64_t i = 0;
    uint64_t u = 0;
    double d = 0;
    const char16_t* ws = nullptr;
    const char* ns = nullptr;
    const void* p = nullptr;
};

namespace format_detail {

template <class T> tagFormatArg MakeArg(const T& value) {
    tagFormatArg a;
    if constexpr (std::is_same_v<T, CString>) {
        a.kind = tagFormatArg::kWide;
        a.ws = value.GetString();
    } else if constexpr (std::is_same_v<T, std::u16string>) {
        a.kind = tagFormatArg::kWide;
        a.ws = value.c_str();
    } else if constexpr (std::is_same_v<T, std::string>) {
        a.kind = tagFormatArg::kNarrow;
        a.ns = value.c_str();
    } else if constexpr (std::is_enum_v<T>) {
        return MakeArg(static_cast<std::underlying_type_t<T>>(value));
    } else if constexpr (std::is_integral_v<T>) {
        a.bytes = static_cast<uint8_t>(sizeof(T));
        if constexpr (std::is_signed_v<T>) {
            a.kind = tagFormatArg::kSigned;
            a.i = static_cast<int64_t>(value);
            a.u = static_cast<uint64_t>(a.i);
        } else {
            a.kind = tagFormatArg::kUnsigned;
            a.u = static_cast<uint64_t>(value);
            a.i = static_cast<int64_t>(a.u);
        }
    } else if constexpr (std::is_floating_point_v<T>) {
        a.kind = tagFormatArg::kDouble;
        a.d = static_cast<double>(value);
    } else if constexpr (std::is_pointer_v<T> || std::is_array_v<T>) {
        using E = std::remove_cv_t<std::remove_pointer_t<std::decay_t<T>>>;
        if constexpr (std::is_same_v<E, char16_t>) {
            a.kind = tagFormatArg::kWide;
            a.ws = value;
        } else if constexpr (std::is_same_v<E, char>) {
            a.kind = tagFormatArg::kNarrow;
            a.ns = value;
#ifdef _WIN32
        } else if constexpr (std::is_same_v<E, wchar_t>) {
            a.kind = tagFormatArg::kWide;
            a.ws = reinterpret_cast<const char16_t*>(value);
#endif
        } else {
            a.kind = tagFormatArg::kPointer;
            a.p = static_cast<const void*>(value);
        }
    } else if constexpr (std::is_same_v<T, std::nullptr_t>) {
        a.kind = tagFormatArg::kPointer;
    } else {
        static_assert(sizeof(T) == 0, "type cannot be formatted");
    }
    return a;
}

} // namespace format_detail

/// Formats into out; returns false when a conversion does not fit the argument given for it (a text
/// conversion given a number, a number given a text, too few arguments, or "%n"). In lenient mode the
/// mismatched conversion is written as it stands and formatting goes on; in strict mode nothing is
/// written to out.
bool FormatArgs(std::u16string* out, const char16_t* format, const tagFormatArg* args, size_t count, bool strict);

/// Formats with the Microsoft printf rules. A conversion that does not fit its argument is copied
/// as it stands, so a wrong format never reads a wrong argument.
template <class... A> CString FormatText(const char16_t* format, const A&... args) {
    const tagFormatArg list[sizeof...(A) + 1] = {format_detail::MakeArg(args)..., tagFormatArg{}};
    std::u16string out;
    FormatArgs(&out, format, list, sizeof...(A), false);
    return CString(std::move(out));
}

/// Formats only when every conversion fits its argument; out is written only on success. Texts
/// that come from outside (language files) are formatted through this.
template <class... A> [[nodiscard]] bool TryFormatText(CString* out, const char16_t* format, const A&... args) {
    const tagFormatArg list[sizeof...(A) + 1] = {format_detail::MakeArg(args)..., tagFormatArg{}};
    std::u16string text;
    if (!FormatArgs(&text, format, list, sizeof...(A), true))
        return false;
    *out = CString(std::move(text));
    return true;
}

/// Copies text into a fixed buffer of capacity units, cut to capacity - 1 and always terminated.
void CopyTextTo(char16_t* buffer, size_t capacity, std::u16string_view text);

/// Formats into a fixed buffer, cut and always terminated.
template <class... A> void FormatTextTo(char16_t* buffer, size_t capacity, const char16_t* format, const A&... args) {
    CopyTextTo(buffer, capacity, FormatText(format, args...).View());
}
