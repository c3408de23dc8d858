// scanimage: runs the scan engine on a disk image as the main window does, and lists or recovers
// what it finds. The image stands in for a drive through the test device map; the owner of the
// scan is a console queue.
//   scanimage list --mode M IMAGE
//   scanimage recover --mode M IMAGE OUTDIR [--keep-paths]
//   scanimage list --mode 5 --partition N DISK
//   scanimage recover --mode 5 --partition N DISK OUTDIR [--keep-paths]
//   scanimage save --mode M IMAGE FILE.srf
//   scanimage load FILE.srf IMAGE
//   scanimage list --mode 6 IMAGE [--types NAME,NAME...] [--step BYTES]
//   scanimage recover --mode 6 IMAGE OUTDIR [--types NAME,NAME...] [--step BYTES]
//   scanimage partitions --quick|--deep DISK
#include "app/EngineTexts.h"
#include "app/FileNames.h"
#include "app/LangTextCache.h"
#include "app/WindowMessages.h"
#include "disk/BootSectorKind.h"
#include "disk/PhysicalDiskList.h"
#include "engine/RecoverMode.h"
#include "engine/ScanOwnerQueue.h"
#include "engine/deepscan/DeepScanHitList.h"
#include "engine/deepscan/HitCarver.h"
#include "engine/deepscan/TypePluginRegistry.h"
#include "engine/partitions/LostPartitionScan.h"
#include "engine/partitions/PartitionScanControl.h"
#include "engine/recovery/RecoverWorker.h"
#include "engine/resultfile/LoadResultWorker.h"
#include "engine/resultfile/ResultFileFormat.h"
#include "engine/resultfile/SaveResultWorker.h"
#include "engine/scan/ScanDiskDlg.h"
#include "fs/exfat/ExFATBootSector.h"
#include "fs/fat/FATBootSector.h"
#include "fs/ntfs/NTFSBootSector.h"
#include "platform/Clock.h"
#include "platform/Errors.h"
#include "platform/FileOps.h"
#include "platform/RawFile.h"

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

// The drive the image stands for; the engine sees nothing but this path.
const char16_t* const kDevicePath = u"\\\\.\\E:";
const char16_t* const kRootPath = u"E:\\";
// The whole-disk image of the lost-partition mode stands for the first physical drive.
const char16_t* const kDiskPath = u"\\\\.\\PhysicalDrive0";
constexpr int kDiskNumber = 0;

struct tagOptions {
    std::string command;
    int mode = 0;
    std::string image;
    std::string outDir;
    std::string resultFile; ///< save and load: the scan-result file
    bool keepPaths = false;
    int partition = -1; ///< mode 5: the index of the partition in the deep search's list
    std::string types;  ///< mode 6: the format names, comma-separated (empty: all)
    uint32_t step = 0;  ///< mode 6: the step in bytes (0: the sector), one the settings dialog offers
    bool deepSearch = false; ///< partitions: the deep search, else the quick one
};

int Usage() {
    std::fprintf(stderr, "usage: scanimage list --mode M IMAGE\n"
                         "       scanimage recover --mode M IMAGE OUTDIR [--keep-paths]\n"
                         "       scanimage list --mode 5 --partition N DISK\n"
                         "       scanimage recover --mode 5 --partition N DISK OUTDIR [--keep-paths]\n"
                         "       scanimage save --mode M IMAGE FILE.srf\n"
                         "       scanimage load FILE.srf IMAGE\n"
                         "       scanimage list --mode 6 IMAGE [--types NAME,NAME...] [--step BYTES]\n"
                         "       scanimage recover --mode 6 IMAGE OUTDIR [--types NAME,NAME...] [--step BYTES]\n"
                         "       scanimage partitions --quick|--deep DISK\n"
                         "modes: 1 deleted files (3, a removable drive, walks the same way), 2 a formatted volume,\n"
                         "       4 the recycle bin, 5 a lost partition of a whole-disk image (N counts from 0\n"
                         "       in the order the deep lost-partition search finds them), 6 the deep scan of an\n"
                         "       image file with the format plug-ins of the build folder\n");
    return 2;
}

