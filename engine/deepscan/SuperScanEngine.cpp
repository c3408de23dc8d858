// CSuperScanEngine: plug-in loading, the window walk, matching and the analysis of candidates.
#include "engine/deepscan/SuperScanEngine.h"

#include "app/AppGlobals.h"
#include "app/Trace.h"
#include "disk/DiskMappingPointer.h"
#include "engine/deepscan/CarveNames.h"
#include "engine/deepscan/ScanWorkers.h"
#include "engine/scan/ScanContext.h"
#include "engine/deepscan/TypePluginRegistry.h"
#include "platform/Errors.h"
#include "platform/FileOps.h"
#include "platform/Format.h"
#include "platform/OutputFile.h"
#include "platform/System.h"
#include "platform/Thread.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <thread>

const tagSignatureOffset g_SignatureOffsetTable[] = {
    {"iso", 3, true, 0x8000},
    {"", 0, false, 0},
};

namespace {

constexpr uint64_t kProgressEverySteps = 40;
/// Candidates a worker takes at a time, at least: views of the walked window make a candidate's
/// start cost nothing, so small runs keep the workers even.
constexpr size_t kAnalysisBatch = 1;
/// Runs each worker takes of a window's candidates, at least.
constexpr size_t kBatchesPerWorker = 8;
/// The window of each worker's reader: small, since a worker moving to its next run of candidates
/// re-reads it, yet with more than the plug-ins' largest read in its first half, so their reads
/// never straddle its end.
constexpr uint64_t kAnalysisWindow = (2u << 20) + (64u << 10);
constexpr unsigned kMaxAnalysisWorkers = 16;
/// The pieces in which the next window is read side by side.
constexpr uint64_t kReadPieceBytes = 4u << 20;
/// Steps one matching job takes at least (a 31 MiB window of 512-byte steps has 64,000).
constexpr uint64_t kMatchRangeSteps = 4096;

std::string FormatNameOf(const tagTypePlugin& plugin) {
    char name[kFormatNameBytes + 1] = {};
    if (plugin.m_GetSupportFormat)
        plugin.m_GetSupportFormat(name);
    name[kFormatNameBytes] = 0;
    return std::string(name, strnlen(name, kFormatNameBytes));
}

} // namespace

CSuperScanEngine::CSuperScanEngine(CScanContext* scan, const CTypePluginRegistry* registry)
    : m_ScanEngine(scan), m_Registry(registry) {}

CSuperScanEngine::~CSuperScanEngine() = default;

void CSuperScanEngine::SetAdvancedSettings(const tagAdvScanSettings& settings) {
    m_SizeFilter = settings.m_SizeFilter;
    m_MinSize = settings.m_MinSize;
    m_MaxSize = settings.m_MaxSize;
}

void CSuperScanEngine::SetStep(uint32_t step) {
    // A step of 0 would never move on.
    m_Step = step != 0 ? step : 512;
}

void CSuperScanEngine::SetReader(CDiskMappingPointer* reader) {
    if (reader)
        m_Reader = reader;
}

void CSuperScanEngine::AddPlugin(const tagTypePlugin& plugin, const tagFileSign* sign, PFN_FileMatcher matcher) {
    const int32_t index = m_PluginCount;
    if (plugin.m_Simple) {
        if (sign && sign->m_Length > 0 && sign->m_Length < 256)
            (void)m_Trie.Insert(sign->m_Pattern, static_cast<size_t>(sign->m_Length), index);
    } else if (matcher) {
        m_Matchers.emplace_back(index, matcher);
    }
    m_Plugins.push_back(plugin);
    ++m_PluginCount;
}

