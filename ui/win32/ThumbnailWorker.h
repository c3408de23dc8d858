// CThumbnailWorker: makes the thumbnails of one run of result rows on its own thread, from copies.
#pragma once

#include "engine/deepscan/DeepScanHit.h"
#include "engine/FileItem.h"
#include "engine/scan/ScanContext.h"
#include "engine/deepscan/TypePluginRegistry.h"
#include "platform/Thread.h"
#include "preview/PreviewDataSource.h"
#include "ui/results/ThumbLayout.h"

#include <windows.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

/// One row of a run, copied on the user-interface thread: the worker never touches an element or a
/// record of the window, so the list may be emptied or re-sorted while it reads.
struct tagThumbJob {
    tagThumbJobKey m_Key;
    std::optional<CFileItem> m_File; ///< modes 1 to 5
    tagDeepScanHit m_Hit;            ///< mode 6 (when m_File is empty)
};

/// What the rows of a run are read from, copied.
struct tagThumbSources {
    int m_Mode = 0;
    bool m_HasVolume = false;
    tagScanVolume m_Volume;
    bool m_HasPartition = false;
    tagPreviewPartition m_Partition;
    /// Mode 6: the source the deep scan read, opened by the worker itself (read-only, positional).
    CString m_HitSourcePath;
    bool m_HitSourceIsDisk = false;
};

/// One thumbnail made: a picture (a packed 24-bit DIB at most the tile's box, compressed) or a text.
struct tagThumbResult {
    tagThumbJobKey m_Key;
    bool m_IsBitmap = false;
    CString m_Text;
    std::vector<uint8_t> m_Packed;
    uint32_t m_DibSize = 0;
    int m_Width = 0;
    int m_Height = 0;
};

/// The worker of one run. Results queue up in a shared object and the window is nudged with a posted
/// WM_THUMB_READY; the window takes them on its own thread and drops those of a retired run. The
/// registry must outlive the thread (the window keeps it while a worker may run).
class CThumbnailWorker {
public:
    // Called on the user-interface thread.
    CThumbnailWorker(HWND window, const CTypePluginRegistry* registry);
    ~CThumbnailWorker();
    [[nodiscard]] bool Start(tagThumbSources sources, std::vector<tagThumbJob> jobs);
    /// Asks the running worker to stop before its next row and its next delivery.
    void RequestStop();
    /// Waits up to timeoutMs (negative: without limit); true when no worker runs.
    bool Wait(int64_t timeoutMs);
    bool IsRunning() const;
    std::vector<tagThumbResult> TakeResults();

    /// The thumbnail of a picture handle: scaled to fit the tile's box, as a compressed packed DIB.
    /// The handle stays the caller's. False when the bitmap cannot be read.
    static bool PackBitmap(HBITMAP bitmap, tagThumbResult* out);

private:
    struct tagShared {
        std::atomic<bool> m_Stop{false};
        std::mutex m_Lock;
        std::vector<tagThumbResult> m_Results;
        HWND m_Window = nullptr;
    };
    static void Run(std::shared_ptr<tagShared> shared, const CTypePluginRegistry* registry,
                    tagThumbSources sources, std::vector<tagThumbJob> jobs);
    static void RunJobs(tagShared& shared, const CTypePluginRegistry* registry,
                        const tagThumbSources& sources, const std::vector<tagThumbJob>& jobs);

    HWND m_Window;
    const CTypePluginRegistry* m_Registry;
    std::shared_ptr<tagShared> m_Shared;
    CThread m_Thread;
};