bool ParseOptions(int argc, char** argv, tagOptions* out) {
    if (argc < 2)
        return false;
    tagOptions o;
    o.command = argv[1];
    std::vector<std::string> positional;
    for (int i = 2; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--mode" && i + 1 < argc)
            o.mode = std::atoi(argv[++i]);
        else if (a == "--partition" && i + 1 < argc)
            o.partition = std::atoi(argv[++i]);
        else if (a == "--keep-paths")
            o.keepPaths = true;
        else if (a == "--types" && i + 1 < argc)
            o.types = argv[++i];
        else if (a == "--step" && i + 1 < argc) {
            // Only the steps the settings dialog offers: the reader's window grows with the step.
            const std::string text = argv[++i];
            char* end = nullptr;
            const unsigned long long step = std::strtoull(text.c_str(), &end, 10);
            if (text.empty() || *end != '\0' || step > UINT32_MAX ||
                !IsAllowedScanStep(static_cast<uint32_t>(step))) {
                std::fprintf(stderr, "scanimage: --step %s is not one of 512, 1024, 2048, 4096, 8192, 16384, "
                                     "32768, 65536\n",
                             text.c_str());
                return false;
            }
            o.step = static_cast<uint32_t>(step);
        }
        else if (a == "--deep" || a == "--quick")
            o.deepSearch = a == "--deep";
        else
            positional.push_back(a);
    }
    if (o.command == "partitions") {
        if (positional.size() != 1 || argc != 4)
            return false;
        o.image = positional[0];
        *out = o;
        return true;
    }
    if (o.command == "list" && positional.size() == 1) {
        o.image = positional[0];
    } else if (o.command == "recover" && positional.size() == 2) {
        o.image = positional[0];
        o.outDir = positional[1];
    } else if (o.command == "save" && positional.size() == 2) {
        o.image = positional[0];
        o.resultFile = positional[1];
    } else if (o.command == "load" && positional.size() == 2 && o.mode == 0) {
        o.resultFile = positional[0];
        o.image = positional[1];
        *out = o;
        return true; // the file holds the mode
    } else {
        return false;
    }
    *out = o;
    return o.mode != 0;
}

// The file-system name the volume list would report, from the boot sector as the volume page reads it.
bool DetectFileSystem(const std::string& image, CString* name) {
    CRawFile file;
    if (file.Open(CString::FromUtf8(image)) != 0)
        return false;
    uint8_t sector[512] = {};
    uint32_t got = 0;
    if (file.ReadAt(0, sector, sizeof sector, &got) != 0 || got != sizeof sector)
        return false;
    switch (DetectBootSectorKind(CByteSpan(sector, sizeof sector))) {
    case kFsNTFS: *name = u"NTFS"; return true;
    case kFsFAT32: *name = u"FAT32"; return true;
    case kFsFAT16: *name = u"FAT"; return true;
    case kFsExFAT: *name = u"exFAT"; return true;
    default: return false;
    }
}

// The bytes the boot sector says its volume spans, 0 when it does not say (or is refused).
uint64_t DeclaredVolumeBytes(const std::string& image, const CString& fileSystem) {
    CRawFile file;
    if (file.Open(CString::FromUtf8(image)) != 0)
        return 0;
    uint8_t sector[512] = {};
    uint32_t got = 0;
    if (file.ReadAt(0, sector, sizeof sector, &got) != 0 || got != sizeof sector)
        return 0;
    const CByteSpan bytes(sector, sizeof sector);
    uint64_t sectors = 0;
    uint64_t sectorSize = 0;
    tagNTFSBootSector ntfs;
    tagExFATBootSector exfat;
    tagFATBootSector fat;
    if (fileSystem == u"NTFS" && DecodeNTFSBootSector(bytes, &ntfs) == NTFSBootCheck::kOk) {
        sectors = ntfs.totalSectors;
        sectorSize = ntfs.bytesPerSector;
    } else if (fileSystem == u"exFAT" && DecodeExFATBootSector(bytes, &exfat) == kBootAccepted) {
        sectors = exfat.volumeLength;
        sectorSize = exfat.bytesPerSector;
    } else if ((fileSystem == u"FAT32" || fileSystem == u"FAT") &&
               DecodeFATBootSector(bytes, fileSystem == u"FAT32" ? EFATKind::kFAT32 : EFATKind::kFAT16, &fat) ==
                   kBootAccepted) {
        sectors = fat.totalSectors;
        sectorSize = fat.bytesPerSector;
    }
    uint64_t declared = 0;
    return CheckedMul(sectors, sectorSize, &declared) ? declared : 0;
}

