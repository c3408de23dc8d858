// CCompoundFile: the program's own reader of compound files (structured storage), versions 3 and 4.
#pragma once

#include "platform/RawFile.h"
#include "platform/String.h"

#include <cstddef>
#include <cstdint>
#include <vector>

/// A compound file opened for reading: the header, the sector allocation table (with its indirect
/// table), the mini stream and the directory, and the streams directly under the root storage.
/// Every sector number, chain and size read from the file is checked before use and every chain
/// walk keeps a set of what it has seen, so a damaged or hostile file gives "not found", never a
/// read outside the file or a walk that does not end. The const operations may run on several
/// threads at once.
class CCompoundFile {
public:
    CCompoundFile() = default;
    CCompoundFile(const CCompoundFile&) = delete;
    CCompoundFile& operator=(const CCompoundFile&) = delete;

    /// Opens a file read-only (sharing reading and writing) and checks its header and tables.
    [[nodiscard]] bool Open(const CString& path);
    /// Takes the bytes of a whole compound file; checks them as Open does.
    [[nodiscard]] bool OpenMemory(std::vector<uint8_t> bytes);
    void Close();
    bool IsOpen() const { return m_SectorSize != 0; }

    /// 3 (512-byte sectors) or 4 (4096-byte sectors); 0 when nothing is open.
    uint16_t GetMajorVersion() const { return m_MajorVersion; }
    /// Names of the streams directly under the root storage, in tree order.
    [[nodiscard]] bool ListStreams(std::vector<CString>* names) const;
    /// Reads the first maxBytes bytes (fewer when the stream is shorter) of the stream named name
    /// directly under the root; names compare without regard to case, as the system's do.
    [[nodiscard]] bool ReadStream(const CString& name, size_t maxBytes, std::vector<uint8_t>* out) const;

private:
    struct tagDirEntry {
        CString name;
        uint8_t type = 0;
        uint32_t left = 0, right = 0, child = 0;
        uint32_t start = 0;
        uint64_t size = 0;
    };
    struct tagChain; // a sector chain followed on demand

    bool Load();
    bool ReadAt(uint64_t offset, void* out, size_t length) const;
    bool IsSector(uint32_t sector) const { return sector < m_SectorCount; }
    uint64_t SectorOffset(uint32_t sector) const {
        return (static_cast<uint64_t>(sector) + 1) * m_SectorSize;
    }
    bool NextSector(uint32_t sector, uint32_t* next) const;
    bool ChainSector(tagChain* chain, uint64_t index, uint32_t* sector) const;
    bool ReadDirEntry(tagChain* dir, uint32_t id, tagDirEntry* out) const;
    bool ListRootChildren(std::vector<tagDirEntry>* streams) const;
    bool ReadRegularStream(const tagDirEntry& entry, size_t want, std::vector<uint8_t>* out) const;
    bool ReadMiniStream(const tagDirEntry& root, const tagDirEntry& entry, size_t want,
                        std::vector<uint8_t>* out) const;

    CRawFile m_File;
    std::vector<uint8_t> m_Memory;
    bool m_InMemory = false;
    uint64_t m_FileSize = 0;

    uint16_t m_MajorVersion = 0;
    uint32_t m_SectorSize = 0;  ///< 0 while nothing is open
    uint32_t m_SectorCount = 0; ///< sectors that begin inside the file
    uint32_t m_FirstDirSector = 0;
    uint32_t m_FirstMiniFatSector = 0;
    uint32_t m_MiniFatSectorCount = 0;
    std::vector<uint32_t> m_FatSectors; ///< the sectors holding the allocation table, in order
};
