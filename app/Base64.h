// CBase64: standard Base64 (RFC 4648 alphabet, "=" padding), as the message keys are stored.
#pragma once

#include <string>

/// Standard Base64 of narrow bytes. No state beyond the alphabet.
class CBase64 {
public:
    /// Decodes four characters to three bytes, a last group of two or three characters to one or
    /// two; stops at the first "=" or at the first character outside the alphabet.
    static std::string Decode(const std::string& text);
    /// Encodes with "=" padding.
    static std::string Encode(const std::string& bytes);
};
