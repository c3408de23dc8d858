// RunDeepScanOnImage: a scan context for an image and the deep-scan body run in place.
#include "engine/deepscan/DeepScanImage.h"

#include "engine/RecoverMode.h"
#include "engine/scan/ScanBodyTable.h"
#include "engine/scan/ScanContext.h"
#include "engine/deepscan/TypePluginRegistry.h"

// Builds scan settings for the image, installs the scan bodies in a local context and runs the
// deep-scan body there. An empty format list is replaced by the registry's names. The owner is
// checked first because it is then moved into the context, while the registry is passed by
// pointer.
bool RunDeepScanOnImage(const CString& imagePath, const CTypePluginRegistry& registry,
                        const std::vector<CString>& formats, const tagAdvScanSettings& settings,
                        std::shared_ptr<IScanOwner> owner) {
    if (!owner)
        return false;
    tagScanSettings scan;
    scan.m_RecoverMode = kRecoverModeDeepScan;
    scan.m_SourceKind = 0;
    scan.m_ImagePath = imagePath;
    scan.m_SelectedFormats = formats.empty() ? registry.GetNames() : formats;
    scan.m_TypePlugins = &registry;
    scan.m_AdvSettings = settings;
    CScanBodyTable bodies;
    InstallScanBodies(&bodies);
    CScanContext context(std::move(owner), std::move(scan), std::move(bodies), nullptr);
    return context.RunBody(EScanBody::kDeepScan, CString());
}
