// CNTFSVolume: an NTFS volume opened read-only, its geometry, its version and its MFT.
#pragma once

#include "fs/ntfs/NTFSBootSector.h"
#include "platform/ByteSpan.h"
#include "platform/RawFile.h"
#include "platform/String.h"

#include <cstdint>
#include <memory>
#include <vector>

class CAttrBase;
class CFileRecord;

/// An NTFS volume for raw reading. The MFT describes itself: records 0 to 15 are read where the
/// boot sector puts the MFT, record 0's runs are then kept, and every later record is read through
/// them, so a fragmented MFT reads correctly. Every read adds GetStartOffset. Nothing is written.
/// One worker uses a volume; it is not shared between threads.
class CNTFSVolume {
public:
    /// Opens "\\.\X:" for the letter and loads $Volume and $MFT. Never fails outright: callers test
    /// IsVersion3 before use.
    explicit CNTFSVolume(char16_t letter);
    /// A volume over an image held in memory (borrowed; tests and fuzzing), loaded as above.
    explicit CNTFSVolume(CByteSpan image);
    virtual ~CNTFSVolume();
    CNTFSVolume(const CNTFSVolume&) = delete;
    CNTFSVolume& operator=(const CNTFSVolume&) = delete;

    /// Opens the volume device of a drive letter read-only and reads its boot sector.
    [[nodiscard]] bool OpenVolume(char16_t letter);
    /// The byte offset of the volume on its device: 0 here, the partition's offset for a lost one.
    virtual uint64_t GetStartOffset() const;

    /// 1 when the volume is NTFS 3.0 or later and could be read; 0 means the volume is unusable.
    int IsVersion3() const { return m_IsVersion3; }
    /// Records of the MFT: $MFT's data size, cut to what its runs map and to the volume, / record
    /// size; 0 when $MFT's data was not loaded.
    uint64_t GetRecordCount() const;
    uint32_t GetFileRecordSize() const { return m_Boot.fileRecordSize; }
    /// The MFT's byte offset from the volume start, as the boot sector gives it.
    uint64_t GetMftOffset() const { return m_Boot.mftOffset; }
    uint16_t GetBytesPerSector() const { return m_Boot.bytesPerSector; }
    uint32_t GetClusterSize() const { return m_Boot.clusterSize; }
    uint32_t GetIndexBlockSize() const { return m_Boot.indexBlockSize; }
    uint64_t GetClusterCount() const { return m_Boot.clusterCount; }
    /// Major * 256 + minor from $VOLUME_INFORMATION; 0 when it was not read.
    uint16_t GetVersion() const { return m_Version; }
    /// Whether a device is open and its boot sector was accepted.
    bool IsOpen() const { return m_BootCheck == NTFSBootCheck::kOk && (m_File.IsOpen() || m_UseImage); }
    /// Why the boot sector was refused (kOk when it was accepted).
    NTFSBootCheck GetBootCheck() const { return m_BootCheck; }

    /// Reads at an absolute byte offset of the device (no start offset added). True when the device
    /// answered; *read may then be short at its end.
    [[nodiscard]] bool ReadAt(uint64_t offset, void* buffer, uint32_t length, uint32_t* read);
    /// Reads at a byte offset from the volume start (GetStartOffset is added).
    [[nodiscard]] bool ReadVolume(uint64_t offset, void* buffer, uint32_t length, uint32_t* read);

    /// $MFT's unnamed $DATA, or null when it was not loaded.
    CAttrBase* GetMftData() const { return m_MftData; }
    /// $Bitmap's unnamed $DATA (the cluster bitmap), loaded on first use; null when unreadable.
    CAttrBase* GetBitmapData();
    /// Reads bytes of the cluster bitmap as GetBitmapData()->ReadData does, through a cached block:
    /// a walk asks for a few bytes per file, mostly close together.
    [[nodiscard]] bool ReadBitmapBytes(uint64_t offset, uint8_t* buffer, uint32_t length, uint32_t* read);

protected:
    /// Nothing opened; the derived class opens its device and calls LoadMetadata.
    CNTFSVolume();
    [[nodiscard]] bool OpenDevice(const CString& path);
    /// Reads and checks the boot sector at the start offset; closes the device when it is refused.
    [[nodiscard]] bool ReadBootSector();
    /// Reads the version from $Volume and loads $MFT's runs.
    void LoadMetadata();

private:
    bool ReadDevice(uint64_t offset, uint8_t* buffer, uint32_t length, uint32_t* read);
    bool ReadWhole(uint64_t offset, uint8_t* buffer, uint32_t length, uint32_t* read);

    CRawFile m_File;
    CByteSpan m_Image;
    bool m_UseImage = false;
    tagNTFSBootSector m_Boot;
    NTFSBootCheck m_BootCheck = NTFSBootCheck::kTooShort;
    int m_IsVersion3 = 0;
    uint16_t m_Version = 0;
    std::unique_ptr<CFileRecord> m_MftRecord;
    CAttrBase* m_MftData = nullptr;
    std::unique_ptr<CFileRecord> m_BitmapRecord;
    CAttrBase* m_BitmapData = nullptr;
    bool m_BitmapTried = false;
    std::vector<uint8_t> m_BitmapBlock; ///< bitmap bytes from m_BitmapBlockStart, as far as they were read
    uint64_t m_BitmapBlockStart = 0;
    std::vector<uint8_t> m_Bounce;
};
