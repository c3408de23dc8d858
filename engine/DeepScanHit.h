// tagDeepScanHit: one file the deep scan found by its content, as the result views and the recovery use it.
#pragma once

#include <cstddef>
#include <cstdint>

/// One hit of the deep scan. The scan allocates it, the main window's hit list owns it. Its stored
/// form is 317 bytes (kDeepScanHitRecordSize); the deep scan and the scan-result file lay it out.
struct tagDeepScanHit {
    int32_t m_PluginIndex = 0; ///< position of the plug-in in the scan's plug-in list
    int64_t m_WindowBase = 0;  ///< absolute offset of the window in which the file was found
    int64_t m_Offset = 0;      ///< offset within that window; the file starts at base + offset
    int64_t m_Size = 0;
    char m_Name[260] = {};     ///< "File%.7d.%s", narrow, terminated
    int32_t m_Status = 0;      ///< non-zero for every hit that is kept
    int32_t m_Checked = 0;     ///< the result views' check mark
    char m_Extension[21] = {}; ///< narrow, terminated
};

constexpr size_t kDeepScanHitRecordSize = 317;
