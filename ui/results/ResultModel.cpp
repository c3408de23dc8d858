// CResultModel: the fill of the result list and its check counts.
#include "ui/results/ResultModel.h"

#include "ui/results/ResultSort.h"

// Passes found items through two stages: from the hand-over into the model's own list, then a
// slice per tick into the rows and the filter trees. The processed position separates the stages,
// as items before it have been moved and the rest wait. Visibility and check mark come from the
// key lists as they stand when an item is moved, and the checked count and byte sum grow along
// with it. The sink receives references to records the model owns, so rows that keep them must be
// gone before Clear frees the items.
void CResultModel::TakeHandedOver(CScanHandOver& handOver) {
    auto files = handOver.TakeFoundFiles();
    auto hits = handOver.TakeDeepScanHits();
    // Only the current mode's list is kept; anything else a producer hands over has no place.
    if (!m_DeepScan) {
        // Growth moves only the owning pointers; the records keep their addresses, so rows already
        // made stay valid.
        m_Files.reserve(m_Files.size() + files.size());
        for (auto& item : files)
            m_Files.push_back(std::move(item));
    } else {
        m_Hits.reserve(m_Hits.size() + hits.size());
        for (auto& hit : hits)
            m_Hits.push_back(std::move(hit));
    }
}

tagFillTick CResultModel::FillResultListTick(CScanHandOver* handOver, IResultListSink& sink) {
    tagFillTick tick;
    const bool ended = m_ProducerEnded; // read before the drain: see the class comment
    const size_t before = GetSize();
    if (handOver)
        TakeHandedOver(*handOver);
    const size_t size = GetSize();
    tick.m_BecameNonEmpty = before == 0 && size != 0;
    if (ended && m_Processed == size) {
        tick.m_Finished = true;
        return tick;
    }
    if (size == 0 || m_Processed >= size)
        return tick;
    const size_t end = std::min<size_t>(size, static_cast<size_t>(m_Processed) + kFillSlice);
    for (size_t i = static_cast<size_t>(m_Processed); i < end; ++i) {
        if (m_DeepScan)
            MoveHit(m_Hits[i].get(), sink);
        else
            MoveFile(m_Files[i].get(), sink);
        ++m_Processed;
        ++tick.m_Moved;
    }
    sink.EndOfSlice();
    for (CCheckTreeModel* tree : {static_cast<CCheckTreeModel*>(m_Trees.m_Type),
                                  static_cast<CCheckTreeModel*>(m_Trees.m_Path),
                                  static_cast<CCheckTreeModel*>(m_Trees.m_Time)})
        if (tree)
            tree->FlushLabels();
    return tick;
}

// The two key lists are tested separately, so an item can be hidden and still checked; it then
// counts in the totals and gets its tree nodes.
void CResultModel::MoveFile(CFileItem* item, IResultListSink& sink) {
    if (!item)
        return;
    const CString rootDir = CPathTreeModel::RootDirText();
    const CString ext = GetFileExtension(item->GetName());
    const bool visible = FilePassesKeys(m_VisibleKeys, item, ext, rootDir);
    const bool checked = FilePassesKeys(m_CheckedKeys, item, ext, rootDir);
    if (m_Trees.m_Type)
        m_Trees.m_Type->AddExtension(ext, checked);
    if (m_Trees.m_Path)
        m_Trees.m_Path->AddPath(item->GetFolder(), checked);
    if (m_Trees.m_Time)
        m_Trees.m_Time->AddTime(item->GetTimeText(), checked);
    // Set before the row is made, so the sink gets a record that already carries its mark.
    item->m_Checked = checked ? 1 : 0;
    sink.AddFileRow(*item, GetMediaKind(ext) != kMediaNone, visible);
    if (checked) {
        ++m_CheckedCount;
        m_CheckedBytes += item->GetSize();
    }
}

// Hits feed the type tree only; the path and time trees get nothing from them.
void CResultModel::MoveHit(tagDeepScanHit* hit, IResultListSink& sink) {
    if (!hit)
        return;
    const bool checked = HitPassesKeys(m_CheckedKeys, hit);
    const bool visible = HitPassesKeys(m_VisibleKeys, hit);
    const CString ext = GetHitExtension(*hit);
    if (m_Trees.m_Type)
        m_Trees.m_Type->AddExtension(ext, checked);
    hit->m_Checked = checked ? 1 : 0;
    sink.AddHitRow(*hit, GetMediaKind(ext) != kMediaNone, visible);
    if (checked) {
        ++m_CheckedCount;
        // A negative size adds 0; cast directly, -1 would become the largest 64-bit value and ruin
        // the sum.
        m_CheckedBytes += hit->m_Size > 0 ? static_cast<uint64_t>(hit->m_Size) : 0;
    }
}

// Works from the records' marks alone, so it also puts the totals right after marks were changed
// without OnRowCheck.
void CResultModel::RecountChecked() {
    m_CheckedCount = 0;
    m_CheckedBytes = 0;
    if (m_DeepScan) {
        for (const auto& hit : m_Hits)
            if (hit && hit->m_Checked) {
                ++m_CheckedCount;
                m_CheckedBytes += hit->m_Size > 0 ? static_cast<uint64_t>(hit->m_Size) : 0;
            }
    } else {
        for (const auto& item : m_Files)
            if (item && item->m_Checked) {
                ++m_CheckedCount;
                m_CheckedBytes += item->GetSize();
            }
    }
}

// The old mark is not compared, so each call must stand for a real change: two calls with true
// would add the item twice.
void CResultModel::OnRowCheck(CFileItem* file, tagDeepScanHit* hit, bool checked) {
    uint64_t size = 0;
    if (file) {
        file->m_Checked = checked ? 1 : 0;
        size = file->GetSize();
    } else if (hit) {
        hit->m_Checked = checked ? 1 : 0;
        size = hit->m_Size > 0 ? static_cast<uint64_t>(hit->m_Size) : 0;
    } else {
        return;
    }
    if (checked) {
        ++m_CheckedCount;
        m_CheckedBytes += size;
    } else {
        // Both totals are unsigned and stop at zero instead of wrapping: taking 150 from 100 bytes
        // leaves 0.
        m_CheckedCount -= m_CheckedCount ? 1 : 0;
        m_CheckedBytes -= std::min(m_CheckedBytes, size);
    }
}

void CResultModel::Clear() {
    m_Files.clear();
    m_Hits.clear();
    m_Processed = 0;
    m_CheckedCount = 0;
    m_CheckedBytes = 0;
    m_VisibleKeys.m_Keys.clear();
    m_CheckedKeys.m_Keys.clear();
    // Back to the initial state, in which a tick finishes at once; a new producer needs this set
    // to false first.
    m_ProducerEnded = true;
}