// Whether the image holds less than its boot sector says the volume spans: what lies within it is
// still listed and recovered, but the run says so and does not end as a success.
bool ReportCutShort(const std::string& image, const CString& fileSystem) {
    const uint64_t declared = DeclaredVolumeBytes(image, fileSystem);
    CRawFile file;
    uint64_t size = 0;
    if (declared == 0 || file.Open(CString::FromUtf8(image)) != 0 || file.GetSize(&size) != 0 || size >= declared)
        return false;
    std::fprintf(stderr,
                 "scanimage: the volume is cut short: its boot sector says %llu bytes, %s holds %llu; only what "
                 "lies within the image is listed\n",
                 static_cast<unsigned long long>(declared), image.c_str(), static_cast<unsigned long long>(size));
    return true;
}

void PrintBox(const tagOwnerMessageBox& box) {
    if (!box.m_Key.IsEmpty())
        std::fprintf(stderr, "message: %s\n", box.m_Key.ToUtf8().c_str());
    else
        std::fprintf(stderr, "error %u: %s\n", box.m_ErrorCode, box.m_Operation.ToUtf8().c_str());
}

// Runs a walk of the volume to its end, as the main window does: start, drain the owner's queue
// until WM_SCAN_FINISHED, wait for the worker. False when the worker could not start. A scan asks
// for a message box only when it refuses the volume: *refused tells so.
bool RunVolumeScan(const tagScanVolume& volume, int mode, std::vector<std::unique_ptr<CFileItem>>* found,
                   bool* refused) {
    CScanBodyTable bodies;
    InstallScanBodies(&bodies);
    const bool recycle = mode == kRecoverModeRecycleBin;
    if (!recycle && !bodies.Find(mode == kRecoverModeFormatted ? EScanBody::kFormatted : EScanBody::kDirectories,
                                 volume.m_FileSystemName))
        return false;
    auto owner = std::make_shared<CScanOwnerQueue>();
    CScanDiskDlg engine(owner);
    engine.SetVolume(&volume);
    // The recycle-bin scan walks the fixed volumes; the image is the only one.
    engine.SetFixedVolumes({volume});
    if (!engine.IsSupportedFileSystem() || !(recycle ? engine.StartRecycleScan() : engine.StartScan(CString(), true)))
        return false;
    for (;;) {
        tagOwnerMessage message;
        if (!owner->WaitMessage(&message, 1000))
            continue;
        if (message.m_Message == WM_SCAN_FINISHED)
            break;
    }
    (void)engine.WaitThreadEnd();
    const std::vector<tagOwnerMessageBox> boxes = owner->TakeMessageBoxes();
    for (const tagOwnerMessageBox& box : boxes)
        PrintBox(box);
    *refused = !boxes.empty();
    *found = owner->TakeFoundFiles();
    return true;
}

void PrintFoundFiles(const std::vector<std::unique_ptr<CFileItem>>& found) {
    for (const auto& item : found)
        std::printf("%s%s\t%llu\t%d\n", item->GetFolder().ToUtf8().c_str(), item->GetName().ToUtf8().c_str(),
                    static_cast<unsigned long long>(item->GetSize()), item->GetPercent());
    std::printf("found %zu\n", found.size());
}

void UseFixedTexts() {
    // Fixed texts, so that what is listed does not depend on a language file.
    g_LangTextCache.LostDir = u"LostDir";
    g_LangTextCache.Byte = u"Byte";
    g_LangTextCache.UnknowPer = u"?";
    SetEngineLangTextSource([](const CString& key) {
        if (key == u"ScanningFile")
            return CString(u"Found %d files");
        return CString();
    });
}

