// CPartitionScanControl: known extents, the quick search of the gaps and the deep search by boot sectors.
#include "engine/partitions/PartitionScanControl.h"

#include "app/Base64.h"
#include "app/MessageKeys.h"
#include "app/Trace.h"
#include "disk/BootSectorKind.h"
#include "disk/DiskPartitionTable.h"
#include "engine/EngineTexts.h"
#include "engine/partitions/LostPartitionScan.h"
#include "engine/RecoverMode.h"
#include "engine/scan/ScanContext.h"
#include "fs/ntfs/Attr_VolName.h"
#include "fs/exfat/ExFATBootSector.h"
#include "fs/fat/FATBootSector.h"
#include "fs/ntfs/FileRecord.h"
#include "fs/ntfs/LostNTFSVolume.h"
#include "fs/ntfs/NTFSBootSector.h"
#include "disk/PartitionRecords.h"
#include "platform/Clock.h"
#include "platform/Errors.h"
#include "platform/Format.h"
#include "platform/System.h"

#include <algorithm>

namespace {

constexpr uint64_t kMinGapSectors = 204800;     // 100 MiB of 512-byte sectors
constexpr uint32_t kMaxRememberedHidden = 8192;
constexpr uint32_t kMaxReadSectors = 264;
constexpr size_t kMaxLabelBytes = 2048; // a label longer than this is a damaged record

// Partition starts the deep search looks at besides its fixed steps.
constexpr uint64_t kTrackSectors = 63;            // the first sector of a partition on an old disk
constexpr uint64_t kAlignmentSectors = 2048;      // the 1 MiB alignment of newer tools
constexpr uint64_t kOldCylinderSectors = 16065;   // 255 heads x 63 sectors
// A probe reads the sector before its position, where a partition that ends there keeps NTFS's
// copy of its boot sector, and the sectors up to FAT32's copy.
constexpr uint32_t kProbeSectors = 1 + 1 + kFAT32BackupBootSector;
// Positions looked at because a found partition ends before them; a disk of boot sectors chains
// them, so their number is bounded.
constexpr size_t kMaxFollowProbes = 65536;
// Geometries of found partitions whose cylinders are searched; a disk of boot sectors that each
// record another geometry must not multiply the passes.
constexpr size_t kMaxGeometries = 4;
// A geometry recorded in a boot sector is believed when it is one a disk could have.
constexpr uint16_t kMaxHeads = 255;
constexpr uint16_t kMaxSectorsPerTrack = 63;

// What a boot sector says about its partition, read through the file systems' own decoders.
struct tagBootFacts {
    FileSystemKind kind = kFsUnknown;
    uint64_t sectors = 0; ///< the partition's sectors as the file system counts them
    uint64_t hidden = 0;  ///< the sectors before the volume that the formatter counted
    CString label;        ///< FAT volumes: the boot sector's label, blanks kept
    uint16_t sectorsPerTrack = 0;
    uint32_t cylinder = 0;        ///< sectors of a cylinder of the recorded geometry, 0 when none
    uint16_t backupBootSector = 0; ///< FAT32
};

uint32_t CylinderOf(uint16_t heads, uint16_t sectorsPerTrack) {
    if (heads == 0 || heads > kMaxHeads || sectorsPerTrack == 0 || sectorsPerTrack > kMaxSectorsPerTrack)
        return 0;
    return static_cast<uint32_t>(heads) * sectorsPerTrack;
}

// False unless the sector is a sound NTFS, FAT32, FAT16 or exFAT boot sector.
bool DecodeBootFacts(CByteSpan sector, tagBootFacts* out) {
    if (!HasBootSignature(sector))
        return false;
    tagBootFacts facts;
    facts.kind = DetectBootSectorKind(sector);
    switch (facts.kind) {
    case kFsNTFS: {
        tagNTFSBootSector b;
        if (DecodeNTFSBootSector(sector, &b) != NTFSBootCheck::kOk)
            return false;
        // The last sector of the partition holds the copy of the boot sector, outside the count.
        facts.sectors = b.totalSectors + 1;
        facts.hidden = b.hiddenSectors;
        facts.sectorsPerTrack = b.sectorsPerTrack;
        facts.cylinder = CylinderOf(b.heads, b.sectorsPerTrack);
        break;
    }
    case kFsFAT32:
    case kFsFAT16: {
        tagFATBootSector b;
        if (DecodeFATBootSector(sector, facts.kind == kFsFAT32 ? EFATKind::kFAT32 : EFATKind::kFAT16, &b) !=
            kBootAccepted)
            return false;
        facts.sectors = b.totalSectors;
        facts.hidden = b.hiddenSectors;
        facts.label = AnsiToWide(std::string(reinterpret_cast<const char*>(b.volumeLabel), sizeof b.volumeLabel));
        facts.sectorsPerTrack = b.sectorsPerTrack;
        facts.cylinder = CylinderOf(b.heads, b.sectorsPerTrack);
        facts.backupBootSector = b.backupBootSector;
        break;
    }
    case kFsExFAT: {
        tagExFATBootSector b;
        if (DecodeExFATBootSector(sector, &b) != kBootAccepted)
            return false;
        facts.sectors = b.volumeLength;
        facts.hidden = b.partitionOffset;
        break;
    }
    default:
        return false;
    }
    *out = std::move(facts);
    return true;
}

uint64_t RoundUp(uint64_t value, uint64_t step) {
    const uint64_t rest = value % step;
    return rest == 0 || value > UINT64_MAX - (step - rest) ? value : value + (step - rest);
}

// The entry of a volume whose boot sector, or its copy, says facts and whose first sector is first.
std::unique_ptr<PartitionEntry> MakeFoundPartition(int32_t diskNumber, uint64_t first, const tagBootFacts& facts) {
    if (facts.kind == kFsUnknown)
        return nullptr;
    auto p = std::make_unique<PartitionEntry>();
    p->m_DiskNumber = diskNumber;
    p->m_Type = facts.kind;
    p->m_TableStyle = 0;
    p->m_SectorCount = facts.sectors;
    p->m_Name = facts.label;
    if (facts.kind == kFsFAT32)
        TraceDebug(u"ScanLostPartitionFAT32 %I64d, %I64d.\n", static_cast<int64_t>(first), static_cast<int64_t>(facts.hidden));
    // A hidden-sectors field larger than the boot sector's own position cannot be the distance to
    // its partition's base; the volume is then taken to begin where its boot sector is.
    const uint64_t hidden = facts.hidden > first ? 0 : facts.hidden;
    p->m_StartSector = first - hidden;
    p->m_HiddenSectors = hidden;
    return p;
}

} // namespace

