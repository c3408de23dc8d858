// CResultModel: the found items of the results page, the fill that moves them into the list and the
// trees a slice per tick, and the filter and check state around them.
#pragma once

#include "engine/scan/ScanHandOver.h"
#include "ui/results/ApplyKeys.h"
#include "ui/results/PathTreeModel.h"
#include "ui/results/ResultRows.h"
#include "ui/results/TimeTreeModel.h"
#include "ui/results/TypeTreeModel.h"

#include <cstdint>
#include <memory>
#include <vector>

/// The three filter trees the fill feeds (any may be null).
struct tagResultTrees {
    CTypeTreeModel* m_Type = nullptr;
    CPathTreeModel* m_Path = nullptr;
    CTimeTreeModel* m_Time = nullptr;
};

/// What one tick did.
struct tagFillTick {
    size_t m_Moved = 0;          ///< items moved into the list and the trees
    bool m_Finished = false;     ///< the producer has ended and every item is in: stop the timer
    bool m_BecameNonEmpty = false; ///< the list had no item before this tick and has some now
};

/// The lists of found files and hits, owned by the user-interface thread. Workers hand their items
/// to the scan owner's hand-over lists (CScanHandOver, safe from any thread); each tick takes what
/// arrived and moves at most kFillSlice items, strictly in order and each once, into the result list
/// and the trees. Only the current mode's list is filled (hits in mode 6, files otherwise).
///
/// The fill ends when the producer has ended and every item is in. "Ended" is a flag the owner sets
/// after it has joined the worker (or at once for a loaded result), never the engine's stop flag:
/// the user's stop sets that flag while the worker may still be appending its last items. The flag
/// is read before the hand-over is drained, so a tick that sees it also takes the worker's last items.
class CResultModel {
public:
    /// Items moved per tick at most.
    static constexpr size_t kFillSlice = 1002;

    explicit CResultModel(tagResultTrees trees = {}) : m_Trees(trees) {}

    // Set-up and state, user-interface thread.
    void SetTrees(tagResultTrees trees) { m_Trees = trees; }
    /// Mode 6 lists hits, the others files.
    void SetDeepScan(bool deep) { m_DeepScan = deep; }
    bool IsDeepScan() const { return m_DeepScan; }
    /// The producer (scan worker or loader) has ended and handed over everything; false at a start.
    void SetProducerEnded(bool ended) { m_ProducerEnded = ended; }
    bool IsProducerEnded() const { return m_ProducerEnded; }

    /// One tick of the fill: takes what the hand-over holds (null: nothing to take) and moves the
    /// next slice into the sink and the trees.
    tagFillTick FillResultListTick(CScanHandOver* handOver, IResultListSink& sink);
    /// Takes what the hand-over holds without moving anything into the list.
    void TakeHandedOver(CScanHandOver& handOver);
    /// Appends an item directly (tests, the bench).
    void AppendFile(std::unique_ptr<CFileItem> item) { m_Files.push_back(std::move(item)); }
    void AppendHit(std::unique_ptr<tagDeepScanHit> hit) { m_Hits.push_back(std::move(hit)); }

    /// Items in the current mode's list, moved or not.
    size_t GetSize() const { return m_DeepScan ? m_Hits.size() : m_Files.size(); }
    bool HasResults() const { return GetSize() != 0; }
    uint64_t GetProcessedCount() const { return m_Processed; }
    uint64_t GetCheckedCount() const { return m_CheckedCount; }
    uint64_t GetCheckedBytes() const { return m_CheckedBytes; }
    const std::vector<std::unique_ptr<CFileItem>>& GetFiles() const { return m_Files; }
    const std::vector<std::unique_ptr<tagDeepScanHit>>& GetHits() const { return m_Hits; }

    // Filtering and checking.
    tagFilterKeys& VisibleKeys() { return m_VisibleKeys; }
    tagFilterKeys& CheckedKeys() { return m_CheckedKeys; }
    /// Counts the checked items of the current list and sums their sizes.
    void RecountChecked();
    /// One row's box was toggled by the user: its record takes the state and the counts follow.
    void OnRowCheck(CFileItem* file, tagDeepScanHit* hit, bool checked);

    /// Frees every item, empties both lists and both key lists and zeroes the counts and the
    /// position. The producer must have stopped.
    void Clear();

private:
    void MoveFile(CFileItem* item, IResultListSink& sink);
    void MoveHit(tagDeepScanHit* hit, IResultListSink& sink);

    tagResultTrees m_Trees;
    bool m_DeepScan = false;
    bool m_ProducerEnded = true;
    std::vector<std::unique_ptr<CFileItem>> m_Files;
    std::vector<std::unique_ptr<tagDeepScanHit>> m_Hits;
    uint64_t m_Processed = 0; ///< items of the current list moved so far; the next one is at this index
    uint64_t m_CheckedCount = 0;
    uint64_t m_CheckedBytes = 0;
    tagFilterKeys m_VisibleKeys{EKeyRole::kVisibility, EFilterKind::kType, {}};
    tagFilterKeys m_CheckedKeys{EKeyRole::kCheckMarks, EFilterKind::kType, {}};
};
