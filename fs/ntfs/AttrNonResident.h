// CAttrNonResident: an attribute whose data lies in clusters that its data runs map.
#pragma once

#include "fs/ntfs/AttrBase.h"

#include <cstdint>
#include <vector>

/// One data run: count clusters from lcn (-1 for a sparse run, which reads as zeros), covering
/// the virtual clusters startVcn to lastVcn of the attribute.
struct tagDataRun_Entry {
    int64_t lcn = -1;
    uint64_t clusters = 0;
    uint64_t startVcn = 0;
    uint64_t lastVcn = 0;
};

/// A non-resident attribute. Its runs are decoded once, at construction, and checked against the
/// header's VCN range and the volume's clusters; a run that fails the checks ends the list and
/// makes the data not usable, keeping the runs before it. VCNs are those of the attribute: an
/// extent from an extension record starts at its header's start VCN and is joined to the extents
/// before it (AppendExtent), so a file spread over several records reads as one.
class CAttrNonResident : public CAttrBase {
public:
    CAttrNonResident(CByteSpan header, CFileRecord* record);

    int IsDataUsable() const override { return m_Usable ? 1 : 0; }
    uint64_t GetDataSize(uint64_t* allocated) const override;
    /// Reads data through the runs; bytes at or past the initialized size read as zeros.
    [[nodiscard]] bool ReadData(uint64_t offset, void* buffer, uint32_t length, uint32_t* read) override;

    /// Reads n clusters at lcn (zeros for lcn -1); fails unless all of them are delivered.
    [[nodiscard]] bool ReadClusters(void* buffer, uint32_t n, int64_t lcn);
    /// Reads n virtual clusters from vcn into a buffer of size bytes; *read receives the bytes of
    /// the clusters delivered before a failed disk read.
    [[nodiscard]] bool ReadVirtualClusters(uint64_t vcn, uint32_t n, void* buffer, uint64_t size,
                                           uint64_t* read);

    uint64_t GetInitializedSize() const { return m_Initialized; }
    uint64_t GetStartVcn() const { return m_StartVcn; }
    /// The VCN after the last one the runs cover.
    uint64_t GetEndVcn() const { return m_EndVcn; }
    /// The most bytes the data can really hold: what its runs map (sparse runs included), and never
    /// more than the volume's clusters. Sizes in the header are read off the disk and may say anything.
    uint64_t GetMappedSize() const;
    const std::vector<tagDataRun_Entry>& GetRuns() const { return m_Runs; }
    /// Joins the next extent of the same attribute; false when it does not start where this ends.
    bool AppendExtent(const CAttrNonResident& next);

    /// Decodes the mapping pair at *pos: its cluster count and its signed LCN delta (hasOffset false
    /// for a sparse run). False on a malformed pair; *pos then stays.
    [[nodiscard]] static bool PickDataRun(CByteSpan pairs, size_t* pos, uint64_t* length, int64_t* offset,
                                          bool* hasOffset);

private:
    void ParseDataRuns(CByteSpan pairs, int64_t headerLastVcn);
    /// Index of the run holding vcn, or the run count when none does.
    size_t FindRun(uint64_t vcn) const;
    /// Copies bytes [offset, offset + length) of the data, all inside the runs' range.
    bool CopyFromRuns(uint64_t offset, uint8_t* out, uint32_t length);

    std::vector<tagDataRun_Entry> m_Runs;
    bool m_Usable = false;
    uint64_t m_StartVcn = 0;
    uint64_t m_EndVcn = 0;
    uint64_t m_Allocated = 0;
    uint64_t m_RealSize = 0;
    uint64_t m_Initialized = 0;
};

/// The bytes of a data attribute worth listing and copying: its real size, cut for non-resident
/// data to GetMappedSize (a damaged size would otherwise stand for far more than the volume holds).
/// *cut (may be null) tells whether the size was cut.
uint64_t GetBoundedDataSize(const CAttrBase& data, bool* cut);
