// Helpers of the engine tests on real images.
#include "EngineImageSupport.h"

#include "app/EngineTexts.h"
#include "app/LangTextCache.h"
#include "app/WindowMessages.h"
#include "engine/RecoverMode.h"
#include "engine/ScanOwnerQueue.h"
#include "engine/scan/ScanDiskDlg.h"
#include "platform/RawFile.h"

// Puts a disk image in the place of drive E:, runs a deleted-file scan on it to its end and hands
// the test what the owner queue collected. The device mapping, the language texts and the recover
// mode are process-wide, so a CMappedDrive has to exist before RunDeletedScan and stay alive while
// files are recovered from its volume. One drive at a time fits this scheme, since the destructor
// clears the mappings and texts.
CMappedDrive::CMappedDrive(const CString& image, const CString& fileSystem) {
    SetDeviceMapping(u"\\\\.\\E:", image);
    g_LangTextCache.LostDir = u"LostDir";
    SetEngineLangTextSource([](const CString& key) {
        return key == u"ScanningFile" ? CString(u"Found %d files") : CString();
    });
    m_Volume.m_RootPath = u"E:\\";
    m_Volume.m_FileSystemName = fileSystem;
}

CMappedDrive::~CMappedDrive() {
    ClearDeviceMappings();
    SetEngineLangTextSource({});
    g_LangTextCache.LostDir = CString();
}

tagScanOutcome RunDeletedScan(const tagScanVolume& volume, const CString& startFolder, bool subfolders) {
    tagScanOutcome out;
    g_RecoverMode.store(kRecoverModeDeleted);
    auto owner = std::make_shared<CScanOwnerQueue>();
    {
        CScanDiskDlg engine(owner);
        engine.SetVolume(&volume);
        out.started = engine.StartScan(startFolder, subfolders);
        if (out.started) {
            tagOwnerMessage message;
            // A false return from WaitMessage also ends the loop, and finished then stays false;
            // messages other than WM_SCAN_FINISHED are read and dropped.
            while (owner->WaitMessage(&message, 30000)) {
                if (message.m_Message == WM_SCAN_FINISHED) {
                    out.finished = true;
                    break;
                }
            }
        }
        (void)engine.WaitThreadEnd();
    }
    // Taken after WaitThreadEnd and the engine's destruction, when the scan can add nothing more
    // to the queue.
    out.files = owner->TakeFoundFiles();
    out.boxes = owner->TakeMessageBoxes();
    g_RecoverMode.store(kRecoverModeNone);
    return out;
}

std::string ManifestPathOf(const CFileItem& item) {
    CString path = item.GetPath() + item.GetName();
    if (path.StartsWith(u"E:\\"))
        path = path.Mid(3);
    path.Replace(u'\\', u'/');
    return path.ToUtf8();
}