// A result's message key as text; some results have none.
std::string KeyText(const char16_t* key) {
    return key ? CString(key).ToUtf8() : std::string("no message");
}

int Save(const tagOptions& o, const std::vector<std::unique_ptr<CFileItem>>& found) {
    tagSaveRequest request;
    request.m_Path = CString::FromUtf8(o.resultFile);
    request.m_Source.m_Mode = o.mode;
    request.m_Source.m_DriveLetter = kDevicePath[4];
    if (MeasureSourceSize(kDevicePath, &request.m_Source.m_Size) != 0) {
        std::fprintf(stderr, "scanimage: cannot measure %s\n", o.image.c_str());
        return 1;
    }
    for (const auto& item : found)
        request.m_FoundFiles.push_back(item.get());
    CScanOwnerQueue dialog;
    const ESaveResult result = CSaveResultWorker::RunSave(request, CResultFileKey::FromAppFolder(), dialog, nullptr);
    (void)dialog.TakeMessages();
    for (const tagOwnerMessageBox& box : dialog.TakeMessageBoxes())
        PrintBox(box);
    if (result != ESaveResult::kSaved) {
        std::fprintf(stderr, "scanimage: not saved (%s)\n", KeyText(SaveResultMessageKey(result)).c_str());
        return 1;
    }
    std::printf("saved %zu to %s\n", found.size(), o.resultFile.c_str());
    return 0;
}

// The device path a scan-result file names, read from its header as far as needed to map the image
// to it; the reader checks the whole source block again when it loads. False when the file is too
// short or names no device path.
bool ReadStoredDevicePath(const std::string& resultFile, CString* devicePath) {
    CRawFile file;
    if (file.Open(CString::FromUtf8(resultFile)) != 0)
        return false;
    uint8_t head[kResultHeaderBytes + 4 + 2 * kResultDrivePathMaxUnits] = {};
    uint32_t got = 0;
    if (file.ReadAt(0, head, sizeof head, &got) != 0 || got < kResultHeaderBytes)
        return false;
    const int mode = head[kResultHeaderBytes - 1] - '0';
    size_t offset = kResultHeaderBytes;
    size_t units = kResultVolumePathUnits;
    if (mode == kRecoverModeLostPartition) {
        units = kResultLostDrivePathUnits;
    } else if (mode == kRecoverModeDeepScan) {
        offset += 4; // the source kind
        units = kResultDrivePathMaxUnits;
    }
    std::u16string path;
    for (size_t i = 0; i < units && offset + 2 * i + 2 <= got; ++i) {
        const char16_t unit = static_cast<char16_t>(head[offset + 2 * i] | (head[offset + 2 * i + 1] << 8));
        if (unit == 0)
            break;
        path.push_back(unit);
    }
    if (path.size() < 5 || path.compare(0, 4, u"\\\\.\\") != 0)
        return false;
    *devicePath = CString(path.c_str());
    return true;
}

int Load(const tagOptions& o) {
    CString devicePath;
    if (!ReadStoredDevicePath(o.resultFile, &devicePath)) {
        std::fprintf(stderr, "scanimage: %s names no device\n", o.resultFile.c_str());
        return 1;
    }
    UseFixedTexts();
    SetDeviceMapping(devicePath, CString::FromUtf8(o.image));
    CScanOwnerQueue dialog, mainWindow;
    const ELoadResult result =
        CLoadResultWorker::RunLoad(CString::FromUtf8(o.resultFile), 0, CResultFileKey::FromAppFolder(), dialog,
                                   mainWindow, nullptr, [](ELoadResult, std::unique_ptr<tagLoadedResult> loaded) {
                                       if (loaded)
                                           g_RecoverMode.store(loaded->m_RecoverMode);
                                   });
    (void)dialog.TakeMessages();
    for (const tagOwnerMessageBox& box : dialog.TakeMessageBoxes())
        PrintBox(box);
    if (result != ELoadResult::kLoaded) {
        std::fprintf(stderr, "scanimage: not loaded (%s)\n", KeyText(LoadResultMessageKey(result)).c_str());
        return 1;
    }
    PrintFoundFiles(mainWindow.TakeFoundFiles());
    return 0;
}