void CSuperScanEngine::LoadPlugins(const std::vector<CString>& names) {
    if (m_Registry == nullptr)
        return;
    for (const CString& name : names) {
        const CLibrary* module = m_Registry->FindModule(name);
        if (module == nullptr)
            continue;
        tagTypePlugin plugin{};
        plugin.m_RecordSize = sizeof(tagTypePlugin);
        plugin.m_Module = const_cast<CLibrary*>(module);
        plugin.m_GetSupportFormat = module->ResolveAs<PFN_GetSupportFormat>(kExportGetSupportFormat);
        const auto* simple = module->ResolveAs<const int*>(kExportIsFileSigSimple);
        const auto* lengthFlag = module->ResolveAs<const int*>(kExportCanGetFileLenImmediately);
        if (!plugin.m_GetSupportFormat || !simple || !lengthFlag)
            continue;
        plugin.m_Simple = *simple;
        plugin.m_LengthFlag = *lengthFlag;
        if (plugin.m_LengthFlag != 0) {
            plugin.m_GetFileSizeAtOnce = module->ResolveAs<PFN_GetFileSizeAtOnce>(kExportGetFileSizeAtOnce);
            if (!plugin.m_GetFileSizeAtOnce)
                continue;
        }
        const auto getFileSign = module->ResolveAs<PFN_GetFileSign>(kExportGetFileSign);
        plugin.m_GetRawFileInfo = module->ResolveAs<PFN_GetRawFileInfo>(kExportGetRawFileInfo);
        if (!getFileSign || !plugin.m_GetRawFileInfo)
            continue;
        if (plugin.m_Simple) {
            tagFileSign sign{};
            const bool ok = getFileSign(&sign) != 0;
            AddPlugin(plugin, ok ? &sign : nullptr, nullptr);
        } else {
            PFN_FileMatcher matcher = nullptr;
            const bool ok = getFileSign(&matcher) != 0;
            AddPlugin(plugin, nullptr, ok ? matcher : nullptr);
        }
    }
}

int32_t CSuperScanEngine::Match(const uint8_t* data, size_t available) const {
    const int32_t index = m_Trie.Lookup(data, available);
    if (index != -1)
        return index;
    // Matchers may read kPluginHeadBytes; where fewer are readable they are not asked.
    if (available < kPluginHeadBytes)
        return -1;
    for (const auto& [pluginIndex, matcher] : m_Matchers) {
        if (matcher(data) != 0)
            return pluginIndex;
    }
    return -1;
}

void CSuperScanEngine::WriteScanLog(const CString& formatName, uint64_t offset) {
    if (m_ScanLogPath.IsEmpty())
        return;
    // The latest entry replaces the file's content, so its first line always names the candidate
    // being analysed when the program ended.
    COutputFile log;
    if (log.Create(m_ScanLogPath) != 0)
        return;
    const std::string line = WideToAnsi(FormatText(u"%s : 0x%016I64X\r\n", formatName, offset));
    (void)log.Write(line.data(), static_cast<uint32_t>(line.size()));
    log.Close();
}

bool CSuperScanEngine::AnalyseCandidate(CDiskMappingPointer* reader, const tagTypePlugin& plugin, uint64_t start,
                                        int* answer, tagRawFileInfo* info) const {
    if (start >= reader->GetTotalSize() ||
        reader->SetPosSharing(start, m_WindowStart, m_WindowStartBase, m_WindowValid) == 0)
        return false;
    tagRawFileInfo report{};
    report.m_Tag = kRawFileInfoTag;
    *answer = plugin.m_GetRawFileInfo ? plugin.m_GetRawFileInfo(reader, &report) : 0;
    *info = report;
    return true;
}

bool CSuperScanEngine::AddHit(CDiskMappingPointer* reader, std::unique_ptr<tagDeepScanHit> candidate,
                              uint64_t* acceptedEnd) {
    if (!candidate || reader == nullptr)
        return false;
    const int32_t index = candidate->m_PluginIndex;
    if (index < 0 || index >= m_PluginCount || candidate->m_WindowBase < 0 || candidate->m_Offset < 0)
        return false;
    const tagTypePlugin& plugin = m_Plugins[static_cast<size_t>(index)];
    const uint64_t start = static_cast<uint64_t>(candidate->m_WindowBase) + static_cast<uint64_t>(candidate->m_Offset);
    const uint64_t total = reader->GetTotalSize();
    if (start >= total || reader->SetPosSharing(start, m_WindowStart, m_WindowStartBase, m_WindowValid) == 0)
        return false;

    tagRawFileInfo info{};
    info.m_Tag = kRawFileInfoTag;
    const CString formatName = AnsiToWide(FormatNameOf(plugin));
    if (g_DebugMode)
        TraceDebug(u"Deep Analysis FileFormat %s\n", formatName);
    WriteScanLog(formatName, reader->GetCurrentOffset());
    if (!plugin.m_GetRawFileInfo)
        return false;
    const int answer = plugin.m_GetRawFileInfo(reader, &info);
    return AcceptAnalysed(std::move(candidate), info, answer, start, total, acceptedEnd);
}