CPartitionScanControl::CPartitionScanControl(IScanOwner* owner) : m_Owner(owner) {}

CPartitionScanControl::~CPartitionScanControl() {
    Stop();
    Reset(false);
    std::lock_guard<std::mutex> lock(m_FoundLock);
    m_FoundPartitions.clear();
}

void CPartitionScanControl::SetDisk(int diskNumber, const PhysicalDiskInfo* disk) {
    m_DiskNumber = diskNumber;
    m_HasDisk = disk != nullptr;
    m_Disk = disk ? *disk : PhysicalDiskInfo();
}

void CPartitionScanControl::Reset(bool keep) {
    if (!keep) {
        m_DiskNumber = -1;
        m_HasDisk = false;
        m_Disk = PhysicalDiskInfo();
        m_Partition = nullptr;
    }
    if (m_Thread) {
        m_Thread->Wait(-1);
        m_Thread.reset();
    }
    m_PauseEvent.reset();
    m_ListScan.reset();
}

void CPartitionScanControl::Stop() {
    if (!m_Thread)
        return;
    if (m_PauseEvent)
        m_PauseEvent->Set();
    m_Stop.store(true);
    if (m_ListScan)
        m_ListScan->StopAndWake();
    if (m_StopWaiter)
        m_StopWaiter(*m_Thread);
    else
        m_Thread->Wait(-1);
}

void CPartitionScanControl::Pause() {
    if (!m_Thread)
        return;
    if (m_PauseEvent)
        m_PauseEvent->Reset();
    if (m_ListScan)
        m_ListScan->Pause();
    m_Paused.store(true);
}

