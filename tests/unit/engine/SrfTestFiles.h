// Helpers of the scan-result file tests: sources mapped to image files, and files built byte by byte.
#pragma once

#include "engine/deepscan/DeepScanHit.h"
#include "engine/FileItem.h"
#include "engine/resultfile/SavedPartition.h"
#include "platform/RawFile.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace srftest {

/// The program folder whose key the tests save and load with.
inline const CString kProgramFolder(u"C:\\Program Files\\Dravolin");

/// Sizes of the images the device paths stand for; each differs from the others.
constexpr uint64_t kVolumeSize = 1u << 20;      // "\\.\E:"
constexpr uint64_t kOtherVolumeSize = 3u << 16; // "\\.\F:"
constexpr uint64_t kDiskSize = 2u << 20;        // "\\.\PhysicalDrive1" and "\\.\PhysicalDrive12"

/// Maps the device paths the tests name to image files in a folder of the test's own.
class CMappedSources {
public:
    CMappedSources() {
        Map(u"\\\\.\\E:", u"volume-e.img", kVolumeSize);
        Map(u"\\\\.\\F:", u"volume-f.img", kOtherVolumeSize);
        Map(u"\\\\.\\PhysicalDrive1", u"disk1.img", kDiskSize);
        Map(u"\\\\.\\PhysicalDrive12", u"disk12.img", kDiskSize);
    }
    ~CMappedSources() { ClearDeviceMappings(); }
    CMappedSources(const CMappedSources&) = delete;
    CMappedSources& operator=(const CMappedSources&) = delete;

    const CTempFolder& Folder() const { return m_Folder; }

private:
    void Map(const char16_t* device, const char16_t* name, uint64_t size) {
        const CString image = m_Folder.Join(name);
        ASSERT_TRUE(WriteBytes(image, std::vector<uint8_t>(static_cast<size_t>(size), 0xA5)));
        SetDeviceMapping(device, image);
    }
    CTempFolder m_Folder;
};

/// The key byte of block index for a program folder, worked out here from its definition.
inline uint8_t KeyByte(const CString& folder, uint64_t index) {
    return static_cast<uint8_t>(folder.GetAt(static_cast<int>(index % folder.GetLength())) & 0xFF);
}

/// A valid encoding of data with every item a literal: per group of up to eight bytes a flag byte
/// with one set bit per byte, then the bytes. Any decoder of the format reads it back as data.
inline std::vector<uint8_t> StoreLiterals(const std::vector<uint8_t>& data) {
    std::vector<uint8_t> out;
    for (size_t i = 0; i < data.size(); i += 8) {
        const size_t k = data.size() - i < 8 ? data.size() - i : 8;
        out.push_back(static_cast<uint8_t>((1u << k) - 1));
        out.insert(out.end(), data.begin() + static_cast<std::ptrdiff_t>(i),
                   data.begin() + static_cast<std::ptrdiff_t>(i + k));
    }
    return out;
}

/// A scan-result file put together field by field.
class CSrfBytes {
public:
    CSrfBytes& Text(const std::string& ascii) {
        m_Bytes.insert(m_Bytes.end(), ascii.begin(), ascii.end());
        return *this;
    }
    CSrfBytes& Header(char digit) { return Text("yoq00000").Byte(static_cast<uint8_t>(digit)); }
    CSrfBytes& Byte(uint8_t b) {
        m_Bytes.push_back(b);
        return *this;
    }
    CSrfBytes& U32(uint32_t v) {
        for (int i = 0; i < 4; ++i)
            m_Bytes.push_back(static_cast<uint8_t>(v >> (8 * i)));
        return *this;
    }
    CSrfBytes& U64(uint64_t v) {
        for (int i = 0; i < 8; ++i)
            m_Bytes.push_back(static_cast<uint8_t>(v >> (8 * i)));
        return *this;
    }
    /// UTF-16LE units of text, with a NUL after them when nul is set.
    CSrfBytes& Units(const std::u16string& text, bool nul) {
        for (char16_t ch : text) {
            m_Bytes.push_back(static_cast<uint8_t>(ch & 0xFF));
            m_Bytes.push_back(static_cast<uint8_t>(ch >> 8));
        }
        if (nul)
            m_Bytes.insert(m_Bytes.end(), {0, 0});
        return *this;
    }
    /// A block as the saver writes it: length, then the stored bytes XORed with the key byte.
    CSrfBytes& Block(const std::vector<uint8_t>& stored, uint64_t index,
                     const CString& folder = kProgramFolder) {
        U32(static_cast<uint32_t>(stored.size()));
        for (uint8_t b : stored)
            m_Bytes.push_back(static_cast<uint8_t>(b ^ KeyByte(folder, index)));
        return *this;
    }
    /// A record stored as literals in block index.
    CSrfBytes& Record(const std::vector<uint8_t>& record, uint64_t index) {
        return Block(StoreLiterals(record), index);
    }
    const std::vector<uint8_t>& Bytes() const { return m_Bytes; }

private:
    std::vector<uint8_t> m_Bytes;
};

inline std::vector<uint8_t> ItemRecordBytes(const CString& name, uint32_t contiguous = 1) {
    tagFileItemRecord r;
    r.m_Name = name;
    r.m_Path = u"E:\\Photos\\";
    r.m_TimeText = u"2014-05-06  07:08";
    r.m_Size = 5000;
    r.m_Reference = 42;
    r.m_FirstCluster = 7;
    r.m_Contiguous = contiguous;
    r.m_Percent = 90;
    std::vector<uint8_t> out(kFileItemRecordSize);
    EXPECT_TRUE(EncodeFileItemRecord(r, out.data(), out.size()));
    return out;
}

inline tagDeepScanHit MakeHit(int64_t base, int64_t offset, int64_t size, int32_t status, const char* ext) {
    tagDeepScanHit h;
    h.m_PluginIndex = 3;
    h.m_WindowBase = base;
    h.m_Offset = offset;
    h.m_Size = size;
    h.m_Status = status;
    SetHitText(h.m_Extension, sizeof(h.m_Extension), ext);
    SetHitText(h.m_Name, sizeof(h.m_Name), std::string("File0000001.") + ext);
    return h;
}

inline std::vector<uint8_t> HitRecordBytes(const tagDeepScanHit& hit) {
    std::vector<uint8_t> out(kDeepScanHitRecordSize);
    EXPECT_TRUE(EncodeDeepScanHit(hit, out.data(), out.size()));
    return out;
}

inline tagSavedPartition MakePartition(int disk) {
    tagSavedPartition p;
    p.m_DiskNumber = disk;
    p.m_BytesPerSector = 512;
    p.m_Bootable = 1;
    p.m_PartitionType = 4;
    p.m_TableStyle = 2;
    p.m_StartSector = 2048;
    p.m_SectorCount = 1024;
    p.m_HiddenSectors = 2048;
    p.m_Name = u"Data";
    p.m_TypeGuidText = u"{EBD0A0A2-B9E5-4433-87C0-68B6B72699C7}";
    return p;
}

inline std::vector<uint8_t> PartitionRecordBytes(const tagSavedPartition& p) {
    std::vector<uint8_t> out(kSavedPartitionSize);
    EXPECT_TRUE(EncodeSavedPartition(p, out.data(), out.size()));
    return out;
}

} // namespace srftest
