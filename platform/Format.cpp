// The program's one text formatter.
#include "platform/Format.h"

#include <cstdio>
#include <cstring>
#include <iterator>
#include <vector>

namespace {

// Turns a printf-style format and a list of type-tagged arguments into UTF-16 text. FormatArgs
// walks the format once, gathers one conversion's flags, width, precision and size in this struct,
// checks that the next argument's kind fits, and passes it to the integer or double formatter or
// straight to Pad. The result grows in a local string, and the argument index moves on only when
// an argument is used. A misfit makes the call return false: strict mode writes nothing, lenient
// mode copies the conversion's own text. A width or precision of -1 means none was given.
struct tagConversion {
    bool left = false, plus = false, space = false, alt = false, zero = false;
    int width = -1;
    int precision = -1;
    int sizeBytes = 0; ///< 0: the argument's own width
    char16_t conv = 0;
};

// The first signLen units of body are its sign or 0x prefix, and zeros go in after them: 255 under
// "%#06x" arrives as "0xff" with signLen 2 and becomes "0x00ff". Left alignment is tested first,
// so it overrides the zero flag.
void Pad(std::u16string* out, const std::u16string& body, const tagConversion& s, size_t signLen = 0) {
    const size_t width = s.width > 0 ? static_cast<size_t>(s.width) : 0;
    if (body.size() >= width) {
        *out += body;
    } else if (s.left) {
        *out += body;
        out->append(width - body.size(), u' ');
    } else if (s.zero) {
        out->append(body, 0, signLen);
        out->append(width - body.size(), u'0');
        out->append(body, signLen, std::u16string::npos);
    } else {
        out->append(width - body.size(), u' ');
        *out += body;
    }
}

// Each byte becomes one unit of the same value, with no decoding. The cast through unsigned char
// keeps 0xE9 as 0x00E9 where a signed char would give 0xFFE9.
std::u16string Widen(const char* s) {
    std::u16string w;
    for (; *s; ++s)
        w += static_cast<char16_t>(static_cast<unsigned char>(*s));
    return w;
}

// Eight bytes are returned as they are, since shifting a 64-bit value by 64 is undefined.
uint64_t Truncate(uint64_t v, int bytes) { return bytes >= 8 ? v : (v & ((uint64_t{1} << (bytes * 8)) - 1)); }

int64_t SignExtend(uint64_t v, int bytes) {
    if (bytes >= 8)
        return static_cast<int64_t>(v);
    // m is the sign bit of the narrow width. For one byte 0xFF: 0xFF ^ 0x80 = 0x7F, and 0x7F -
    // 0x80 = -1.
    const uint64_t m = uint64_t{1} << (bytes * 8 - 1);
    v = Truncate(v, bytes);
    return static_cast<int64_t>((v ^ m) - m);
}

void FormatInteger(std::u16string* out, const tagConversion& s, const tagFormatArg& a) {
    // A size prefix overrides the argument's own width, so 300 under "%hhd" keeps only its low
    // byte and prints 44.
    const int bytes = s.sizeBytes ? s.sizeBytes : a.bytes;
    const bool isSigned = s.conv == u'd' || s.conv == u'i';
    std::u16string digits;
    std::u16string sign;
    uint64_t mag;
    if (isSigned) {
        const int64_t v = SignExtend(a.u, bytes);
        if (v < 0) {
            sign = u"-";
            // Negated as unsigned, because the lowest 64-bit value has no positive signed
            // counterpart.
            mag = 0 - static_cast<uint64_t>(v);
        } else {
            if (s.plus)
                sign = u"+";
            else if (s.space)
                sign = u" ";
            mag = static_cast<uint64_t>(v);
        }
    } else {
        mag = Truncate(a.u, bytes);
    }
    const unsigned base = (s.conv == u'x' || s.conv == u'X') ? 16 : (s.conv == u'o' ? 8 : 10);
    const char* set = s.conv == u'X' ? "0123456789ABCDEF" : "0123456789abcdef";
    char16_t reversed[24]; // 22 octal digits of 64 bits at most
    size_t count = 0;
    for (; mag; mag /= base)
        reversed[count++] = static_cast<char16_t>(set[mag % base]);
    // The loop yields the lowest digit first, so the buffer is read backwards. A zero leaves
    // digits empty, which the precision step below relies on.
    digits.assign(std::reverse_iterator<const char16_t*>(reversed + count),
                  std::reverse_iterator<const char16_t*>(reversed));
    // Precision is a minimum digit count. An explicit precision of 0 prints no digit for zero;
    // without a precision, zero prints as "0".
    if (s.precision >= 0) {
        if (digits.size() < static_cast<size_t>(s.precision))
            digits.insert(0, static_cast<size_t>(s.precision) - digits.size(), u'0');
    } else if (digits.empty()) {
        digits.push_back(u'0');
    }
    if (s.alt && a.u != 0) {
        // The hex prefix joins the sign so that zero padding lands behind it; the octal zero
        // counts as a digit and is left out when precision already put one there.
        if (base == 16)
            sign += s.conv == u'X' ? u"0X" : u"0x";
        else if (base == 8 && (digits.empty() || digits[0] != u'0'))
            digits.insert(0, 1, u'0');
    }
    tagConversion t = s;
    // A precision switches zero padding off: 5 under "%08.3d" gives five spaces and "005".
    if (s.precision >= 0)
        t.zero = false;
    Pad(out, sign + digits, t, sign.size());
}

// Rebuilds a narrow format from the parsed fields and leaves rounding and padding to snprintf.
// Size prefixes are dropped, as the value is already a plain double.
void FormatDouble(std::u16string* out, const tagConversion& s, double v) {
    std::string f = "%";
    if (s.left)
        f += '-';
    if (s.plus)
        f += '+';
    if (s.space)
        f += ' ';
    if (s.alt)
        f += '#';
    if (s.zero)
        f += '0';
    if (s.width >= 0)
        f += std::to_string(s.width);
    if (s.precision >= 0)
        f += "." + std::to_string(s.precision);
    f += static_cast<char>(s.conv);
    // The first call only measures; the buffer then needs one more byte for the terminator.
    const int n = std::snprintf(nullptr, 0, f.c_str(), v);
    if (n <= 0)
        return;
    std::vector<char> buf(static_cast<size_t>(n) + 1);
    std::snprintf(buf.data(), buf.size(), f.c_str(), v);
    *out += Widen(buf.data());
}

} // namespace