void CPartitionScanControl::Resume() {
    if (!m_Thread)
        return;
    if (m_PauseEvent)
        m_PauseEvent->Set();
    if (m_ListScan)
        m_ListScan->Resume();
    m_Paused.store(false);
}

uint32_t CPartitionScanControl::OpenDrive() {
    std::lock_guard<std::mutex> lock(m_DriveLock);
    if (m_Drive.IsOpen())
        return 0;
    return m_Drive.Open(FormatText(u"\\\\.\\PhysicalDrive%d", m_DiskNumber));
}

void CPartitionScanControl::CloseDrive() {
    std::lock_guard<std::mutex> lock(m_DriveLock);
    m_Drive.Close();
}

uint32_t CPartitionScanControl::ReadSectors(uint64_t lba, uint32_t count, std::vector<uint8_t>* out) {
    if (count == 0 || count > kMaxReadSectors)
        return kErrorInvalidParameter;
    const uint64_t bps = static_cast<uint64_t>(m_BytesPerSector);
    if (lba > UINT64_MAX / bps)
        return kErrorInvalidParameter;
    CRawFile ownFile;
    const CRawFile* file = &m_Drive;
    if (!m_Drive.IsOpen()) {
        const uint32_t error = ownFile.Open(FormatText(u"\\\\.\\PhysicalDrive%d", m_DiskNumber));
        if (error != 0)
            return error;
        file = &ownFile;
    }
    std::vector<uint8_t> buffer(static_cast<size_t>(count) * bps, 0);
    uint32_t done = 0;
    const uint32_t error = file->ReadAt(lba * bps, buffer.data(), static_cast<uint32_t>(buffer.size()), &done);
    if (error != 0)
        return error;
    if (done != buffer.size())
        return kErrorHandleEof;
    *out = std::move(buffer);
    return 0;
}

void CPartitionScanControl::PostProgress(int32_t done, int32_t total, const CString& text, bool visible) {
    auto record = std::make_unique<tagScanProgress>();
    record->m_Done = done;
    record->m_Total = total;
    record->m_Text = text;
    record->m_Visible = visible ? 1 : 0;
    if (m_PostToOwner.load() == 1 && m_Owner)
        (void)m_Owner->PostScanProgress(std::move(record), 1);
    else if (m_PostToOwner.load() == 0 && m_DialogWindow)
        (void)m_DialogWindow->PostScanProgress(std::move(record));
}

void CPartitionScanControl::SortByStart(std::vector<tagKnownExtent>* extents) {
    std::stable_sort(extents->begin(), extents->end(),
                     [](const tagKnownExtent& a, const tagKnownExtent& b) { return a.m_Start < b.m_Start; });
}

bool CPartitionScanControl::IsKnownStart(const std::vector<tagKnownExtent>& extents, uint64_t lba) {
    for (const tagKnownExtent& e : extents)
        if (e.m_Start == lba)
            return true;
    return false;
}

const PartitionEntry* CPartitionScanControl::FindPartitionByVolumeStart(uint64_t firstSector) const {
    // The list keeps the partitions of every drive searched, and drives share their usual starts.
    for (const auto& p : m_FoundPartitions)
        if (p->m_DiskNumber == m_DiskNumber && p->m_StartSector + p->m_HiddenSectors == firstSector)
            return p.get();
    return nullptr;
}

std::vector<PartitionEntry> CPartitionScanControl::GetFoundPartitions() const {
    std::lock_guard<std::mutex> lock(m_FoundLock);
    std::vector<PartitionEntry> out;
    for (const auto& p : m_FoundPartitions)
        out.push_back(*p);
    return out;
}