// Mode 5: the deep lost-partition search over the whole disk, then the listing of the partition
// it found at index o.partition. False when the disk cannot be read or holds no such partition.
bool RunLostPartitionListing(const tagOptions& o, tagLostPartitionVolume* where, CString* fileSystem,
                             std::vector<std::unique_ptr<CFileItem>>* found) {
    SetDeviceMapping(kDiskPath, CString::FromUtf8(o.image));
    CPhysicalDiskList disks;
    (void)disks.Enumerate();
    const PhysicalDiskInfo* disk = disks.FindByDriveNumber(kDiskNumber);
    if (!disk) {
        std::fprintf(stderr, "scanimage: cannot open %s\n", o.image.c_str());
        return false;
    }
    CScanOwnerQueue searchOwner;
    CPartitionScanControl scanner(&searchOwner);
    scanner.SetDisk(kDiskNumber, disk);
    if (!scanner.StartDeepScan()) {
        std::fprintf(stderr, "scanimage: the lost-partition search did not start\n");
        return false;
    }
    scanner.Reset(true);
    const std::vector<PartitionEntry> partitions = scanner.GetFoundPartitions();
    if (o.partition < 0 || static_cast<size_t>(o.partition) >= partitions.size()) {
        std::fprintf(stderr, "scanimage: the search found %zu lost partitions, no partition %d\n", partitions.size(),
                     o.partition);
        return false;
    }
    const PartitionEntry& p = partitions[static_cast<size_t>(o.partition)];
    *fileSystem = LostPartitionFileSystemName(p.m_Type);
    const std::optional<uint64_t> offset = p.VolumeByteOffset();
    if (!offset) {
        std::fprintf(stderr, "scanimage: lost partition %d lies past the 64-bit byte range\n", o.partition);
        return false;
    }
    where->m_Drive = kDiskNumber;
    where->m_StartOffset = *offset;
    auto owner = std::make_shared<CScanOwnerQueue>();
    tagScanSettings settings;
    settings.m_RecoverMode = kRecoverModeLostPartition;
    settings.m_DiskNumber = kDiskNumber;
    CScanContext scan(owner, settings, CScanBodyTable(), &GetTickCountMs);
    ListLostPartitionFiles(scan, *where, p.m_Type);
    const std::vector<tagOwnerMessageBox> boxes = owner->TakeMessageBoxes();
    for (const tagOwnerMessageBox& box : boxes)
        PrintBox(box);
    if (!boxes.empty()) {
        std::fprintf(stderr, "scanimage: the listing refused partition %d\n", o.partition);
        return false;
    }
    *found = owner->TakeFoundFiles();
    return true;
}