bool CSuperScanEngine::AcceptAnalysed(std::unique_ptr<tagDeepScanHit> candidate, const tagRawFileInfo& report,
                                      int answer, uint64_t start, uint64_t total, uint64_t* acceptedEnd) {
    if (answer == 0)
        return false;
    tagRawFileInfo info = report;
    if (info.m_Flags & kRawInfoSize)
        candidate->m_Size = info.m_Size;
    if (info.m_Flags & kRawInfoExtension) {
        info.m_Extension[kExtensionBytes - 1] = 0;
        std::memcpy(candidate->m_Extension, info.m_Extension, sizeof(candidate->m_Extension));
    }
    if (info.m_Flags & kRawInfoStatus)
        candidate->m_Status = info.m_Status;
    if (!(info.m_Flags & kRawInfoStatus) || candidate->m_Status == 0)
        return false;
    // A file that would run past the end of the source keeps only the bytes the source holds.
    if (candidate->m_Size > 0 && static_cast<uint64_t>(candidate->m_Size) > total - start) {
        candidate->m_Size = static_cast<int64_t>(total - start);
        candidate->m_Status = kRawStatusIncomplete;
    }
    if (m_SizeFilter != 0) {
        if (candidate->m_Size < 0 || static_cast<uint64_t>(candidate->m_Size) < m_MinSize ||
            static_cast<uint64_t>(candidate->m_Size) > m_MaxSize)
            return false;
    }

    for (const tagSignatureOffset* row = g_SignatureOffsetTable; row->m_Distance > 0; ++row) {
        if (strncmp(candidate->m_Extension, row->m_Text, static_cast<size_t>(row->m_CompareLength)) != 0)
            continue;
        const int64_t moved = static_cast<int64_t>(start) + (row->m_Negative ? -row->m_Distance : row->m_Distance);
        if (moved >= 0) {
            candidate->m_WindowBase = moved;
            candidate->m_Offset = 0;
        }
        break;
    }

    if (m_ScanEngine == nullptr || m_ScanEngine->IsStopped())
        return false;
    const std::string extension = SanitizeHitExtension(candidate->m_Extension);
    std::memset(candidate->m_Extension, 0, sizeof(candidate->m_Extension));
    std::memcpy(candidate->m_Extension, extension.data(), extension.size());
    const std::string name = FormatHitName(m_HitCount + 1, extension);
    std::memset(candidate->m_Name, 0, sizeof(candidate->m_Name));
    std::memcpy(candidate->m_Name, name.data(), name.size() < sizeof(candidate->m_Name) ? name.size() : sizeof(candidate->m_Name) - 1);
    // The walk skips over a whole file; an incomplete one has no end of its own to skip to, and
    // the next hit is what ends it.
    if (acceptedEnd)
        *acceptedEnd = static_cast<uint64_t>(candidate->m_WindowBase + candidate->m_Offset) +
                       static_cast<uint64_t>(candidate->m_Size > 0 && candidate->m_Status != kRawStatusIncomplete
                                                 ? candidate->m_Size
                                                 : 0);
    ++m_HitCount;
    DeliverHit(std::move(candidate));
    return true;
}

void CSuperScanEngine::DeliverHit(std::unique_ptr<tagDeepScanHit> hit) {
    // An incomplete hit says only that its file runs past the end of the source: a header whose
    // sizes are damaged says so of every byte after it. It is held until the next hit, where it
    // ends, so that the carved files of a source full of such headers add up to about the source
    // and not to its square.
    const uint64_t start = static_cast<uint64_t>(hit->m_WindowBase + hit->m_Offset);
    if (m_PendingHit) {
        const uint64_t pendingStart = static_cast<uint64_t>(m_PendingHit->m_WindowBase + m_PendingHit->m_Offset);
        if (start > pendingStart && start - pendingStart < static_cast<uint64_t>(m_PendingHit->m_Size))
            m_PendingHit->m_Size = static_cast<int64_t>(start - pendingStart);
        m_ScanEngine->AddDeepScanHit(std::move(m_PendingHit));
    }
    if (hit->m_Status == kRawStatusIncomplete && hit->m_Size > 0)
        m_PendingHit = std::move(hit);
    else
        m_ScanEngine->AddDeepScanHit(std::move(hit));
}

void CSuperScanEngine::FlushPendingHit() {
    if (!m_PendingHit)
        return;
    // No hit followed: the file ends at the end of the source, or at the largest size a hit may
    // have.
    if (m_MaxSize != 0 && static_cast<uint64_t>(m_PendingHit->m_Size) > m_MaxSize)
        m_PendingHit->m_Size = static_cast<int64_t>(m_MaxSize);
    if (m_ScanEngine)
        m_ScanEngine->AddDeepScanHit(std::move(m_PendingHit));
    m_PendingHit.reset();
}

