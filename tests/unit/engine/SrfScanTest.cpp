// A scan of a real NTFS volume saved to a scan-result file loads back as it was listed, recovers
// byte-exact from the loaded items, and gives the same file on both builds.
#include "EngineImageSupport.h"

#include "engine/resultfile/LoadResultWorker.h"
#include "engine/recovery/RecoverFileNTFS.h"
#include "engine/RecoverMode.h"
#include "engine/resultfile/SaveResultWorker.h"
#include "engine/ScanOwnerQueue.h"
#include "platform/Format.h"

#include <gtest/gtest.h>

#include <iostream>
#include <map>

namespace {

std::string BaseName(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// "IMAGE-HASH FILE-HASH" as a build left it, or empty.
std::string ReadRecord(const CString& path) {
    const std::vector<uint8_t> bytes = ReadBytes(path);
    return std::string(bytes.begin(), bytes.end());
}

} // namespace

TEST(SrfScan, AScanOfARealVolumeLoadsBackAsListedAndRecoversFromTheLoadedItems) {
    DRAVOLIN_REQUIRE_FIXTURE(image, "ntfs-scan.img");
    std::vector<tagManifestEntry> manifest;
    ASSERT_TRUE(ReadManifest(image, &manifest));
    CMappedDrive drive(image, u"NTFS");
    tagScanOutcome scan = RunDeletedScan(drive.Volume(), CString(), true);
    ASSERT_TRUE(scan.finished);
    ASSERT_FALSE(scan.files.empty());

    CTempFolder folder;
    const CResultFileKey key(u"C:\\Program Files\\Dravolin");
    tagSaveRequest request;
    request.m_Path = folder.Join(u"scan.srf");
    request.m_Source.m_Mode = kRecoverModeDeleted;
    request.m_Source.m_DriveLetter = kTestDrive;
    ASSERT_EQ(0u, MeasureSourceSize(u"\\\\.\\E:", &request.m_Source.m_Size));
    for (const auto& item : scan.files)
        request.m_FoundFiles.push_back(item.get());
    CScanOwnerQueue saveDialog;
    ASSERT_EQ(ESaveResult::kSaved, CSaveResultWorker::RunSave(request, key, saveDialog, nullptr));

    CScanOwnerQueue loadDialog, mainWindow;
    ASSERT_EQ(ELoadResult::kLoaded, CLoadResultWorker::RunLoad(request.m_Path, 0, key, loadDialog, mainWindow,
                                                               nullptr, LoadEndFn()));
    const auto loaded = mainWindow.TakeFoundFiles();
    ASSERT_EQ(scan.files.size(), loaded.size());
    for (size_t i = 0; i < loaded.size(); ++i) {
        const CFileItem& a = *scan.files[i];
        const CFileItem& b = *loaded[i];
        SCOPED_TRACE(ManifestPathOf(a));
        EXPECT_EQ(ManifestPathOf(a), ManifestPathOf(b));
        EXPECT_EQ(a.GetTimeText().ToUtf8(), b.GetTimeText().ToUtf8());
        EXPECT_EQ(a.GetSize(), b.GetSize());
        EXPECT_EQ(a.GetReference(), b.GetReference());
        EXPECT_EQ(a.GetPercent(), b.GetPercent());
    }

    // The loaded items are all the recoverer needs: every free file comes back byte-exact.
    std::map<std::string, const CFileItem*> byName;
    for (const auto& item : loaded)
        byName[item->GetName().ToUtf8()] = item.get();
    int recovered = 0;
    for (const auto& m : manifest) {
        if (!m.deleted || m.extra.rfind("free", 0) != 0)
            continue;
        const auto it = byName.find(BaseName(m.path));
        ASSERT_NE(it, byName.end()) << m.path;
        CRecoverFileNTFS recoverer(nullptr);
        const CString target = folder.Join(FormatText(u"%d.out", recovered));
        EXPECT_EQ(ERecoverResult::kRecovered, recoverer.Recover(&drive.Volume(), nullptr, it->second,
                                                                kRecoverModeDeleted, target, nullptr, true));
        EXPECT_EQ(m.sha256, Sha256Hex(ReadBytes(target))) << m.path;
        ++recovered;
    }
    EXPECT_GT(recovered, 0);

    // Both builds scan the same image: each leaves the hash of its file in its build folder, and
    // compares with the other build's when that one scanned the same image.
    const std::string record = Sha256Hex(ReadBytes(image)) + " " + Sha256Hex(ReadBytes(request.m_Path));
    ASSERT_TRUE(
        WriteBytes(BuildPath("srf-ntfs-scan.sha256"), std::vector<uint8_t>(record.begin(), record.end())));
#ifdef _WIN32
    const std::string other = ReadRecord(BuildPath("../native/srf-ntfs-scan.sha256"));
#else
    const std::string other = ReadRecord(BuildPath("../win/srf-ntfs-scan.sha256"));
#endif
    if (other.size() == record.size() && other.compare(0, 64, record, 0, 64) == 0)
        EXPECT_EQ(other, record) << "the other build wrote another file for the same scan";
    else
        std::cout << "the other build has not scanned this image yet; its file is not compared\n";
}