std::vector<tagKnownExtent> CPartitionScanControl::GetKnownExtents(const std::vector<VolumeInfo>& volumes,
                                                                    IVolumeApi& api, int* tableStyle) {
    std::vector<tagKnownExtent> extents;
    CDiskPartitionTable table;
    const bool hasTable = table.ReadTable(m_DiskNumber);
    *tableStyle = hasTable ? table.GetTableStyle() : 1;
    const int entries = hasTable ? table.GetCount() : 0;
    if (!volumes.empty() && static_cast<int>(volumes.size()) >= entries) {
        for (const VolumeInfo& v : volumes) {
            if (m_Stop.load() && m_Thread)
                break;
            tagVolumePartition info;
            if (!v.GetPartitionInfo(api, &info))
                continue;
            tagKnownExtent e;
            e.m_Start = info.m_StartingOffset / static_cast<uint64_t>(m_BytesPerSector);
            e.m_Length = info.m_Length / static_cast<uint64_t>(m_BytesPerSector);
            e.m_Hidden = info.m_HiddenSectors;
            TraceDebug(u"[Quelvar] QuickParsePartition 1 start=%I64d Length=%I64d Hide=%d\n",
                       static_cast<int64_t>(e.m_Start), static_cast<int64_t>(e.m_Length), static_cast<int>(e.m_Hidden));
            extents.push_back(e);
        }
    }
    if (extents.empty()) {
        for (int i = 0; i < entries; ++i) {
            const PartitionEntry* p = table.GetAt(i);
            tagKnownExtent e;
            e.m_Start = p->m_StartSector;
            e.m_Length = p->m_SectorCount;
            e.m_Hidden = static_cast<uint32_t>(p->m_HiddenSectors);
            TraceDebug(u"[Quelvar] QuickParsePartition 2 start=%I64d Length=%I64d Hide=%d\n",
                       static_cast<int64_t>(e.m_Start), static_cast<int64_t>(e.m_Length), static_cast<int>(e.m_Hidden));
            extents.push_back(e);
        }
    }
    return extents;
}

std::vector<tagCandidateArea> CPartitionScanControl::FindCandidateAreas(const std::vector<tagKnownExtent>& sorted,
                                                                        uint64_t diskSectors, int tableStyle,
                                                                        std::vector<uint32_t>* hiddenValues) {
    std::vector<tagCandidateArea> areas;
    if (sorted.empty())
        return areas;
    const bool gpt = tableStyle == 2;
    auto inside = [&](uint64_t x) {
        for (const tagKnownExtent& e : sorted)
            if (x >= e.m_Start && x - e.m_Start < e.m_Length)
                return true;
        return false;
    };
    if (sorted.front().m_Start >= kMinGapSectors)
        areas.push_back({0, sorted.front().m_Start});
    for (size_t i = 0; i + 1 < sorted.size(); ++i) {
        const tagKnownExtent& e = sorted[i];
        TraceDebug(u"[Quelvar] QuickParsePartition other partition HideSectors = %d\n", static_cast<int>(e.m_Hidden));
        if (e.m_Hidden < kMaxRememberedHidden &&
            std::find(hiddenValues->begin(), hiddenValues->end(), e.m_Hidden) == hiddenValues->end())
            hiddenValues->push_back(e.m_Hidden);
        // Signed: extents that overlap (or a nested extended partition) leave no gap, not a huge one.
        const int64_t end = static_cast<int64_t>(e.m_Start + e.m_Length);
        const int64_t gap = static_cast<int64_t>(sorted[i + 1].m_Start) - end;
        if (gap < static_cast<int64_t>(kMinGapSectors))
            continue;
        tagCandidateArea area{static_cast<uint64_t>(end), static_cast<uint64_t>(gap)};
        if (gpt) {
            area.m_Start += 1;
            area.m_Length -= 1;
        }
        if (inside(area.m_Start) || inside(area.m_Start + area.m_Length - 1))
            continue;
        TraceDebug(u"find lost start=%x length=%x\n", static_cast<uint32_t>(area.m_Start),
                   static_cast<uint32_t>(area.m_Length));
        areas.push_back(area);
    }
    const tagKnownExtent& last = sorted.back();
    const uint64_t end = last.m_Start + last.m_Length;
    if (diskSectors > end && diskSectors - end >= kMinGapSectors) {
        tagCandidateArea area{end, diskSectors - end};
        if (gpt) {
            area.m_Start += 1;
            area.m_Length -= 1;
        }
        areas.push_back(area);
    }
    return areas;
}

