// MD5 (RFC 1321), for the machine identifier and the "v" value the statistics service expects.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

/// The running state of one digest.
struct MD5_CTX {
    uint32_t state[4];
    uint64_t count; ///< bytes hashed so far
    uint8_t buffer[64];
};

void Md5Init(MD5_CTX* ctx);
void Md5Update(MD5_CTX* ctx, const void* data, size_t length);
void Md5Final(MD5_CTX* ctx, uint8_t digest[16]);

/// The digest of the bytes as 32 lower-case hexadecimal digits.
std::string Md5HexString(std::string_view bytes);