void CSuperScanEngine::ReportProgress(uint64_t done, double total) {
    if (m_ScanEngine == nullptr)
        return;
    // An empty range has nothing to show; it must not divide by zero.
    const int32_t scaled = total > 0 ? static_cast<int32_t>(static_cast<double>(done) / total * kScanProgressScale) : 0;
    m_ScanEngine->PostProgress(scaled, kScanProgressScale, m_ScanEngine->FormatScanningText(static_cast<uint64_t>(m_HitCount)),
                               true, true);
}

void CSuperScanEngine::FindWindowCandidates(uint64_t windowSize, uint64_t end) {
    m_Analysed.clear();
    m_NextAnalysed = 0;
    // Every position the walk could reach: the same steps from the same start, without the skips
    // over accepted hits (the walk passes over what falls inside them). Each position is matched
    // here once; the walk takes its answers from the list.
    uint64_t stop = windowSize;
    if (m_WindowBase >= end)
        return;
    if (end - m_WindowBase < stop)
        stop = end - m_WindowBase;
    if (m_CarryOver >= stop)
        return;
    const uint64_t positions = (stop - m_CarryOver + m_Step - 1) / m_Step;
    const auto matchRange = [this](uint64_t first, uint64_t last, std::vector<tagAnalysedCandidate>* out) {
        for (uint64_t k = first; k < last && m_Running.load(); ++k) {
            const uint64_t pos = m_CarryOver + k * m_Step;
            const size_t available = pos < m_WindowReadable ? static_cast<size_t>(m_WindowReadable - pos) : 0;
            const int32_t index = Match(m_WindowData + pos, available);
            if (index != -1) {
                tagAnalysedCandidate candidate;
                candidate.m_Start = m_WindowBase + pos;
                candidate.m_PluginIndex = index;
                out->push_back(candidate);
            }
        }
    };
    // Matching is independent per position, so the window is cut into ranges matched side by side
    // and their candidates joined in order.
    const unsigned threads = m_Workers ? m_Workers->GetCount() : 1;
    const size_t ranges = std::min<uint64_t>(threads, std::max<uint64_t>(1, positions / kMatchRangeSteps));
    if (ranges <= 1) {
        matchRange(0, positions, &m_Analysed);
        return;
    }
    std::vector<std::vector<tagAnalysedCandidate>> found(ranges);
    const uint64_t share = (positions + ranges - 1) / ranges;
    m_Workers->ForEach(ranges, [&](unsigned, size_t i) {
        const uint64_t first = std::min<uint64_t>(positions, i * share);
        matchRange(first, std::min<uint64_t>(positions, first + share), &found[i]);
    });
    size_t total = 0;
    for (const auto& part : found)
        total += part.size();
    m_Analysed.reserve(total);
    for (const auto& part : found)
        m_Analysed.insert(m_Analysed.end(), part.begin(), part.end());
}

void CSuperScanEngine::AnalyseWindowAhead() {
    if (m_AnalysisReaders.empty() || m_Analysed.empty() || m_Workers == nullptr)
        return;
    // Workers take short runs of neighbouring candidates, so that a run of slow candidates
    // (compressed streams) does not hold up the window while the other workers wait.
    const size_t readers = m_AnalysisReaders.size();
    const size_t share = (m_Analysed.size() + readers - 1) / readers;
    const size_t batch = share / kBatchesPerWorker < kAnalysisBatch ? kAnalysisBatch : share / kBatchesPerWorker;
    const size_t batches = (m_Analysed.size() + batch - 1) / batch;
    m_Workers->ForEach(batches, [this, batch, readers](unsigned worker, size_t index) {
        if (!m_Running.load() || m_ScanEngine->IsStopped() || worker >= readers)
            return; // left to the walk, which analyses what no worker did
        CDiskMappingPointer* reader = m_AnalysisReaders[worker].get();
        const size_t first = index * batch;
        const size_t last = first + batch < m_Analysed.size() ? first + batch : m_Analysed.size();
        for (size_t i = first; i < last; ++i) {
            tagAnalysedCandidate& candidate = m_Analysed[i];
            candidate.m_Called = AnalyseCandidate(reader, m_Plugins[static_cast<size_t>(candidate.m_PluginIndex)],
                                                  candidate.m_Start, &candidate.m_Answer, &candidate.m_Info);
            candidate.m_Done = true;
        }
    });
}