int CPartitionScanControl::QuickParsePartition(const std::vector<VolumeInfo>& volumes, IVolumeApi& api) {
    if (m_DiskNumber < 0)
        return 0;
    int tableStyle = 1;
    std::vector<tagKnownExtent> extents = GetKnownExtents(volumes, api, &tableStyle);
    if (extents.empty())
        return 0;
    SortByStart(&extents);
    std::vector<uint32_t> hidden;
    const std::vector<tagCandidateArea> areas =
        FindCandidateAreas(extents, m_HasDisk ? m_Disk.m_SectorCount : 0, tableStyle, &hidden);
    if (areas.empty())
        return 0;
    const std::vector<uint32_t> defaults = tableStyle == 2 ? std::vector<uint32_t>{0}
                                                           : std::vector<uint32_t>{63, 1024, 2048, 4096};
    for (uint32_t v : defaults)
        if (std::find(hidden.begin(), hidden.end(), v) == hidden.end())
            hidden.push_back(v);
    if (OpenDrive() != 0)
        return 0;
    const int found = FindLostPartition(areas, hidden, tableStyle);
    CloseDrive();
    return found;
}

int CPartitionScanControl::FindLostPartition(const std::vector<tagCandidateArea>& areas,
                                             const std::vector<uint32_t>& hiddenValues, int tableStyle) {
    bool any = false;
    auto add = [&](std::unique_ptr<PartitionEntry> p) {
        std::lock_guard<std::mutex> lock(m_FoundLock);
        if (!FindPartitionByVolumeStart(p->m_StartSector + p->m_HiddenSectors))
            m_FoundPartitions.push_back(std::move(p));
        any = true;
    };
    for (const tagCandidateArea& area : areas) {
        if (tableStyle != 2) {
            // An old EBR or MBR at the area's start may still name the partition that followed it.
            std::vector<uint8_t> sector;
            tagMbrSlot slots[4];
            if (ReadSectors(area.m_Start, 1, &sector) == 0 && DecodeMbrSector(CByteSpan(sector.data(), sector.size()), slots)) {
                const uint8_t type = slots[0].type;
                if (type == 6 || type == 0x0B || type == 7) {
                    const uint32_t relative = slots[0].startLba;
                    TraceDebug(u"[Quelvar] FindLostPartition part startoffset=%I64d hideSector=%d\n",
                               static_cast<int64_t>(area.m_Start), static_cast<int>(relative));
                    if (relative <= 4096) {
                        if (auto p = CheckPartitionIsValid(area.m_Start, relative)) {
                            add(std::move(p));
                            return 1;
                        }
                    }
                }
            }
        }
        for (uint32_t hidden : hiddenValues) {
            if (auto p = CheckPartitionIsValid(area.m_Start, hidden)) {
                add(std::move(p));
                break;
            }
        }
    }
    return any ? 1 : 0;
}

std::unique_ptr<PartitionEntry> CPartitionScanControl::CheckPartitionIsValid(uint64_t start, uint32_t hidden) {
    TraceDebug(u"[Quelvar] CheckPartitionIsValid start=%I64d Hide=%d\n", static_cast<int64_t>(start),
               static_cast<int>(hidden));
    std::vector<uint8_t> bytes;
    if (start > UINT64_MAX - hidden || ReadSectors(start + hidden, 1, &bytes) != 0)
        return nullptr;
    const CByteSpan sector(bytes.data(), bytes.size());
    tagBootFacts facts;
    if (!DecodeBootFacts(sector, &facts) || facts.kind == kFsExFAT || (hidden != 0 && facts.hidden != hidden))
        return nullptr;
    auto p = std::make_unique<PartitionEntry>();
    p->m_DiskNumber = m_DiskNumber;
    p->m_Type = facts.kind;
    p->m_StartSector = start;
    p->m_HiddenSectors = hidden;
    p->m_SectorCount = facts.sectors;
    p->m_Name = facts.kind == kFsNTFS ? ReadNTFSLabel(start + hidden, sector) : facts.label;
    return p;
}

CString CPartitionScanControl::ReadNTFSLabel(uint64_t lba, CByteSpan sector) {
    tagNTFSBootSector boot;
    if (!HasBootSignature(sector) || DecodeNTFSBootSector(sector, &boot) != NTFSBootCheck::kOk)
        return CString();
    return ReadVolumeLabel(lba);
}

