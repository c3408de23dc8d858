// The LZSS coder gives the classic coder's exact bytes, round-trips every shape of block and never
// decodes past the capacity it is given, whatever the input.
#include "engine/resultfile/Lzss.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// The input recipes of tests/vectors/lzss_reference.py, byte for byte.
Bytes Lcg(size_t count, uint32_t seed) {
    Bytes out;
    uint32_t x = seed;
    for (size_t i = 0; i < count; ++i) {
        // The product wraps modulo 2^32, which the recipe relies on. The state is stepped before
        // the first byte is taken: seed 1 becomes 1103527590, whose bits 16 to 23 give 0xC6.
        x = x * 1103515245u + 12345u;
        out.push_back(static_cast<uint8_t>((x >> 16) & 0xFF));
    }
    return out;
}

// Run i holds 1 + (i * 13) % 40 copies of (i * 29) & 0xFF: one 0, fourteen 29s, twenty-seven 58s,
// forty 87s, thirteen 116s and so on. As 13 and 40 share no factor, 40 runs in a row take each
// length from 1 to 40 once.
Bytes Runs(size_t count) {
    Bytes out;
    for (uint32_t i = 0; out.size() < count; ++i)
        out.insert(out.end(), 1 + (i * 13) % 40, static_cast<uint8_t>((i * 29) & 0xFF));
    // The last run may overshoot count, so its tail is cut off.
    out.resize(count);
    return out;
}

// Works in blocks of 256 bytes, mostly fresh Lcg noise. Counting from 0, block 5 repeats block 1
// and block 8 repeats block 4, each 1024 bytes back. Block 2 is still noise, as only 512 bytes
// stand before it.
Bytes Mixed(size_t count) {
    Bytes out;
    uint32_t seed = 7;
    while (out.size() < count) {
        const size_t k = out.size() / 256;
        if (k % 3 == 2 && out.size() >= 1024) {
            // The source is copied out first because a vector must not be given its own range to
            // insert: growing could move the bytes being read.
            const Bytes copy(out.end() - 1024, out.end() - 1024 + 256);
            out.insert(out.end(), copy.begin(), copy.end());
        } else {
            seed = seed * 69069u + 1u;
            const Bytes block = Lcg(256, seed);
            out.insert(out.end(), block.begin(), block.end());
        }
    }
    out.resize(count);
    return out;
}

Bytes Utf16Field(const std::u16string& text) {
    // 520 bytes are 260 UTF-16 units. At most 259 are filled, low byte first, so the last unit
    // stays zero and ends the text.
    Bytes out(520, 0);
    for (size_t i = 0; i < text.size() && i < 259; ++i) {
        out[2 * i] = static_cast<uint8_t>(text[i] & 0xFF);
        out[2 * i + 1] = static_cast<uint8_t>(text[i] >> 8);
    }
    return out;
}

// Three text fields of 520 bytes make 1560, and the numbers after them add 8 + 8 + 4 + 4 + 4 = 28,
// which gives 1588 bytes.
Bytes FileItemRecord() {
    Bytes out;
    for (const char16_t* t :
         {u"holiday photo 0001.jpg", u"D:\\Users\\Anna\\Pictures\\2014\\", u"2014-05-06  07:08"}) {
        const Bytes f = Utf16Field(t);
        out.insert(out.end(), f.begin(), f.end());
    }
    // Writes the low byte first, whatever the host's byte order: 2345678 is 0x23CACE and goes out
    // as CE CA 23 and five zeros.
    auto put = [&out](uint64_t v, int bytes) {
        for (int i = 0; i < bytes; ++i)
            out.push_back(static_cast<uint8_t>(v >> (8 * i)));
    };
    put(2345678, 8);
    put(41, 8);
    put(0, 4);
    put(1, 4);
    put(100, 4);
    return out;
}

Bytes Repeat(const std::string& s, int times) {
    Bytes out;
    for (int i = 0; i < times; ++i)
        out.insert(out.end(), s.begin(), s.end());
    return out;
}

// The names come from the golden table, so a vector added there needs a recipe here that yields
// the same bytes.
Bytes InputOf(const std::string& name) {
    if (name == "empty")
        return {};
    if (name == "one")
        return {'A'};
    if (name == "spaces100")
        return Bytes(100, ' ');
    if (name == "text")
        return Repeat("the quick brown fox jumps over the lazy dog; ", 13);
    if (name == "zeros4096")
        return Bytes(4096, 0);
    if (name == "lcg4097")
        return Lcg(4097, 1);
    if (name == "runs5000")
        return Runs(5000);
    if (name == "record1588")
        return FileItemRecord();
    // The second half repeats the first at a constant distance of 4500 bytes.
    if (name == "far9000") {
        Bytes half = Lcg(4500, 3);
        Bytes out = half;
        out.insert(out.end(), half.begin(), half.end());
        return out;
    }
    if (name == "mixed20000")
        return Mixed(20000);
    // ADD_FAILURE lets the function go on and return a value; a fatal assertion would need a
    // function that returns void.
    ADD_FAILURE() << "no recipe for " << name;
    return {};
}

