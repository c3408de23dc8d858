// Fuzz target: one INDX block (signature, fixup, node header and entries), then the same bytes as
// the entry area of a node and as the value of an $INDEX_ROOT.
#include "fs/ntfs/Attr_IndexRoot.h"
#include "fs/ntfs/FileRecord.h"
#include "fs/ntfs/IndexBlock.h"
#include "fs/ntfs/IndexEntry.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

void Exercise(CSList<CIndexEntry>& entries) {
    char16_t name[261];
    for (size_t i = 0; i < entries.GetCount(); ++i) {
        const CIndexEntry* entry = entries.GetAt(i);
        (void)entry->GetFileName(name, 261);
        (void)entry->Compare(u"entry_042.txt");
        (void)entry->GetSubNodeVCN();
        (void)entry->GetFileReference();
        (void)entry->IsDirectory();
        (void)entry->GetFileSize();
        CIndexEntry copy;
        (void)copy.CopyFrom(*entry);
        (void)copy.Compare(u"x");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (64u << 10))
        return 0;
    const uint32_t blockSize = static_cast<uint32_t>(size / 512 * 512);
    if (blockSize) {
        CIndexBlock block;
        (void)block.AllocBuffer(blockSize);
        std::memcpy(block.GetBuffer(), data, blockSize);
        if (block.ParseBlock(~uint64_t{0}))
            Exercise(block);
    }
    CSList<CIndexEntry> node;
    CIndexEntry::DecodeEntries(CByteSpan(data, size), &node);
    Exercise(node);

    // As an $INDEX_ROOT value: a resident header of 24 bytes, the input after it.
    std::vector<uint8_t> attr(24 + size, 0);
    attr[0] = 0x90;
    const uint32_t length = static_cast<uint32_t>(attr.size());
    std::memcpy(&attr[4], &length, 4);
    const uint32_t valueLength = static_cast<uint32_t>(size);
    std::memcpy(&attr[16], &valueLength, 4);
    attr[20] = 24;
    if (size)
        std::memcpy(&attr[24], data, size);
    CFileRecord owner(nullptr);
    CAttr_IndexRoot root(CByteSpan(attr.data(), attr.size()), &owner);
    Exercise(root);
    return 0;
}