CString CPartitionScanControl::ReadVolumeLabel(uint64_t lba) {
    uint64_t offset = 0;
    if (!CheckedMul(lba, static_cast<uint64_t>(m_BytesPerSector), &offset))
        return CString();
    // The volume's own record reader checks the record, its fixup and its attributes.
    CLostNTFSVolume volume(m_DiskNumber, offset);
    if (!volume.IsOpen())
        return CString();
    CFileRecord record(&volume);
    record.SetAttrMask(kMaskVolume);
    if (!record.ParseFileRecord(kRecordVolume) || !record.ParseAttrs())
        return CString();
    const auto* name = dynamic_cast<const CAttr_VolName*>(record.FindFirstAttr(kAttrVolumeName));
    if (!name || !name->IsValid())
        return CString();
    // Zero padding ends the label.
    const CString& text = name->GetVolumeName();
    int length = 0;
    while (length < text.GetLength() && length < static_cast<int>(kMaxLabelBytes / 2) && text.GetString()[length] != 0)
        ++length;
    return text.Left(length);
}

std::vector<std::pair<uint64_t, uint64_t>> CPartitionScanControl::DeepPasses(float sizeGB) {
    // Partitions of old disks begin one track into a cylinder, or (the primaries after the first)
    // on the cylinder boundary itself.
    std::vector<std::pair<uint64_t, uint64_t>> passes{
        {kTrackSectors, kOldCylinderSectors}, {kOldCylinderSectors, kOldCylinderSectors}, {kAlignmentSectors, kAlignmentSectors}};
    if (sizeGB <= 16.0f)
        passes.push_back({256, 256});
    return passes;
}

bool CPartitionScanControl::StartDeepScan(const std::vector<VolumeInfo>& volumes, IVolumeApi& api) {
    if (!m_Owner || m_Thread)
        return false;
    m_Stop.store(false);
    m_PostToOwner.store(0);
    m_Thread = std::make_unique<CThread>();
    if (!m_Thread->Start([this, volumes, &api] { DeepScanDisk(volumes, api); })) {
        m_Thread.reset();
        m_Stop.store(true);
        m_PostToOwner.store(1);
        return false;
    }
    return true;
}

bool CPartitionScanControl::IsIntactNTFSVolume(uint64_t first) {
    uint64_t offset = 0;
    if (!CheckedMul(first, static_cast<uint64_t>(m_BytesPerSector), &offset))
        return false;
    CLostNTFSVolume volume(m_DiskNumber, offset);
    return volume.IsOpen() && volume.IsVersion3();
}

