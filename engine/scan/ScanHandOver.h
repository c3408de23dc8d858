// CScanHandOver: the lists through which found files, hits and message-box requests leave the workers.
#pragma once

#include "engine/ScanOwner.h"

#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <vector>

/// The part of an owner that collects what workers hand over: found files, deep-scan hits and
/// message-box requests, in arrival order, under one lock. The user-interface thread (or a test)
/// drains them; what is never drained is freed with the owner.
class CScanHandOver : public IScanOwner {
public:
    // Called on the workers.
    void AddFoundFile(std::unique_ptr<CFileItem> item) override;
    void AddDeepScanHit(std::unique_ptr<tagDeepScanHit> hit) override;
    void RequestMessageBox(const tagOwnerMessageBox& box) override;

    // Called on the user-interface thread.
    /// Takes every found file handed over since the last call.
    std::vector<std::unique_ptr<CFileItem>> TakeFoundFiles();
    /// Takes every hit handed over since the last call.
    std::vector<std::unique_ptr<tagDeepScanHit>> TakeDeepScanHits();
    /// Takes every message-box request made since the last call.
    std::vector<tagOwnerMessageBox> TakeMessageBoxes();
    /// Found files handed over in all, drained or not.
    size_t GetFoundFileTotal() const;
    /// Waits up to timeoutMs until at least count found files were handed over in all.
    bool WaitFoundFileTotal(size_t count, int64_t timeoutMs) const;

private:
    mutable std::mutex m_Lock;
    mutable std::condition_variable m_Arrived;
    std::vector<std::unique_ptr<CFileItem>> m_Files;
    std::vector<std::unique_ptr<tagDeepScanHit>> m_Hits;
    std::vector<tagOwnerMessageBox> m_Boxes;
    size_t m_FileTotal = 0;
};
