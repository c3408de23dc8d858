// CRecoverFileNTFS: recovers and previews a file of an NTFS volume from its MFT record.
#pragma once

#include "engine/recovery/RecoverFile.h"
#include "engine/recovery/RecoverVolumeCache.h"

#include <memory>

class CFileRecord;
class CNTFSVolume;

/// Reads the file's unnamed $DATA in 64 KiB chunks through its runs. The item's reference is its
/// MFT record number; in the formatted-volume mode the record is read raw from the MFT's place.
class CRecoverFileNTFS : public CRecoverFile {
public:
    explicit CRecoverFileNTFS(IScanOwner* progress);
    ~CRecoverFileNTFS() override;

    [[nodiscard]] bool Preview(const tagScanVolume* volume, const tagLostPartitionVolume* lost, const CFileItem* item,
                               uint64_t length, int mode, std::vector<uint8_t>* out) override;
    [[nodiscard]] ERecoverResult Recover(const tagScanVolume* volume, const tagLostPartitionVolume* lost,
                                         const CFileItem* item, int mode, const CString& destination,
                                         const std::atomic<int>* stopFlag, bool destinationIsFile) override;

    /// One MFT record read at the MFT's offset + record size x number; false unless exactly one
    /// record's bytes were read.
    [[nodiscard]] static bool ReadRawRecord(CNTFSVolume* volume, uint64_t number, std::vector<uint8_t>* out);

private:
    /// The volume of the call: the one kept from the last call when it is the same, else opened.
    CNTFSVolume* OpenVolume(const tagScanVolume* volume, const tagLostPartitionVolume* lost, int mode);
    static bool ParseRecord(CFileRecord* record, uint64_t number, int mode);

    CRecoverVolumeCache<CNTFSVolume> m_Volume;
};
