// CByteTrie: the fixed signatures of the simple format plug-ins, looked up by walking the bytes at a position.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

/// A tree of nodes with one child per byte value. A node where a signature ends carries the index
/// of the plug-in that owns it. Lookup walks at most kMaxDepth bytes, so its cost does not grow with
/// the number of signatures.
class CByteTrie {
public:
    /// The longest signature kept, and the most bytes a lookup reads.
    static constexpr size_t kMaxDepth = 256;

    CByteTrie();
    ~CByteTrie();
    CByteTrie(const CByteTrie&) = delete;
    CByteTrie& operator=(const CByteTrie&) = delete;

    /// Adds a signature of 1 to kMaxDepth bytes for value (not negative). When the signature is
    /// already present it keeps its first value; the result then says whether the values agree.
    [[nodiscard]] bool Insert(const uint8_t* signature, size_t length, int32_t value);
    /// The value of the longest signature that the bytes begin with, or -1. At most available bytes
    /// (and never more than kMaxDepth) are read.
    int32_t Lookup(const uint8_t* bytes, size_t available) const;

private:
    struct tagNode {
        std::unique_ptr<tagNode> m_Children[256];
        int32_t m_Value = -1;
    };
    static void FreeDepthFirst(std::unique_ptr<tagNode>& node);

    std::unique_ptr<tagNode> m_Root;
};