int Recover(const tagOptions& o, const tagScanVolume& volume, const std::vector<std::unique_ptr<CFileItem>>& found,
            const tagLostPartitionVolume* lost = nullptr) {
    tagRecoverRequest request;
    request.m_Destination = CString::FromUtf8(o.outDir);
    request.m_KeepStructure = o.keepPaths;
    request.m_Mode = o.mode;
    request.m_Volume = volume;
    if (lost)
        request.m_Lost = *lost;
    for (const auto& item : found)
        request.m_Files.push_back(item.get());
    // The recycle bin of a console run keeps its own name under OUTDIR.
    g_LangTextCache.Recycle = u"$RECYCLE.BIN";
    CScanOwnerQueue dialog;
    const auto printItem = [&dialog](size_t, const CFileItem& item, ERecoverResult result, uint32_t outputError) {
        (void)dialog.TakeMessages(); // progress reports of a console run go nowhere
        for (const tagOwnerMessageBox& box : dialog.TakeMessageBoxes())
            PrintBox(box);
        const std::string path = item.GetFolder().ToUtf8() + item.GetName().ToUtf8();
        if (result == ERecoverResult::kIncomplete)
            std::fprintf(stderr, "not recovered (written as far as the disk holds it): %s\n", path.c_str());
        else if (result != ERecoverResult::kRecovered && outputError != 0)
            std::fprintf(stderr, "not recovered (the destination refused it, error %u): %s\n", outputError,
                         path.c_str());
        else if (result != ERecoverResult::kRecovered)
            std::fprintf(stderr, "not recovered (failed): %s\n", path.c_str());
    };
    const tagRecoverRunResult run = CRecoverWorker::RunRecover(request, dialog, nullptr, printItem);
    for (const tagOwnerMessageBox& box : dialog.TakeMessageBoxes())
        PrintBox(box);
    if (run.m_End == ERecoverRunEnd::kNoDestination) {
        std::fprintf(stderr, "scanimage: cannot make %s\n", o.outDir.c_str());
        return 1;
    }
    std::printf("recovered %u of %zu\n", run.m_Recovered, found.size());
    if (run.m_Unwritable != 0) {
        std::fprintf(stderr, "scanimage: %u files could not be written to %s\n", run.m_Unwritable, o.outDir.c_str());
        return 1;
    }
    if (run.m_End != ERecoverRunEnd::kDone) {
        std::fprintf(stderr, "scanimage: the recovery ended early (%s)\n",
                     run.m_End == ERecoverRunEnd::kNoSpace        ? "no room left at the destination"
                     : run.m_End == ERecoverRunEnd::kSourceGone   ? "the source cannot be read"
                     : run.m_End == ERecoverRunEnd::kUnknownFileSystem ? "unknown file system"
                                                                       : "stopped");
        return 1;
    }
    if (run.m_Recovered == 0 && !found.empty()) {
        std::fprintf(stderr, "scanimage: none of the %zu files could be recovered\n", found.size());
        return 1;
    }
    return 0;
}

// Keeps the deep scan's hits packed, as a scan of millions of hits must; progress and plain
// messages are drained by the caller like a window's.
class CPackedHitOwner : public CScanOwnerQueue {
public:
    void AddDeepScanHit(std::unique_ptr<tagDeepScanHit> hit) override {
        if (hit && !m_Hits.Add(*hit))
            m_Lost = true;
    }
    const CDeepScanHitList& GetHits() const { return m_Hits; }
    bool LostHits() const { return m_Lost; }

private:
    CDeepScanHitList m_Hits;
    bool m_Lost = false;
};

std::vector<CString> SplitNames(const std::string& list) {
    std::vector<CString> names;
    size_t from = 0;
    while (from <= list.size()) {
        const size_t comma = list.find(',', from);
        const std::string name = list.substr(from, comma == std::string::npos ? std::string::npos : comma - from);
        if (!name.empty())
            names.push_back(CString::FromUtf8(name));
        if (comma == std::string::npos)
            break;
        from = comma + 1;
    }
    return names;
}

