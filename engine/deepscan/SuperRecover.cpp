// SuperRecover: choosing the source, the range and the step of a deep scan, and running it.
#include "engine/deepscan/SuperRecover.h"

#include "app/EngineTexts.h"
#include "disk/DiskMappingPointer.h"
#include "engine/scan/ScanContext.h"
#include "engine/deepscan/SuperScanEngine.h"
#include "platform/Format.h"
#include "platform/RawFile.h"

namespace {

/// The device or image path of the scan's source; empty when there is none.
CString SourcePath(const CScanContext& scan) {
    switch (scan.GetSourceKind()) {
    case 0:
        return scan.GetImagePath();
    case 1: {
        const tagScanVolume* volume = scan.GetVolume();
        if (volume == nullptr || volume->m_RootPath.IsEmpty())
            return CString();
        return FormatText(u"\\\\.\\%c:", volume->m_RootPath.GetAt(0));
    }
    default:
        return FormatText(u"\\\\.\\PhysicalDrive%d", scan.GetDiskNumber());
    }
}

} // namespace

void SuperRecover(CScanContext& scan) {
    if (scan.GetSourceKind() == 1 && scan.GetVolume() == nullptr)
        return;
    const CString path = SourcePath(scan);
    {
        // The source must open before anything is shown; the reader opens its own handles.
        CRawFile probe;
        const uint32_t error = path.IsEmpty() ? 2u : probe.Open(path);
        if (error != 0) {
            scan.RequestErrorBox(CString(), error);
            return;
        }
    }
    if (scan.GetSelectedFormats().empty())
        return;
    CSuperScanEngine engine(&scan, scan.GetTypePlugins());
    scan.PostProgress(0, 0, GetEngineLangText(u"InInitSuperRecover"), true, true);
    engine.LoadPlugins(scan.GetSelectedFormats());
    uint32_t sector = 512;
    uint64_t start = 0;
    uint64_t end = 0;
    const tagAdvScanSettings& adv = scan.GetAdvSettings();
    if (adv.m_Enabled == 1) {
        engine.SetAdvancedSettings(adv);
        start = adv.m_ScanStart;
        end = adv.m_ScanLength != 0 && adv.m_ScanLength <= UINT64_MAX - start ? start + adv.m_ScanLength : 0;
        // A step the settings never offer (a record filled by hand) keeps the default: the reader's
        // window is sized by it.
        if (IsAllowedScanStep(adv.m_ClusterSize))
            sector = adv.m_ClusterSize;
    }
    engine.SetStep(sector);
    engine.SetSourceIsDisk(scan.GetSourceKind() != 0);
    CDiskMappingPointer reader(path, start, scan.GetSourceKind() != 0, 0, sector, end);
    engine.SetReader(&reader);
    (void)engine.Run(0);
}
