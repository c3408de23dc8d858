// The signature trie: longest match along the path, first owner kept, bounded reads.
#include "engine/deepscan/ByteTrie.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

const uint8_t* Bytes(const std::string& s) { return reinterpret_cast<const uint8_t*>(s.data()); }

} // namespace

TEST(ByteTrie, ReturnsTheLongestSignatureAlongThePath) {
    CByteTrie trie;
    ASSERT_TRUE(trie.Insert(Bytes("AB"), 2, 0));
    ASSERT_TRUE(trie.Insert(Bytes("ABCD"), 4, 1));
    ASSERT_TRUE(trie.Insert(Bytes("ABCDEFGH"), 8, 2));
    ASSERT_TRUE(trie.Insert(Bytes("Z"), 1, 3));
    struct tagCase {
        std::string data;
        int32_t expected;
    } cases[] = {
        {"ABX", 0},
        {"ABCD", 1},
        {"ABCX", 0},       // follows the longer signature past the shorter one's end, then departs
        {"ABCDEFGX", 1},   // the same one level further down
        {"ABCDEFGHIJ", 2},
        {"AX", -1},
        {"Z\x01", 3},
        {"Q", -1},
    };
    for (const tagCase& c : cases)
        EXPECT_EQ(trie.Lookup(Bytes(c.data), c.data.size()), c.expected) << c.data;
}

TEST(ByteTrie, KeepsTheFirstOwnerOfASignatureAndRefusesBadInput) {
    CByteTrie trie;
    ASSERT_TRUE(trie.Insert(Bytes("MZ"), 2, 4));
    EXPECT_FALSE(trie.Insert(Bytes("MZ"), 2, 5));
    EXPECT_TRUE(trie.Insert(Bytes("MZ"), 2, 4));
    EXPECT_EQ(trie.Lookup(Bytes("MZ\x90"), 3), 4);
    EXPECT_FALSE(trie.Insert(Bytes("MZ"), 0, 1));
    EXPECT_FALSE(trie.Insert(Bytes("MZ"), 2, -1));
    const std::vector<uint8_t> tooLong(CByteTrie::kMaxDepth + 1, 0x41);
    EXPECT_FALSE(trie.Insert(tooLong.data(), tooLong.size(), 1));
    EXPECT_EQ(trie.Lookup(nullptr, 10), -1);
}

TEST(ByteTrie, ReadsNoMoreThanTheBytesAvailable) {
    CByteTrie trie;
    ASSERT_TRUE(trie.Insert(Bytes("ABCD"), 4, 7));
    // Only three bytes are readable: the fourth, which would complete the signature, is not read.
    const std::string data = "ABCD";
    EXPECT_EQ(trie.Lookup(Bytes(data), 3), -1);
    EXPECT_EQ(trie.Lookup(Bytes(data), 4), 7);
    // A signature of the full depth, and a deep trie freed without recursion.
    std::vector<uint8_t> deep(CByteTrie::kMaxDepth, 0x5A);
    ASSERT_TRUE(trie.Insert(deep.data(), deep.size(), 8));
    deep.push_back(0x5A);
    EXPECT_EQ(trie.Lookup(deep.data(), deep.size()), 8);
}