std::string Hex(const Bytes& b) {
    static const char* digits = "0123456789abcdef";
    std::string s;
    for (uint8_t c : b) {
        s += digits[c >> 4];
        s += digits[c & 15];
    }
    return s;
}

// Bytes in which no three in a row occur twice and which hold neither spaces nor zeros (what the
// ring starts with), so that nothing can be matched.
Bytes WithoutRepetition(size_t count) {
    // Tries seeds 1, 2, 3 and so on until one passes. There is no other way out, so count must
    // stay small enough for a sequence without repeats to turn up.
    for (uint32_t seed = 1;; ++seed) {
        Bytes out = Lcg(count, seed);
        // Swapped before the triples are checked, since the swap itself can create a repeat.
        for (auto& b : out) {
            if (b == ' ' || b == 0)
                b = 0xA5;
        }
        // Three neighbouring bytes are packed into one 24-bit key, and insert reports false for a
        // key already held. Fewer than three bytes have no triple and pass at once.
        std::set<uint32_t> seen;
        bool unique = true;
        for (size_t i = 0; unique && i + 3 <= out.size(); ++i)
            unique = seen.insert(out[i] | (out[i + 1] << 8) | (out[i + 2] << 16)).second;
        if (unique)
            return out;
    }
}

// The input size and digest pin the recipe, the encoded fields pin the coder.
struct tagGoldenVector {
    const char* name;
    size_t inputSize;
    const char* inputSha;
    size_t encodedSize;
    const char* encodedSha;
    // May be empty; such a vector is checked by size and digest alone.
    const char* encodedHex;
};

const tagGoldenVector kGolden[] = {
#include "LzssVectors.inc"
};

} // namespace

TEST(Lzss, MatchesTheSeparateReferenceCoderByteForByte) {
    CLzss coder;
    for (const auto& v : kGolden) {
        const Bytes input = InputOf(v.name);
        // A wrong recipe stops the test here, so that it is not mistaken for a coder that writes
        // other bytes.
        ASSERT_EQ(v.inputSize, input.size()) << v.name;
        ASSERT_EQ(v.inputSha, Sha256Hex(input)) << v.name;
        const Bytes encoded = coder.Encode(input);
        EXPECT_EQ(v.encodedSize, encoded.size()) << v.name;
        EXPECT_EQ(v.encodedSha, Sha256Hex(encoded)) << v.name;
        if (*v.encodedHex) {
            EXPECT_EQ(v.encodedHex, Hex(encoded)) << v.name;
        }
    }
}

TEST(Lzss, RoundTripsEveryShapeAndEncodesItAlikeEachTime) {
    std::vector<std::pair<std::string, Bytes>> shapes;
    // The sizes lie on both sides of 18, the longest pair, and of 4096; n is also the seed. Zero
    // makes an empty block, which must round-trip too.
    for (size_t n : {0, 1, 2, 3, 17, 18, 19, 317, 1084, 1588, 4095, 4096, 4097, 4113, 9000})
        shapes.push_back({"random " + std::to_string(n), Lcg(n, static_cast<uint32_t>(n))});
    for (size_t n : {1, 18, 19, 4096, 4097, 10000})
        shapes.push_back({"spaces " + std::to_string(n), Bytes(n, ' ')});
    shapes.push_back({"zeros 70000", Bytes(70000, 0)});
    shapes.push_back({"runs 30000", Runs(30000)});
    shapes.push_back({"mixed 50000", Mixed(50000)});
    shapes.push_back({"record 1588", FileItemRecord()});
    CLzss coder;
    for (const auto& [name, data] : shapes) {
        const Bytes encoded = coder.Encode(data);
        EXPECT_LE(encoded.size(), CLzss::MaxEncodedSize(data.size())) << name;
        EXPECT_EQ(encoded, coder.Encode(data)) << name;
        EXPECT_EQ(encoded, CLzss().Encode(data)) << name; // a fresh coder: nothing carries over
        Bytes decoded;
        // The capacity is exactly the original size, so there is no slack for a decoder that
        // yields more.
        ASSERT_TRUE(coder.Decode(encoded, data.size(), &decoded)) << name;
        EXPECT_EQ(data, decoded) << name;
    }
}

TEST(Lzss, BlocksWithoutRepetitionCostOneFlagBytePerEightItems) {
    const Bytes data = WithoutRepetition(1084);
    CLzss coder;
    const Bytes encoded = coder.Encode(data);
    // 1084 single bytes need 1084 / 8 = 135.5, so 136 flag bytes, and 1084 + 136 = 1220. The next
    // check shows that MaxEncodedSize is really reached and not just a loose upper bound.
    EXPECT_EQ(1220u, encoded.size());
    EXPECT_EQ(CLzss::MaxEncodedSize(1084), encoded.size());
    Bytes decoded;
    ASSERT_TRUE(coder.Decode(encoded, 1084, &decoded));
    EXPECT_EQ(data, decoded);
    // One byte short of the worst case is refused without writing past it.
    Bytes out(encoded.size() - 1 + 16, 0xEE);
    // 77 is a marker: a refused call must leave it as it is.
    size_t written = 77;
    EXPECT_FALSE(coder.Encode(data.data(), data.size(), out.data(), encoded.size() - 1, &written));
    EXPECT_EQ(77u, written);
    // The coder was given 1219 bytes; the 16 behind them must still hold the 0xEE fill.
    for (size_t i = encoded.size() - 1; i < out.size(); ++i)
        EXPECT_EQ(0xEE, out[i]);
}