void CSuperScanEngine::MatchWindow() {
    const uint64_t windowSize = m_Reader->GetWindowSize();
    const uint64_t totalSize = m_Reader->GetTotalSize();
    const uint64_t limit = m_Reader->GetLimit();
    const uint64_t end = limit != 0 && limit < totalSize ? limit : totalSize;
    FindWindowCandidates(windowSize, end);
    AnalyseWindowAhead();
    const double total = end > m_StartOffset ? static_cast<double>(end - m_StartOffset) : 0.0;
    const uint64_t progressEvery = kProgressEverySteps * m_Step;
    uint64_t pos = m_CarryOver;
    m_CarryOver = 0;
    uint64_t reported = ~uint64_t{0}; // the progress block last reported
    while (pos < windowSize && m_Running.load()) {
        uint64_t absolute = m_WindowBase + pos;
        if (absolute >= end)
            break;
        // The steps between candidates match nothing: go to the next candidate (or the window's
        // end), on the same grid of steps.
        while (m_NextAnalysed < m_Analysed.size() && m_Analysed[m_NextAnalysed].m_Start < absolute)
            ++m_NextAnalysed;
        const tagAnalysedCandidate* ahead =
            m_NextAnalysed < m_Analysed.size() ? &m_Analysed[m_NextAnalysed] : nullptr;
        if (ahead == nullptr || ahead->m_Start - m_WindowBase >= windowSize) {
            const uint64_t limitPos = std::min<uint64_t>(windowSize, end - m_WindowBase);
            if (pos / progressEvery != reported)
                ReportProgress(absolute - m_StartOffset, total);
            if (!m_ScanEngine->WaitToContinue()) {
                m_Running.store(0);
                break;
            }
            pos += (limitPos - pos + m_Step - 1) / m_Step * m_Step;
            if (limitPos < windowSize)
                break; // the end of the range lies in this window
            continue;
        }
        pos = ahead->m_Start - m_WindowBase;
        absolute = ahead->m_Start;
        if (pos / progressEvery != reported) {
            reported = pos / progressEvery;
            ReportProgress(absolute - m_StartOffset, total);
        }
        if (!m_ScanEngine->WaitToContinue()) {
            m_Running.store(0);
            break;
        }
        // The matchers saw the window and its margin, never the half the next read is filling.
        const size_t available = pos < m_WindowReadable ? static_cast<size_t>(m_WindowReadable - pos) : 0;
        const int32_t index = ahead->m_PluginIndex;
        uint64_t step = m_Step;
        const tagTypePlugin& plugin = m_Plugins[static_cast<size_t>(index)];
        auto candidate = std::make_unique<tagDeepScanHit>();
        candidate->m_PluginIndex = index;
        candidate->m_WindowBase = static_cast<int64_t>(m_WindowBase);
        candidate->m_Offset = static_cast<int64_t>(pos);
        if (plugin.m_LengthFlag && plugin.m_GetFileSizeAtOnce && available >= kPluginHeadBytes)
            candidate->m_Size = plugin.m_GetFileSizeAtOnce(m_WindowData + pos);
        const bool knownLength = plugin.m_LengthFlag != 0;
        uint64_t hitEnd = 0;
        bool accepted = false;
        if (ahead->m_Done) {
            if (ahead->m_Called)
                accepted = AcceptAnalysed(std::move(candidate), ahead->m_Info, ahead->m_Answer, absolute,
                                          m_HitReader->GetTotalSize(), &hitEnd);
        } else {
            accepted = AddHit(m_HitReader, std::move(candidate), &hitEnd);
        }
        ++m_CandidateCount;
        // Only an accepted file is skipped over: a false header must not hide what follows it.
        if (accepted && knownLength && hitEnd > absolute) {
            const uint64_t next = (hitEnd - absolute - 1) / m_Step * m_Step;
            if (next >= m_Step)
                step = next;
        }
        pos += step;
    }
    if (pos > windowSize)
        m_CarryOver = pos - windowSize;
    // The readers may look into this window's half, which the read after the next one refills.
    for (auto& reader : m_AnalysisReaders)
        reader->DetachView();
    if (m_HitReader)
        m_HitReader->DetachView();
}