bool FormatArgs(std::u16string* out, const char16_t* format, const tagFormatArg* args, size_t count, bool strict) {
    // Built apart from out, so a strict failure leaves out untouched and arguments may point into
    // the old text of out.
    std::u16string result;
    bool ok = true;
    size_t next = 0;
    const char16_t* p = format ? format : u"";
    while (*p) {
        if (*p != u'%') {
            result += *p++;
            continue;
        }
        // start stays on the percent sign so that a conversion that fails can be copied whole.
        const char16_t* start = p++;
        if (*p == u'%') {
            result += u'%';
            ++p;
            continue;
        }
        tagConversion s;
        for (;; ++p) {
            if (*p == u'-')
                s.left = true;
            else if (*p == u'+')
                s.plus = true;
            else if (*p == u' ')
                s.space = true;
            else if (*p == u'#')
                s.alt = true;
            else if (*p == u'0')
                s.zero = true;
            else
                break;
        }
        bool bad = false;
        // Takes the argument for a "*". On a misfit it consumes nothing and sets bad, which the
        // cases below test before they format.
        auto takeInt = [&](int* field) {
            if (next < count && (args[next].kind == tagFormatArg::kSigned || args[next].kind == tagFormatArg::kUnsigned)) {
                *field = static_cast<int>(args[next].i);
                ++next;
            } else {
                bad = true;
            }
        };
        if (*p == u'*') {
            takeInt(&s.width);
            // A negative width from an argument means left alignment: "%*d" with -6 and 42 gives
            // "42" and four spaces.
            if (s.width < 0) {
                s.left = true;
                s.width = -s.width;
            }
            ++p;
        } else {
            while (*p >= u'0' && *p <= u'9') {
                s.width = (s.width < 0 ? 0 : s.width) * 10 + (*p - u'0');
                // Capping after each digit also keeps the next multiplication by 10 within int.
                if (s.width > 4096)
                    s.width = 4096;
                ++p;
            }
        }
        if (*p == u'.') {
            ++p;
            // A dot without digits means precision 0. A negative value from "*" fails the later >=
            // 0 tests and so counts as no precision.
            s.precision = 0;
            if (*p == u'*') {
                takeInt(&s.precision);
                ++p;
            } else {
                while (*p >= u'0' && *p <= u'9') {
                    s.precision = s.precision * 10 + (*p - u'0');
                    if (s.precision > 4096)
                        s.precision = 4096;
                    ++p;
                }
            }
        }
        // Size prefixes; for texts "h" means narrow and "l"/"w" wide, as the Windows printf has it.
        int textWidth = 0; // 1 narrow, 2 wide
        if (p[0] == u'I' && p[1] == u'6' && p[2] == u'4') {
            s.sizeBytes = 8;
            p += 3;
        } else if (p[0] == u'I' && p[1] == u'3' && p[2] == u'2') {
            s.sizeBytes = 4;
            p += 3;
        } else if (*p == u'I' || *p == u'z' || *p == u't' || *p == u'j') {
            ++p;
        } else if (p[0] == u'h' && p[1] == u'h') {
            s.sizeBytes = 1;
            p += 2;
        } else if (*p == u'h') {
            s.sizeBytes = 2;
            textWidth = 1;
            ++p;
        } else if (p[0] == u'l' && p[1] == u'l') {
            s.sizeBytes = 8;
            p += 2;
        } else if (*p == u'l' || *p == u'w') {
            s.sizeBytes = 4;
            textWidth = 2;
            ++p;
        } else if (*p == u'L') {
            ++p;
        }
        s.conv = *p;
        // The format ended inside a conversion, as in "100%". The tail is copied, and p stays on
        // the terminator; strict mode is handled after the loop.
        if (!s.conv) {
            ok = false;
            result.append(start, static_cast<size_t>(p - start));
            break;
        }
        ++p;
        const tagFormatArg* a = next < count ? &args[next] : nullptr;
        const bool isInt = a && (a->kind == tagFormatArg::kSigned || a->kind == tagFormatArg::kUnsigned);
        switch (s.conv) {
        case u'd':
        case u'i':
        case u'u':
        case u'x':
        case u'X':
        case u'o':
            if (!isInt || bad) {
                bad = true;
                break;
            }
            if (s.sizeBytes == 4 && textWidth == 2)
                s.sizeBytes = 4; // "l" is 32 bits on Windows
            FormatInteger(&result, s, *a);
            ++next;
            break;
        case u'c':
        case u'C':
            if (!isInt || bad) {
                bad = true;
                break;
            } else {
                const char16_t ch = static_cast<char16_t>(s.conv == u'C' || textWidth == 1 ? (a->u & 0xFF) : (a->u & 0xFFFF));
                Pad(&result, std::u16string(1, ch), s);
                ++next;
            }
            break;
        case u'f':
        case u'F':
        case u'e':
        case u'E':
        case u'g':
        case u'G':
            if (!a || a->kind != tagFormatArg::kDouble || bad) {
                bad = true;
                break;
            }
            FormatDouble(&result, s, a->d);
            ++next;
            break;
        case u's':
        case u'S': {
            // A prefix outranks the letter: "%hs" is narrow and "%ls" or "%lS" wide; without one,
            // "S" is narrow and "s" wide.
            const bool narrow = textWidth == 1 || (textWidth == 0 && s.conv == u'S');
            if (!a || bad || (narrow ? a->kind != tagFormatArg::kNarrow : a->kind != tagFormatArg::kWide)) {
                bad = true;
                break;
            }
            std::u16string body;
            const size_t limit = s.precision >= 0 ? static_cast<size_t>(s.precision) : SIZE_MAX;
            if (narrow) {
                const char* t = a->ns ? a->ns : "(null)";
                for (size_t k = 0; t[k] && k < limit; ++k)
                    body += static_cast<char16_t>(static_cast<unsigned char>(t[k]));
            } else {
                const char16_t* t = a->ws ? a->ws : u"(null)";
                for (size_t k = 0; t[k] && k < limit; ++k)
                    body += t[k];
            }
            Pad(&result, body, s);
            ++next;
            break;
        }
        case u'p': {
            if (!a || bad || (a->kind != tagFormatArg::kPointer && !isInt)) {
                bad = true;
                break;
            }
            // Printed as an unsigned number of pointer width, in upper case without a prefix and
            // filled by precision: 0x1234 gives 0000000000001234 where pointers have 8 bytes.
            tagFormatArg v;
            v.kind = tagFormatArg::kUnsigned;
            v.bytes = sizeof(void*);
            v.u = a->kind == tagFormatArg::kPointer ? static_cast<uint64_t>(reinterpret_cast<uintptr_t>(a->p)) : a->u;
            tagConversion t;
            t.conv = u'X';
            t.precision = static_cast<int>(sizeof(void*) * 2);
            FormatInteger(&result, t, v);
            ++next;
            break;
        }
        default:
            bad = true; // "%n" and unknown conversions are never carried out
            break;
        }
        // The misfit argument is not consumed, so the next conversion tries it again: "%d %s" with
        // only the wide text "a" gives "%d a".
        if (bad) {
            ok = false;
            if (strict)
                return false;
            result.append(start, static_cast<size_t>(p - start));
        }
    }
    if (!ok && strict)
        return false;
    *out = std::move(result);
    return ok;
}

// With capacity 4, "abcdef" is stored as "abc" and the terminator. A null buffer or zero capacity
// writes nothing, which also keeps capacity - 1 from wrapping round.
void CopyTextTo(char16_t* buffer, size_t capacity, std::u16string_view text) {
    if (!buffer || capacity == 0)
        return;
    const size_t n = text.size() < capacity - 1 ? text.size() : capacity - 1;
    if (n)
        std::memcpy(buffer, text.data(), n * sizeof(char16_t));
    buffer[n] = 0;
}
