// Fuzz target: an NTFS volume whose MFT and clusters are the input, behind a fixed boot sector of
// the 1 KiB-cluster fixture's geometry. Opening reads $Volume and $MFT from the input; then the
// first records are parsed with every attribute type, their streams read, their runs and indexes
// walked, and their recoverability computed from the input's $Bitmap.
#include "fs/ntfs/AttrNonResident.h"
#include "fs/ntfs/Attr_Bitmap.h"
#include "fs/ntfs/FileRecord.h"
#include "fs/ntfs/IndexEntry.h"
#include "fs/ntfs/NTFSConstants.h"
#include "fs/ntfs/NTFSFreePercent.h"
#include "fs/ntfs/NTFSVolume.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

constexpr size_t kBootSize = 512;
constexpr uint64_t kMftLcn = 16;     // as mkntfs places it on 1 KiB clusters
constexpr uint64_t kSectors = 98304; // 48 MiB: runs may point past what the input holds
constexpr uint64_t kRecordsTried = 24;

std::vector<uint8_t> BootSector() {
    std::vector<uint8_t> b(kBootSize, 0);
    std::memcpy(&b[3], "NTFS    ", 8);
    b[11] = 0x00; // 512 bytes per sector
    b[12] = 0x02;
    b[13] = 2; // 1 KiB clusters
    for (int i = 0; i < 8; ++i) {
        b[40 + i] = static_cast<uint8_t>(kSectors >> (8 * i));
        b[48 + i] = static_cast<uint8_t>(kMftLcn >> (8 * i));
    }
    b[64] = 0xF6; // 1 KiB records
    b[68] = 4;    // 4 KiB index blocks
    return b;
}

void Exercise(CFileRecord& record) {
    char16_t name[261];
    (void)record.GetFileName(name, 261);
    (void)record.GetFileName(name, 3);
    (void)record.GetParentRef();
    uint64_t write = 0, creation = 0, access = 0;
    record.GetFileTime(&write, &creation, &access);
    (void)record.IsDirectory();
    (void)record.GetBaseRef();
    std::vector<uint8_t> buffer(8192);
    for (const char16_t* stream : {static_cast<const char16_t*>(nullptr), u"Stream1"}) {
        CAttrBase* data = record.FindStream(stream);
        if (!data)
            continue;
        uint32_t got = 0;
        const uint64_t size = data->GetDataSize(nullptr);
        (void)data->ReadData(0, buffer.data(), static_cast<uint32_t>(buffer.size()), &got);
        if (size > 3)
            (void)data->ReadData(size - 3, buffer.data(), static_cast<uint32_t>(buffer.size()), &got);
        (void)CalcFileFreePercent(record.GetVolume(), data);
    }
    for (uint32_t type = 0x10; type <= 0x100; type += 0x10) {
        for (CAttrBase* attr = record.FindFirstAttr(type); attr; attr = record.FindNextAttr(type)) {
            (void)attr->GetAttrName(name, 261);
            (void)attr->IsDataUsable();
            if (auto* runs = dynamic_cast<CAttrNonResident*>(attr)) {
                uint64_t delivered = 0;
                (void)runs->ReadVirtualClusters(runs->GetStartVcn(), 2, buffer.data(), buffer.size(),
                                                &delivered);
            }
            if (auto* bits = dynamic_cast<CAttr_Bitmap<CAttrNonResident>*>(attr)) {
                bool set = false;
                (void)bits->IsBitSet(9, &set);
            }
        }
    }
    CIndexEntry entry;
    (void)record.FindSubEntry(u"entry_042.txt", &entry);
    (void)record.FindSubEntry(u"\u0401\u043B\u043A\u0430", &entry);
    (void)record.TraverseSubEntries([](const CIndexEntry& e) { (void)e.GetFileReference(); });
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::vector<uint8_t> boot = BootSector();
    std::vector<uint8_t> image(boot);
    image.insert(image.end(), data, data + size);
    CNTFSVolume volume(CByteSpan(image.data(), image.size()));
    if (!volume.IsOpen())
        return 0;
    CFileRecord record(&volume);
    const uint64_t count = volume.GetRecordCount();
    for (uint64_t n = 0; n < kRecordsTried && (count == 0 || n < count); ++n) {
        record.SetAttrMask(~0u);
        if (record.ParseFileRecord(n) && record.ParseAttrs())
            Exercise(record);
    }
    // The first 1 KiB of the MFT also goes through the path of a record image given by the caller.
    const uint64_t mft = kMftLcn * 1024 - kBootSize;
    if (size >= mft + 1024 && record.ParseRecordFromBuffer(40, CByteSpan(data + mft, 1024))) {
        record.SetAttrMask(kMaskNameAndData);
        if (record.ParseAttrs())
            Exercise(record);
    }
    return 0;
}
