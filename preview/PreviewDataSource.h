// CPreviewDataSource: the first bytes (or all) of one found file or deep-scan hit, in memory.
#pragma once

#include "engine/deepscan/DeepScanHit.h"
#include "engine/FileItem.h"
#include "engine/recovery/RecoverFile.h"
#include "engine/scan/ScanContext.h"
#include "platform/RawFile.h"
#include "platform/String.h"

#include <cstdint>
#include <functional>
#include <vector>

/// The most a preview holds of a file, whatever the caller asks: an image, a plug-in's or a
/// handler's preview and a thumbnail 0x1E00000 bytes, a text 64 KiB (its paint shows the first
/// 1024), the media player 0x6400000. A 32-bit process cannot hold a multi-gigabyte file whole.
constexpr uint64_t kPreviewImageCap = 0x1E00000;
constexpr uint64_t kPreviewTextCap = 64 * 1024;
constexpr uint64_t kPreviewMediaCap = 0x6400000;
/// A hit is read as one window of whole sectors from its first byte, at most this many bytes.
constexpr uint64_t kPreviewHitWindowCap = 0x3200000;
/// The hex view shows the first 1920 bytes.
constexpr uint32_t kPreviewHexBytes = 1920;

/// The partition a file of the lost-partition mode lies on, with its file-system kind (the found
/// partition's kind: 7 NTFS, 11 FAT32, 6 FAT16, -7 exFAT, 0 unknown).
struct tagPreviewPartition {
    tagLostPartitionVolume m_Volume;
    int32_t m_Kind = 0;
};

/// A deep-scan hit and the source it was found on (a handle the caller keeps open).
struct tagPreviewHit {
    tagDeepScanHit m_Hit;
    const CRawFile* m_Source = nullptr;
    bool m_IsDisk = false;
};

/// Built on the caller's stack for one request. It never reads the disk itself: a found file is read
/// by the recoverer of its file system, a hit by positional reads of its source.
class CPreviewDataSource {
public:
    /// Finds the volume of a drive letter (the main window's volume list), or false.
    using VolumeLookup = std::function<bool(char16_t letter, tagScanVolume* out)>;

    /// A found file of modes 1 to 5. volume may be null: the first OpenStream then looks the volume
    /// up by the item's drive letter, when a lookup is given, and keeps it.
    void SetSource(const tagScanVolume* volume, const tagPreviewPartition* partition, const CFileItem* item,
                   int mode, VolumeLookup lookup = nullptr);
    /// A deep-scan hit (mode 6); withExtension: the preview window's hit, whose stored extension is
    /// the file's (the media window keeps its own, so its hit gives none).
    void SetHit(const tagPreviewHit* hit, int mode, bool withExtension);

    /// The extension with its '.', its case kept, or empty; the first answer is kept.
    const CString& GetExtension();
    bool IsImage();
    bool IsText();

    /// The file's first maxBytes bytes (0: all of it), cut to cap; for a hit its whole window of whole
    /// sectors, at most kPreviewHitWindowCap. False when nothing could be read.
    [[nodiscard]] bool OpenStream(int32_t maxBytes, uint64_t cap, std::vector<uint8_t>* out);

    /// The file-system kind OpenStream reads a found file with (0: none).
    int32_t FindFileSystemKind();

private:
    bool ReadHit(std::vector<uint8_t>* out) const;

    CString m_Extension;
    bool m_HasExtension = false;
    const CFileItem* m_Item = nullptr;
    tagScanVolume m_Volume;
    bool m_HasVolume = false;
    const tagPreviewPartition* m_Partition = nullptr;
    const tagPreviewHit* m_Hit = nullptr;
    bool m_HitHasExtension = false;
    int m_Mode = 0;
    VolumeLookup m_Lookup;
};

/// The file-system kind of a volume's file-system name: "NTFS" 7, "FAT32" 11, "FAT" 6, "exFAT" -7,
/// any other 0.
int32_t FileSystemKindOfName(const CString& name);
/// The name the recoverers know for a kind, or empty.
CString FileSystemNameOfKind(int32_t kind);
/// The bytes a hit's window holds: min((size / 512 + 1) x 512, kPreviewHitWindowCap).
uint64_t PreviewHitWindowBytes(int64_t size);
/// The extension of a name by the shell's rule: from its last '.' (which must come after the last
/// path separator) to the end, the '.' included; empty when there is none.
CString PathExtension(const CString& name);