// Mode 6: the deep scan of an image file, started through the scan engine as the main window
// starts it (source kind 0, the image path, the chosen formats), then its hits listed or carved.
int RunDeepScan(const tagOptions& o) {
    SetEngineLangTextSource([](const CString&) { return CString(); });
    CTypePluginRegistry registry(CString::FromUtf8(DRAVOLIN_PLUGIN_FOLDER), [](const CString&) {
        std::fprintf(stderr, "scanimage: no format plug-in could be loaded\n");
    });
    if (registry.GetCount() == 0)
        return 1;
    const std::vector<CString> types = SplitNames(o.types);
    // A list that names no format the build has would scan for nothing and say it found nothing.
    if (!o.types.empty() && types.empty()) {
        std::fprintf(stderr, "scanimage: --types names no format\n");
        return 2;
    }
    for (const CString& type : types) {
        if (!registry.FindModule(type)) {
            std::string known;
            for (const CString& name : registry.GetNames())
                known += (known.empty() ? "" : ",") + name.ToUtf8();
            std::fprintf(stderr, "scanimage: no format named %s (the build has %s)\n", type.ToUtf8().c_str(),
                         known.c_str());
            return 2;
        }
    }
    tagAdvScanSettings settings;
    if (o.step != 0) {
        settings.m_Enabled = 1;
        settings.m_ClusterSize = o.step;
    }
    {
        // An image that cannot be read or holds nothing is a failure, not a scan that found nothing.
        CRawFile probe;
        uint64_t bytes = 0;
        const uint32_t error = probe.Open(CString::FromUtf8(o.image));
        if (error != 0 || probe.GetSize(&bytes) != 0) {
            std::fprintf(stderr, "scanimage: cannot open %s (error %u)\n", o.image.c_str(), error);
            return 1;
        }
        if (bytes == 0) {
            std::fprintf(stderr, "scanimage: %s is empty\n", o.image.c_str());
            return 1;
        }
    }
    g_RecoverMode.store(kRecoverModeDeepScan);
    auto owner = std::make_shared<CPackedHitOwner>();
    {
        CScanDiskDlg engine(owner);
        engine.SetSourceKind(0);
        engine.SetImagePath(CString::FromUtf8(o.image));
        engine.SetTypePlugins(&registry);
        engine.SetSelectedFormats(types.empty() ? registry.GetNames() : types);
        engine.SetAdvSettings(settings);
        if (!engine.StartScan(CString(), true)) {
            std::fprintf(stderr, "scanimage: the deep scan did not start\n");
            return 1;
        }
        for (;;) {
            tagOwnerMessage message;
            if (!owner->WaitMessage(&message, 1000))
                continue;
            if (message.m_Message == WM_SCAN_FINISHED)
                break;
        }
        (void)engine.WaitThreadEnd();
    }
    for (const tagOwnerMessageBox& box : owner->TakeMessageBoxes()) {
        std::fprintf(stderr, "scanimage: cannot open %s (error %u)\n", o.image.c_str(), box.m_ErrorCode);
        return 1;
    }
    if (owner->LostHits()) {
        std::fprintf(stderr, "scanimage: out of memory for the hits\n");
        return 1;
    }
    const CDeepScanHitList& hits = owner->GetHits();
    if (o.command == "list") {
        tagDeepScanHit hit;
        for (size_t i = 0; i < hits.GetCount(); ++i) {
            if (!hits.GetHit(i, &hit))
                continue;
            std::printf("%s\t%" PRId64 "\t%" PRId64 "%s\n", hit.m_Name, hit.m_WindowBase + hit.m_Offset, hit.m_Size,
                        hit.m_Status == 2 ? "\tincomplete" : "");
        }
        std::printf("found %zu\n", hits.GetCount());
        return 0;
    }
    CRawFile source;
    if (source.Open(CString::FromUtf8(o.image)) != 0) {
        std::fprintf(stderr, "scanimage: cannot open %s\n", o.image.c_str());
        return 1;
    }
    CHitCarver carver(&source, nullptr);
    const tagCarveStats stats = carver.CarveAll(
        hits.GetCount(), [&hits](size_t i, tagDeepScanHit* out) { return hits.GetHit(i, out); },
        CString::FromUtf8(o.outDir));
    std::printf("recovered %u of %zu\n", stats.m_Written, hits.GetCount());
    if (stats.m_NoSpace)
        std::fprintf(stderr, "scanimage: the destination has no room for the next file\n");
    if (stats.m_SourceGone)
        std::fprintf(stderr, "scanimage: %s could no longer be read\n", o.image.c_str());
    if (stats.m_Written == 0 && hits.GetCount() != 0) {
        std::fprintf(stderr, "scanimage: none of the %zu files could be written to %s\n", hits.GetCount(),
                     o.outDir.c_str());
        return 1;
    }
    return stats.m_SourceGone || stats.m_NoSpace ? 1 : 0;
}