void CPartitionScanControl::DeepScanDisk(const std::vector<VolumeInfo>& volumes, IVolumeApi& api) {
    if (!m_HasDisk || m_DiskNumber < 0 || !m_Owner) {
        FinishDeepScan();
        return;
    }
    int tableStyle = 1;
    const std::vector<tagKnownExtent> extents = GetKnownExtents(volumes, api, &tableStyle);
    const uint64_t sectors = m_Disk.m_SectorCount;
    auto passes = DeepPasses(m_Disk.m_SizeGB);
    const bool smallDisk = m_Disk.m_SizeGB <= 16.0f;
    std::set<uint64_t> taken;
    // The partitions this search has met; one found by an earlier search of the drive is new here
    // too, and leads the search on as it did then.
    std::set<const PartitionEntry*> metHere;
    std::set<uint64_t> followed; // positions probed because a found partition ends before them
    std::vector<uint64_t> follow;
    size_t geometries = 0;
    const CString titleFormat = GetEngineLangText(u"ScanHDTitle");
    auto askSharingBox = [this] {
        tagOwnerMessageBox box;
        box.m_Key = CString::FromLatin1(CBase64::Decode(g_MessageKeyTable.ErrWhenReadSector));
        box.m_Icon = kMessageIconInformation;
        m_Owner->RequestMessageBox(box);
    };

    // Adds a partition whose volume begins at first, once; one met for the first time in this search
    // makes the search look where it ends and, the first time its geometry is met, along that
    // geometry's cylinders.
    auto report = [&](uint64_t first, const tagBootFacts& facts) {
        if (IsKnownStart(extents, first))
            return;
        std::unique_ptr<PartitionEntry> p = MakeFoundPartition(m_DiskNumber, first, facts);
        if (!p)
            return;
        if (p->m_Type == kFsNTFS)
            p->m_Name = ReadVolumeLabel(first);
        const PartitionEntry* listed = nullptr;
        {
            std::lock_guard<std::mutex> lock(m_FoundLock);
            // The same volume met again (another pass, or a copy of its boot sector) is reported
            // as the one already found.
            listed = FindPartitionByVolumeStart(first);
            if (!listed) {
                listed = p.get();
                m_FoundPartitions.push_back(std::move(p));
                if (m_RowSink)
                    m_RowSink(*listed);
            }
        }
        if (metHere.insert(listed).second) {
            uint64_t end = 0;
            if (CheckedAdd(first, facts.sectors, &end)) {
                std::vector<uint64_t> next{end, end + kTrackSectors, RoundUp(end, kAlignmentSectors)};
                if (facts.cylinder != 0) {
                    const uint64_t cylinder = RoundUp(end, facts.cylinder);
                    next.push_back(cylinder);
                    next.push_back(cylinder + facts.sectorsPerTrack);
                }
                for (const uint64_t at : next)
                    if (at < sectors && followed.size() < kMaxFollowProbes && followed.insert(at).second)
                        follow.push_back(at);
            }
            const uint64_t cylinder = facts.cylinder;
            if (smallDisk && cylinder != 0 && cylinder != kOldCylinderSectors && geometries < kMaxGeometries &&
                std::none_of(passes.begin(), passes.end(),
                             [cylinder](const std::pair<uint64_t, uint64_t>& pass) { return pass.second == cylinder; })) {
                passes.push_back({cylinder, cylinder});
                passes.push_back({facts.sectorsPerTrack, cylinder});
                ++geometries;
            }
        }
        if (m_DialogWindow && m_PostToOwner.load() == 0)
            (void)m_DialogWindow->PostPartitionFound(listed);
    };

    // Looks for a volume beginning at lba: its boot sector there, FAT32's copy 6 sectors on, or
    // NTFS's copy in the sector before, when the partition before lba ends there. False when the
    // drive is held by another program.
    auto probe = [&](uint64_t lba) {
        const uint64_t from = lba == 0 ? 0 : lba - 1;
        const uint64_t at = lba - from;
        const uint32_t count = static_cast<uint32_t>(std::min<uint64_t>(kProbeSectors, sectors - from));
        std::vector<uint8_t> bytes;
        const uint32_t error = ReadSectors(from, count, &bytes);
        if (error == kErrorSharingViolation)
            return false;
        if (error != 0)
            return true;
        const uint64_t bps = static_cast<uint64_t>(m_BytesPerSector);
        auto sectorAt = [&](uint64_t index) {
            return index < count ? CByteSpan(bytes.data() + index * bps, static_cast<size_t>(bps)) : CByteSpan();
        };
        tagBootFacts facts;
        if (DecodeBootFacts(sectorAt(at), &facts)) {
            if (taken.insert(lba).second)
                report(lba, facts);
        } else if (DecodeBootFacts(sectorAt(at + kFAT32BackupBootSector), &facts) && facts.kind == kFsFAT32 &&
                   facts.backupBootSector == kFAT32BackupBootSector) {
            // The first sector is gone; its copy describes the same volume.
            if (taken.insert(lba).second)
                report(lba, facts);
        }
        tagBootFacts copy;
        if (at == 1 && DecodeBootFacts(sectorAt(0), &copy) && copy.kind == kFsNTFS && copy.sectors <= lba) {
            // NTFS keeps the copy in the partition's last sector, after the sectors it counts; the
            // volume it names must read as one before it is believed.
            const uint64_t first = lba - copy.sectors;
            bool known = false;
            {
                std::lock_guard<std::mutex> lock(m_FoundLock);
                known = FindPartitionByVolumeStart(first) != nullptr;
            }
            if (!known && !taken.count(first) && IsIntactNTFSVolume(first) && taken.insert(first).second)
                report(first, copy);
        }
        return true;
    };

    // Whether a pass before pass (or this pass, below its current lba) already probed at: a probe
    // finds nothing new where one probed before (what it found is taken, what it did not find is
    // not there), so the passes that share positions (every 2048th sector lies on the 256 steps
    // too) read each of them once.
    auto probedBefore = [&](uint64_t at, size_t pass, uint64_t current) {
        for (size_t q = 0; q <= pass && q < passes.size(); ++q) {
            const uint64_t first = passes[q].first;
            const uint64_t step = passes[q].second;
            if (at >= first && (at - first) % step == 0 && (q < pass || at < current))
                return true;
        }
        return false;
    };

    // The drive is opened once for the whole search, not once per probe.
    const uint32_t openError = OpenDrive();
    if (openError == kErrorSharingViolation)
        askSharingBox();
    bool ended = openError != 0;
    for (size_t pass = 0; pass < passes.size() && !ended; ++pass) {
        const uint64_t step = passes[pass].second;
        const uint64_t probes = sectors / step;
        uint64_t done = 0;
        for (uint64_t lba = passes[pass].first; !m_Stop.load() && lba < sectors; lba += step) {
            if (!probedBefore(lba, pass, lba) && !followed.count(lba) && !probe(lba)) {
                askSharingBox();
                ended = true;
                break;
            }
            while (!follow.empty() && !m_Stop.load() && !ended) {
                const uint64_t next = follow.back();
                follow.pop_back();
                if (!probedBefore(next, pass, lba + 1) && !probe(next)) {
                    askSharingBox();
                    ended = true;
                }
            }
            ++done;
            const uint64_t now = GetTickCountMs();
            if (now - m_LastReportMs > 500) {
                m_LastReportMs = now;
                const double percent = sectors ? static_cast<double>(lba) * 100.0 / static_cast<double>(sectors) : 0.0;
                PostProgress(static_cast<int32_t>(done), static_cast<int32_t>(probes),
                             FormatText(titleFormat, static_cast<int>(pass + 1), percent, static_cast<int>(passes.size())),
                             true);
            }
            if (lba > UINT64_MAX - step)
                break;
        }
        if (m_Stop.load())
            break;
    }
    CloseDrive();
    FinishDeepScan();
}

