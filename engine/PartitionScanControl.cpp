// CPartitionScanControl: known extents, the quick search of the gaps and the deep search by boot sectors.
#include "engine/PartitionScanControl.h"

#include "app/Base64.h"
#include "app/MessageKeys.h"
#include "app/Trace.h"
#include "disk/BootSectorKind.h"
#include "disk/DiskPartitionTable.h"
#include "engine/EngineTexts.h"
#include "engine/LostPartitionScan.h"
#include "engine/RecoverMode.h"
#include "engine/ScanContext.h"
#include "platform/Clock.h"
#include "platform/Errors.h"
#include "platform/Format.h"
#include "platform/System.h"

#include <algorithm>

namespace {

constexpr uint64_t kMinGapSectors = 204800;     // 100 MiB of 512-byte sectors
constexpr uint32_t kMaxRememberedHidden = 8192;
constexpr uint32_t kMaxReadSectors = 264;
constexpr size_t kMaxLabelBytes = 2048;
constexpr uint32_t kMaxFileRecordBytes = 65536;

bool HasSignature(CByteSpan sector) {
    return sector.Size() >= 512 && sector.Data()[510] == 0x55 && sector.Data()[511] == 0xAA;
}

uint32_t U32At(CByteSpan s, size_t off) {
    uint32_t v = 0;
    return s.U32(off, &v) ? v : 0;
}
uint64_t U64At(CByteSpan s, size_t off) {
    uint64_t v = 0;
    return s.U64(off, &v) ? v : 0;
}

// The 11-byte FAT label, from the ANSI code page, trailing blanks kept.
CString FatLabel(CByteSpan sector, size_t offset) {
    char bytes[11] = {};
    if (!sector.Copy(offset, bytes, sizeof bytes))
        return CString();
    return AnsiToWide(std::string(bytes, sizeof bytes));
}

uint64_t FatTotalSectors(CByteSpan sector) {
    uint64_t total = U32At(sector, 32);
    if (total == 0) {
        uint16_t small = 0;
        if (sector.U16(19, &small))
            total = small;
    }
    return total;
}

// Replaces the last two bytes of every stride of a multi-sector record by the saved ones, after
// checking that each carries the update sequence number.
bool ApplyFixup(std::vector<uint8_t>* record, uint32_t stride) {
    const CByteSpan span(record->data(), record->size());
    uint16_t usaOffset = 0, usaCount = 0;
    if (!span.U16(4, &usaOffset) || !span.U16(6, &usaCount) || stride < 2 || usaCount == 0)
        return false;
    const size_t strides = record->size() / stride;
    if (usaCount - 1u != strides || !span.Has(usaOffset, static_cast<size_t>(usaCount) * 2))
        return false;
    uint16_t usn = 0;
    (void)span.U16(usaOffset, &usn);
    for (size_t i = 0; i < strides; ++i) {
        const size_t end = (i + 1) * stride - 2;
        uint16_t found = 0, saved = 0;
        (void)span.U16(end, &found);
        (void)span.U16(usaOffset + 2 * (i + 1), &saved);
        if (found != usn)
            return false;
        (*record)[end] = static_cast<uint8_t>(saved & 0xFF);
        (*record)[end + 1] = static_cast<uint8_t>(saved >> 8);
    }
    return true;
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
    for (const auto& p : m_FoundPartitions)
        if (p->m_StartSector + p->m_HiddenSectors == firstSector)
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
            if (ReadSectors(area.m_Start, 1, &sector) == 0 && HasSignature(CByteSpan(sector.data(), sector.size()))) {
                const uint8_t type = sector[446 + 4];
                if (type == 6 || type == 0x0B || type == 7) {
                    const uint32_t relative = U32At(CByteSpan(sector.data(), sector.size()), 454);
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
    if (!HasSignature(sector))
        return nullptr;
    const FileSystemKind kind = DetectBootSectorKind(sector);
    if (hidden != 0 && U32At(sector, 28) != hidden)
        return nullptr;
    auto p = std::make_unique<PartitionEntry>();
    p->m_DiskNumber = m_DiskNumber;
    p->m_Type = kind;
    p->m_StartSector = start;
    p->m_HiddenSectors = hidden;
    switch (kind) {
    case kFsNTFS:
        p->m_SectorCount = U64At(sector, 40) + 1;
        p->m_Name = ReadNTFSLabel(start + hidden, sector);
        break;
    case kFsFAT32:
        p->m_SectorCount = U32At(sector, 32);
        p->m_Name = FatLabel(sector, 71);
        break;
    case kFsFAT16:
        p->m_SectorCount = FatTotalSectors(sector);
        p->m_Name = FatLabel(sector, 43);
        break;
    default:
        return nullptr;
    }
    return p;
}

CString CPartitionScanControl::ReadNTFSLabel(uint64_t lba, CByteSpan sector) {
    if (!sector.Equals(3, "NTFS    ", 8) || !HasSignature(sector))
        return CString();
    uint16_t bytesPerSector = 0;
    uint8_t sectorsPerCluster = 0, perRecord = 0;
    uint64_t mftCluster = 0;
    if (!sector.U16(11, &bytesPerSector) || !sector.U8(13, &sectorsPerCluster) || !sector.U8(64, &perRecord) ||
        !sector.U64(48, &mftCluster) || bytesPerSector < 256 || sectorsPerCluster == 0)
        return CString();
    const int8_t v = static_cast<int8_t>(perRecord);
    uint64_t recordSize = 0;
    if (v <= 0) {
        if (-v > 16)
            return CString();
        recordSize = uint64_t{1} << (-v);
    } else {
        recordSize = static_cast<uint64_t>(v) * bytesPerSector * sectorsPerCluster;
    }
    const uint64_t bps = static_cast<uint64_t>(m_BytesPerSector);
    if (recordSize <= bps || recordSize % bps != 0 || recordSize > kMaxFileRecordBytes ||
        recordSize % bytesPerSector != 0)
        return CString();
    const uint64_t n = recordSize / bps;
    uint64_t mftSector = 0, at = 0;
    if (!CheckedMul(mftCluster, sectorsPerCluster, &mftSector) || !CheckedAdd(lba, mftSector, &at) ||
        !CheckedAdd(at, 3 * n, &at))
        return CString();
    std::vector<uint8_t> record;
    if (ReadSectors(at, static_cast<uint32_t>(n), &record) != 0 || !CByteSpan(record.data(), record.size()).Equals(0, "FILE", 4) ||
        !ApplyFixup(&record, bytesPerSector))
        return CString();
    const CByteSpan rec(record.data(), record.size());
    uint16_t firstAttribute = 0;
    uint32_t used = 0;
    if (!rec.U16(20, &firstAttribute) || !rec.U32(24, &used))
        return CString();
    const size_t limit = used >= firstAttribute && used <= rec.Size() ? used : rec.Size();
    size_t pos = firstAttribute;
    while (pos + 8 <= limit) {
        const uint32_t type = U32At(rec, pos);
        const uint32_t length = U32At(rec, pos + 4);
        if (type == 0xFFFFFFFF || length < 16 || length > limit - pos)
            break;
        if (type == 0x60) {
            const CByteSpan attribute = rec.Sub(pos, length);
            uint8_t nonResident = 1;
            uint32_t valueLength = 0;
            uint16_t valueOffset = 0;
            if (!attribute.U8(8, &nonResident) || nonResident != 0 || !attribute.U32(16, &valueLength) ||
                !attribute.U16(20, &valueOffset) || !attribute.Has(valueOffset, valueLength))
                return CString();
            const CByteSpan value = attribute.Sub(valueOffset, std::min<size_t>(valueLength, kMaxLabelBytes));
            std::u16string text;
            for (size_t i = 0; i + 1 < value.Size(); i += 2) {
                const char16_t c = static_cast<char16_t>(CByteSpan::LoadU16(value.Data() + i));
                if (c == 0)
                    break;
                text += c;
            }
            return CString(text);
        }
        pos += length;
    }
    return CString();
}

std::vector<std::pair<uint64_t, uint64_t>> CPartitionScanControl::DeepPasses(float sizeGB) {
    std::vector<std::pair<uint64_t, uint64_t>> passes{{63, 16065}, {2048, 2048}};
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

std::unique_ptr<PartitionEntry> CPartitionScanControl::FromBootSector(uint64_t lba, CByteSpan sector, int kind) {
    auto p = std::make_unique<PartitionEntry>();
    p->m_DiskNumber = m_DiskNumber;
    p->m_Type = kind;
    p->m_TableStyle = 0;
    uint64_t hidden = 0;
    switch (kind) {
    case kFsNTFS:
        hidden = U32At(sector, 28);
        p->m_SectorCount = U64At(sector, 40) + 1;
        p->m_Name = ReadNTFSLabel(lba, sector);
        break;
    case kFsFAT32:
        hidden = U32At(sector, 28);
        p->m_SectorCount = U32At(sector, 32);
        p->m_Name = FatLabel(sector, 71);
        TraceDebug(u"ScanLostPartitionFAT32 %I64d, %I64d.\n", static_cast<int64_t>(lba), static_cast<int64_t>(hidden));
        break;
    case kFsFAT16:
        hidden = U32At(sector, 28);
        p->m_SectorCount = FatTotalSectors(sector);
        p->m_Name = FatLabel(sector, 43);
        break;
    case kFsExFAT:
        hidden = U64At(sector, 64);
        p->m_SectorCount = U64At(sector, 72);
        break;
    default:
        return nullptr;
    }
    // A hidden-sectors field larger than the boot sector's own position cannot be the distance to
    // its partition's base; the volume is then taken to begin where its boot sector is.
    if (hidden > lba)
        hidden = 0;
    p->m_StartSector = lba - hidden;
    p->m_HiddenSectors = hidden;
    return p;
}

void CPartitionScanControl::DeepScanDisk(const std::vector<VolumeInfo>& volumes, IVolumeApi& api) {
    if (!m_HasDisk || m_DiskNumber < 0 || !m_Owner) {
        FinishDeepScan();
        return;
    }
    int tableStyle = 1;
    const std::vector<tagKnownExtent> extents = GetKnownExtents(volumes, api, &tableStyle);
    const uint64_t sectors = m_Disk.m_SectorCount;
    const auto passes = DeepPasses(m_Disk.m_SizeGB);
    std::set<uint64_t> taken;
    const CString titleFormat = GetEngineLangText(u"ScanHDTitle");
    // The drive is opened once for the whole search, not once per probe.
    const uint32_t openError = OpenDrive();
    if (openError == kErrorSharingViolation) {
        tagOwnerMessageBox box;
        box.m_Key = CString::FromLatin1(CBase64::Decode(g_MessageKeyTable.ErrWhenReadSector));
        box.m_Icon = kMessageIconInformation;
        m_Owner->RequestMessageBox(box);
    }
    bool ended = openError != 0;
    for (size_t pass = 0; pass < passes.size() && !ended; ++pass) {
        const uint64_t step = passes[pass].second;
        const uint64_t probes = sectors / step;
        uint64_t done = 0;
        for (uint64_t lba = passes[pass].first; !m_Stop.load() && lba < sectors; lba += step) {
            std::vector<uint8_t> bytes;
            const uint32_t error = ReadSectors(lba, 1, &bytes);
            if (error == kErrorSharingViolation) {
                tagOwnerMessageBox box;
                box.m_Key = CString::FromLatin1(CBase64::Decode(g_MessageKeyTable.ErrWhenReadSector));
                box.m_Icon = kMessageIconInformation;
                m_Owner->RequestMessageBox(box);
                ended = true;
                break;
            }
            const CByteSpan sector(bytes.data(), bytes.size());
            if (error == 0 && HasSignature(sector) && taken.count(lba) == 0 && !IsKnownStart(extents, lba)) {
                if (auto p = FromBootSector(lba, sector, DetectBootSectorKind(sector))) {
                    std::unique_ptr<PartitionEntry> report;
                    {
                        std::lock_guard<std::mutex> lock(m_FoundLock);
                        // The same volume met again (another pass, or a backup boot sector naming
                        // the same base) is reported as the one already found.
                        if (const PartitionEntry* existing = FindPartitionByVolumeStart(p->m_StartSector + p->m_HiddenSectors)) {
                            report = std::make_unique<PartitionEntry>(*existing);
                        } else {
                            report = std::make_unique<PartitionEntry>(*p);
                            m_FoundPartitions.push_back(std::move(p));
                            taken.insert(lba);
                            if (m_RowSink)
                                m_RowSink(*report);
                        }
                    }
                    if (m_DialogWindow && m_PostToOwner.load() == 0)
                        (void)m_DialogWindow->PostPartitionFound(std::move(report));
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