int CSuperScanEngine::Run(int mode) {
    if (m_Reader == nullptr || m_ScanEngine == nullptr || m_Reader->GetTotalSize() == 0)
        return 0;
    // The scan log helps find a plug-in that crashes on a candidate; it is written only when the
    // user asked for "/debug", and to the data folder, never beside the program, whose volume may
    // be the one being scanned.
    m_ScanLogPath = g_DebugMode && !g_DataDir.IsEmpty() ? MakeDataPath(u"log.txt") : CString();
    if (mode == 0) {
        m_Running.store(1);
        m_StartOffset = m_Reader->GetCurrentOffset();
        m_CarryOver = 0;
        std::unique_ptr<CDiskMappingPointer> hitReader;
        if (m_Reader->GetSecondHandle())
            hitReader = std::make_unique<CDiskMappingPointer>(m_Reader->GetSecondHandle(), 0, m_SourceIsDisk,
                                                              kAnalysisWindow, 512, 0);
        m_HitReader = hitReader.get();
        m_AnalysisReaders.clear();
        const unsigned processors = std::thread::hardware_concurrency();
        // One set of threads for the whole run: they match and analyse each window and read the
        // next one meanwhile. With "/debug" each candidate is analysed by the walk itself, so the
        // scan log and the trace name the one being analysed when a plug-in fails.
        const bool ahead = processors > 1 && !g_DebugMode && m_ScanLogPath.IsEmpty();
        const unsigned threads = ahead ? std::min(processors, kMaxAnalysisWorkers) : 1;
        CScanWorkers workers(threads > 1 ? threads - 1 : (processors > 1 ? 1 : 0));
        m_Workers = &workers;
        if (hitReader && ahead) {
            for (unsigned i = 0; i < workers.GetCount(); ++i) {
                auto reader = std::make_unique<CDiskMappingPointer>(m_Reader->GetSecondHandle(), 0, m_SourceIsDisk,
                                                                    kAnalysisWindow, 512, 0);
                // A reader without memory would reject every candidate; the walk does without it.
                if (reader->GetCurrentPointer() == nullptr)
                    break;
                m_AnalysisReaders.push_back(std::move(reader));
            }
        }
        m_Reader->BeginWindowWalk();
        while (m_HitReader && !m_Reader->IsAtEnd()) {
            if (m_ScanEngine->IsStopped()) {
                m_Running.store(0);
                break;
            }
            if (m_Reader->GetLimit() != 0 && m_Reader->GetCurrentOffset() >= m_Reader->GetLimit())
                break;
            m_Reader->SetMark();
            m_WindowData = m_Reader->GetCurrentPointer();
            m_WindowBase = m_Reader->GetMarkOffset();
            if (m_WindowData == nullptr)
                break;
            const uint64_t used = m_Reader->GetPosInWindow();
            const uint64_t all = m_Reader->GetWindowSize() + m_Reader->GetMarginSize();
            m_WindowReadable = used < all ? all - used : 0;
            // What the analysis may take from this window instead of reading it again.
            m_WindowStart = m_WindowData - used;
            m_WindowStartBase = m_Reader->GetBase();
            m_WindowValid = m_Reader->GetReadError() == 0 ? m_Reader->GetValidBytes() : 0;
            // The next window is read into the other half while this one is matched, in pieces
            // read side by side: one thread copies from the page cache at a fraction of the
            // memory's speed, and the read is what the walk waits for.
            tagWindowRead next;
            const size_t pieces = m_Reader->BeginNextWindow(kReadPieceBytes, &next);
            workers.PostEach(pieces, [this, &next](unsigned, size_t index) { m_Reader->ReadWindowPiece(&next, index); });
            MatchWindow();
            workers.Wait();
            m_Reader->EndNextWindow(next);
            if (m_Reader->GetReadError() == kErrorFileInvalid)
                break;
        }
        m_Reader->EndWindowWalk();
        m_Running.store(0);
        FlushPendingHit();
        m_ScanEngine->PostProgress(m_HitCount, m_HitCount,
                                   m_ScanEngine->FormatScanningText(static_cast<uint64_t>(m_HitCount)), false, true);
        m_HitReader = nullptr;
        m_WindowStart = nullptr;
        m_WindowValid = 0;
        m_AnalysisReaders.clear();
        m_Analysed.clear();
        m_Workers = nullptr;
    }
    if (!m_ScanLogPath.IsEmpty())
        (void)DeleteFileAt(m_ScanLogPath);
    return mode == 0 ? 1 : 0;
}
