// CScanHandOver: hand-over lists of the scan owner.
#include "engine/scan/ScanHandOver.h"

#include <chrono>

// Workers append under one lock, and the draining side takes a whole list at a time, so the lock
// is held for a move and not while entries are handled. Draining leaves m_FileTotal alone, so
// WaitFoundFileTotal counts files handed over, not files still waiting.
void CScanHandOver::AddFoundFile(std::unique_ptr<CFileItem> item) {
    if (!item)
        return;
    {
        std::lock_guard<std::mutex> hold(m_Lock);
        m_Files.push_back(std::move(item));
        ++m_FileTotal;
    }
    m_Arrived.notify_all();
}

void CScanHandOver::AddDeepScanHit(std::unique_ptr<tagDeepScanHit> hit) {
    if (!hit)
        return;
    std::lock_guard<std::mutex> hold(m_Lock);
    m_Hits.push_back(std::move(hit));
}

void CScanHandOver::RequestMessageBox(const tagOwnerMessageBox& box) {
    std::lock_guard<std::mutex> hold(m_Lock);
    m_Boxes.push_back(box);
}

std::vector<std::unique_ptr<CFileItem>> CScanHandOver::TakeFoundFiles() {
    std::lock_guard<std::mutex> hold(m_Lock);
    // Move construction leaves m_Files empty, so the next call returns only what arrived later.
    return std::move(m_Files);
}

std::vector<std::unique_ptr<tagDeepScanHit>> CScanHandOver::TakeDeepScanHits() {
    std::lock_guard<std::mutex> hold(m_Lock);
    return std::move(m_Hits);
}

std::vector<tagOwnerMessageBox> CScanHandOver::TakeMessageBoxes() {
    std::lock_guard<std::mutex> hold(m_Lock);
    return std::move(m_Boxes);
}

size_t CScanHandOver::GetFoundFileTotal() const {
    std::lock_guard<std::mutex> hold(m_Lock);
    return m_FileTotal;
}

bool CScanHandOver::WaitFoundFileTotal(size_t count, int64_t timeoutMs) const {
    std::unique_lock<std::mutex> hold(m_Lock);
    // The predicate is tested before sleeping, so a total already reached returns true at once.
    return m_Arrived.wait_for(hold, std::chrono::milliseconds(timeoutMs),
                              [&] { return m_FileTotal >= count; });
}