// The lost-partition search on a whole-disk image, run by its control as the window runs it; one
// tab-separated line per partition found: first (start + hidden), start, hidden, sectors, kind
// (7 NTFS, 11 FAT32, 6 FAT16, -7 exFAT) and label.
int RunPartitionSearch(const tagOptions& o) {
    SetDeviceMapping(kDiskPath, CString::FromUtf8(o.image));
    CPhysicalDiskList disks;
    (void)disks.Enumerate();
    const PhysicalDiskInfo* disk = disks.FindByDriveNumber(kDiskNumber);
    if (!disk) {
        std::fprintf(stderr, "scanimage: cannot open %s\n", o.image.c_str());
        return 1;
    }
    CScanOwnerQueue owner;
    CPartitionScanControl scanner(&owner);
    scanner.SetDisk(kDiskNumber, disk);
    if (o.deepSearch) {
        if (!scanner.StartDeepScan()) {
            std::fprintf(stderr, "scanimage: the lost-partition search did not start\n");
            return 1;
        }
        scanner.Reset(true);
    } else {
        (void)scanner.QuickParsePartition({});
    }
    std::printf("# first\tstart\thidden\tsectors\tkind\tlabel\n");
    for (const PartitionEntry& p : scanner.GetFoundPartitions()) {
        std::printf("%llu\t%llu\t%llu\t%llu\t%d\t%s\n",
                    static_cast<unsigned long long>(p.m_StartSector + p.m_HiddenSectors),
                    static_cast<unsigned long long>(p.m_StartSector), static_cast<unsigned long long>(p.m_HiddenSectors),
                    static_cast<unsigned long long>(p.m_SectorCount), static_cast<int>(p.m_Type), p.m_Name.ToUtf8().c_str());
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    tagOptions o;
    if (!ParseOptions(argc, argv, &o))
        return Usage();
    if (o.command == "load")
        return Load(o);
    if (o.command == "partitions")
        return RunPartitionSearch(o);
    if (o.mode == kRecoverModeDeepScan) {
        if (o.command != "list" && o.command != "recover")
            return Usage();
        return RunDeepScan(o);
    }
    if (o.mode == kRecoverModeLostPartition) {
        if (o.command != "list" && o.command != "recover")
            return Usage();
        UseFixedTexts();
        g_RecoverMode.store(o.mode);
        tagLostPartitionVolume where;
        tagScanVolume volume;
        std::vector<std::unique_ptr<CFileItem>> found;
        if (!RunLostPartitionListing(o, &where, &volume.m_FileSystemName, &found))
            return 1;
        if (o.command == "list") {
            PrintFoundFiles(found);
            return 0;
        }
        return Recover(o, volume, found, &where);
    } else if (o.partition >= 0) {
        return Usage();
    }
    // The walks of a volume: 1 and 3 list deleted files of a live file system, 2 a formatted one's,
    // 4 the recycle bin.
    if (o.mode != kRecoverModeDeleted && o.mode != kRecoverModeRemovable && o.mode != kRecoverModeFormatted &&
        o.mode != kRecoverModeRecycleBin) {
        std::fprintf(stderr, "scanimage: mode %d is not driven by this program yet\n", o.mode);
        return 2;
    }
    CString fileSystem;
    if (!DetectFileSystem(o.image, &fileSystem)) {
        std::fprintf(stderr, "scanimage: %s holds no NTFS, FAT or exFAT boot sector\n", o.image.c_str());
        return 1;
    }
    UseFixedTexts();
    g_RecoverMode.store(o.mode);
    SetDeviceMapping(kDevicePath, CString::FromUtf8(o.image));
    tagScanVolume volume;
    volume.m_RootPath = kRootPath;
    volume.m_FileSystemName = fileSystem;

    std::vector<std::unique_ptr<CFileItem>> found;
    bool refused = false;
    if (!RunVolumeScan(volume, o.mode, &found, &refused)) {
        std::fprintf(stderr, "scanimage: no walk of mode %d for %s\n", o.mode, fileSystem.ToUtf8().c_str());
        return 1;
    }
    if (refused) {
        std::fprintf(stderr, "scanimage: the scan refused %s as %s\n", o.image.c_str(), fileSystem.ToUtf8().c_str());
        return 1;
    }
    const bool cutShort = ReportCutShort(o.image, fileSystem);
    int rc = 0;
    if (o.command == "list")
        PrintFoundFiles(found);
    else if (o.command == "save")
        rc = Save(o, found);
    else
        rc = Recover(o, volume, found);
    return cutShort && rc == 0 ? 1 : rc;
}
