// RunDeepScanOnImage: the deep scan of an image file on the calling thread, for the headless driver and tests.
#pragma once

#include "engine/deepscan/AdvScanSettings.h"
#include "engine/ScanOwner.h"
#include "platform/String.h"

#include <memory>
#include <vector>

class CTypePluginRegistry;

/// Runs the deep-scan body over the image as the scan engine's worker does (source kind 0), with
/// the given formats (empty: every format the registry serves) and settings; the hits go to owner.
/// False when the body did not run (no owner or no plug-in registry).
[[nodiscard]] bool RunDeepScanOnImage(const CString& imagePath, const CTypePluginRegistry& registry,
                                      const std::vector<CString>& formats, const tagAdvScanSettings& settings,
                                      std::shared_ptr<IScanOwner> owner);
