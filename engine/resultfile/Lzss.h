// CLzss: the LZSS coder of the scan-result records (4096-byte ring, matches of 3 to 18 bytes).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

/// Compresses and decompresses blocks in the classic LZSS form that stored scan-result files use:
/// groups of a flag byte and up to eight items, bit k set for a literal byte, clear for a pair that
/// copies (b1 & 0x0F) + 3 bytes from the absolute ring position b0 | (b1 & 0xF0) << 4. The ring
/// starts as 4078 spaces at every call, so equal input always gives equal output. Decoding is
/// bounded by the capacity it is given: hostile input yields at most that many bytes.
class CLzss {
public:
    static constexpr int kRingSize = 4096; ///< N
    static constexpr int kMaxMatch = 18;   ///< F
    static constexpr int kThreshold = 2;   ///< matches of at most this length go as literals

    CLzss();
    CLzss(const CLzss&) = delete;
    CLzss& operator=(const CLzss&) = delete;

    /// The most bytes length input bytes can encode to (every item a literal).
    static size_t MaxEncodedSize(size_t length) { return length + (length + 7) / 8; }

    /// Encodes into out; false when the encoding would pass capacity (out then holds a prefix).
    [[nodiscard]] bool Encode(const uint8_t* data, size_t length, uint8_t* out, size_t capacity,
                              size_t* written);
    /// Decodes into out; false when the input describes more than capacity bytes (out then holds
    /// the first capacity of them). Input that ends early simply stops the decoding.
    [[nodiscard]] bool Decode(const uint8_t* data, size_t length, uint8_t* out, size_t capacity,
                              size_t* written);
    /// Encodes a block into a vector of its exact encoded size.
    std::vector<uint8_t> Encode(const std::vector<uint8_t>& data);
    /// Decodes at most capacity bytes into *out; false (and *out untouched) when the input describes more.
    [[nodiscard]] bool Decode(const std::vector<uint8_t>& data, size_t capacity, std::vector<uint8_t>* out);

    /// Encodes a block to a stream; false when a write fails.
    [[nodiscard]] bool EncodeToFile(const uint8_t* data, size_t length, std::FILE* out, size_t* written);
    /// Encodes at most length bytes of a stream to a stream; false when a write fails.
    [[nodiscard]] bool EncodeFile(std::FILE* in, size_t length, std::FILE* out, size_t* written);
    /// Decodes at most length bytes of a stream into out, bounded by capacity.
    [[nodiscard]] bool DecodeFromFile(std::FILE* in, size_t length, uint8_t* out, size_t capacity,
                                      size_t* written);
    /// Decodes at most length bytes of a stream to a stream; false when a write fails.
    [[nodiscard]] bool DecodeFile(std::FILE* in, size_t length, std::FILE* out, size_t* written);

private:
    template <class Source, class Sink> bool RunEncode(Source& in, Sink& out);
    template <class Source, class Sink> bool RunDecode(Source& in, Sink& out);
    void ResetRing();
    void InitTree();
    void InsertNode(int r);
    void DeleteNode(int p);

    // The ring, with its first F - 1 bytes mirrored after its end so that comparisons never wrap.
    std::vector<uint8_t> m_Ring;
    int m_MatchPosition = 0;
    int m_MatchLength = 0;
    // Binary search trees over the ring positions; m_Right[N + 1 + c] is the root for first byte c.
    std::vector<int> m_Left;
    std::vector<int> m_Right;
    std::vector<int> m_Parent;
};