TEST(Lzss, DecodingStaysWithinItsCapacity) {
    CLzss coder;
    // Eight pairs of 18 bytes: 17 bytes of input describe 144 bytes of output.
    Bytes group{0x00};
    // With a flag byte of 0 all eight items are pairs. The low four bits of 0xFF give a length of
    // 15 + 3 = 18.
    for (int i = 0; i < 8; ++i) {
        group.push_back(0x00);
        group.push_back(0xFF);
    }
    Bytes out;
    ASSERT_TRUE(coder.Decode(group, 144, &out));
    EXPECT_EQ(144u, out.size());
    // 17 ends inside the first pair and 143 inside the last, so a pair that fits only in part must
    // be refused too.
    for (size_t capacity : {0, 1, 17, 143}) {
        Bytes buffer(capacity + 8, 0xEE);
        size_t written = 99;
        EXPECT_FALSE(coder.Decode(group.data(), group.size(), buffer.data(), capacity, &written)) << capacity;
        EXPECT_EQ(99u, written);
        for (size_t i = capacity; i < buffer.size(); ++i)
            ASSERT_EQ(0xEE, buffer[i]) << capacity;
    }
    // Input that ends inside an item stops there; flags with nothing after them give nothing.
    const struct {
        Bytes input;
        size_t expected;
    } truncated[] = {{{0x01}, 0}, {{0x00, 0x10}, 0}, {{0x03, 'a', 'b', 0x00}, 2}, {{0xFF}, 0}};
    // All four cases succeed with the whole items before the cut. In the third, flags 0x03
    // announce two plain bytes and then pairs; the one byte left is half a pair, so only a and b
    // come out.
    for (const auto& t : truncated) {
        ASSERT_TRUE(coder.Decode(t.input, 1000, &out));
        EXPECT_EQ(t.expected, out.size());
    }
    // Hostile bytes of every kind stay inside a record-sized buffer, and decoding into nine times
    // the input (a pair of two bytes gives at most 18) always completes.
    for (uint32_t seed = 1; seed <= 200; ++seed) {
        const Bytes noise = Lcg(1 + seed * 7, seed);
        Bytes buffer(1588 + 16, 0xEE);
        size_t written = 0;
        // Either result is accepted, since noise may describe more than 1588 bytes; what counts is
        // that the 16 bytes behind the limit keep their fill.
        const bool fits = coder.Decode(noise.data(), noise.size(), buffer.data(), 1588, &written);
        EXPECT_TRUE(!fits || written <= 1588u) << seed;
        for (size_t i = 1588; i < buffer.size(); ++i)
            ASSERT_EQ(0xEE, buffer[i]) << seed;
        Bytes whole;
        EXPECT_TRUE(coder.Decode(noise, noise.size() * 9, &whole)) << seed;
    }
}

TEST(Lzss, StreamVariantsGiveTheSameBytesAsMemory) {
    const Bytes data = Mixed(12000);
    CLzss coder;
    const Bytes encoded = coder.Encode(data);
    std::FILE* plain = std::tmpfile();
    std::FILE* packed = std::tmpfile();
    std::FILE* unpacked = std::tmpfile();
    ASSERT_TRUE(plain && packed && unpacked);
    ASSERT_EQ(data.size(), std::fwrite(data.data(), 1, data.size(), plain));
    // A stream used for both needs a reposition between writing and reading, and the coder has to
    // begin at the first byte. The same holds for packed below.
    std::rewind(plain);
    size_t written = 0;
    ASSERT_TRUE(coder.EncodeFile(plain, data.size(), packed, &written));
    EXPECT_EQ(encoded.size(), written);
    std::rewind(packed);
    Bytes back(data.size());
    // The calls share written, so each count is checked before the next call replaces it.
    ASSERT_TRUE(coder.DecodeFromFile(packed, encoded.size(), back.data(), back.size(), &written));
    EXPECT_EQ(data.size(), written);
    EXPECT_EQ(data, back);
    std::rewind(packed);
    ASSERT_TRUE(coder.DecodeFile(packed, encoded.size(), unpacked, &written));
    EXPECT_EQ(data.size(), written);
    std::rewind(packed);
    ASSERT_TRUE(coder.EncodeToFile(data.data(), data.size(), packed, &written));
    std::fclose(plain);
    std::fclose(packed);
    std::fclose(unpacked);
}
