// CByteTrie: insertion and longest-match lookup of byte signatures.
#include "engine/deepscan/ByteTrie.h"

#include <vector>

CByteTrie::CByteTrie() : m_Root(std::make_unique<tagNode>()) {}

CByteTrie::~CByteTrie() { FreeDepthFirst(m_Root); }

// A deep trie freed by its own unique_ptr destructors would recurse once per level; an explicit
// stack keeps the destruction flat whatever the signatures' length.
void CByteTrie::FreeDepthFirst(std::unique_ptr<tagNode>& node) {
    std::vector<std::unique_ptr<tagNode>> stack;
    if (node)
        stack.push_back(std::move(node));
    while (!stack.empty()) {
        std::unique_ptr<tagNode> current = std::move(stack.back());
        stack.pop_back();
        for (auto& child : current->m_Children) {
            if (child)
                stack.push_back(std::move(child));
        }
    }
}

bool CByteTrie::Insert(const uint8_t* signature, size_t length, int32_t value) {
    if (signature == nullptr || length == 0 || length > kMaxDepth || value < 0)
        return false;
    tagNode* node = m_Root.get();
    for (size_t i = 0; i < length; ++i) {
        std::unique_ptr<tagNode>& child = node->m_Children[signature[i]];
        if (!child)
            child = std::make_unique<tagNode>();
        node = child.get();
    }
    if (node->m_Value != -1)
        return node->m_Value == value;
    node->m_Value = value;
    return true;
}

int32_t CByteTrie::Lookup(const uint8_t* bytes, size_t available) const {
    if (bytes == nullptr)
        return -1;
    const size_t depth = available < kMaxDepth ? available : kMaxDepth;
    const tagNode* node = m_Root.get();
    // The last signature end passed on the way down: data that follows a longer signature past a
    // shorter one's end and then departs still begins with the shorter one.
    int32_t best = -1;
    for (size_t i = 0; i < depth; ++i) {
        node = node->m_Children[bytes[i]].get();
        if (node == nullptr)
            break;
        if (node->m_Value != -1)
            best = node->m_Value;
    }
    return best;
}