void CPartitionScanControl::FinishDeepScan() {
    PostProgress(0, 0, CString(), false);
    if (m_DialogWindow && m_PostToOwner.load() == 0)
        (void)m_DialogWindow->PostPartitionScanDone();
    m_Stop.store(true);
    m_PostToOwner.store(1);
}

bool CPartitionScanControl::StartListPartition(const PartitionEntry& partition) {
    if (!m_Owner || m_Thread)
        return false;
    m_Stop.store(false);
    m_Paused.store(false);
    m_ListedPartition = partition;
    m_Partition = &m_ListedPartition;
    tagScanSettings settings;
    settings.m_RecoverMode = kRecoverModeLostPartition;
    settings.m_DiskNumber = m_DiskNumber;
    // The owner outlives the control, so the listing only borrows it.
    m_ListScan = std::make_shared<CScanContext>(std::shared_ptr<IScanOwner>(std::shared_ptr<IScanOwner>(), m_Owner),
                                                std::move(settings), CScanBodyTable(), &GetTickCountMs);
    m_Thread = std::make_unique<CThread>();
    if (!m_Thread->Start([this, scan = m_ListScan] {
            (void)scan;
            ListPartitionFiles();
        })) {
        m_Thread.reset();
        m_ListScan.reset();
        m_Stop.store(true);
        return false;
    }
    return true;
}

void CPartitionScanControl::ListPartitionFiles() {
    CScanContext& scan = *m_ListScan;
    const PartitionEntry& p = m_ListedPartition;
    tagLostPartitionVolume where;
    where.m_Drive = m_DiskNumber;
    // A start past what 64 bits of bytes hold names no partition of this drive.
    const uint64_t firstSector = p.m_StartSector + p.m_HiddenSectors;
    const uint64_t bps = m_BytesPerSector > 0 ? static_cast<uint64_t>(m_BytesPerSector) : 512;
    if (firstSector >= p.m_StartSector && firstSector <= UINT64_MAX / bps) {
        where.m_StartOffset = firstSector * bps;
        ListLostPartitionFiles(scan, where, p.m_Type);
    }
    scan.PostFinished(0);
    scan.PostProgress(0, 0, scan.FormatScanningText(scan.GetFoundCount()), false, false);
    scan.OnThreadEnd();
    m_Paused.store(false);
    m_Stop.store(true);
}
