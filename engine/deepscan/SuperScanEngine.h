// CSuperScanEngine: the deep scan, which finds files by their content window by window.
#pragma once

#include "engine/deepscan/AdvScanSettings.h"
#include "engine/deepscan/ByteTrie.h"
#include "engine/deepscan/DeepScanHit.h"
#include "engine/deepscan/TypePluginAbi.h"
#include "platform/String.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

class CDiskMappingPointer;
class CScanContext;
class CScanWorkers;
class CTypePluginRegistry;

/// One row of the signature offset table: a hit whose extension begins with m_Text (compared over
/// m_CompareLength bytes) starts m_Distance bytes before (m_Negative) or after where it was found.
struct tagSignatureOffset {
    const char* m_Text;
    int32_t m_CompareLength;
    bool m_Negative;
    int64_t m_Distance; ///< the table ends at a row whose distance is not positive
};

/// The table: an ISO image is recognised by its volume descriptor, 32 KiB after its first byte.
extern const tagSignatureOffset g_SignatureOffsetTable[];

/// Walks the source reader window by window. At every step the trie of the simple plug-ins'
/// signatures and then the other plug-ins' matchers are asked whether a format starts there; the
/// owning plug-in then analyses the candidate through a second reader, and an accepted candidate
/// becomes a hit handed to the owner. The next window is read while the current one is matched.
///
/// Analysing candidates is most of the work, and a plug-in's answer depends only on the source's
/// bytes, so before the walk of a window worker threads analyse every candidate of it ahead, each
/// through a reader of its own that looks into the walked window; the walk then takes those
/// answers in order and keeps its own rules (which candidates it reaches, what it skips), so the
/// hits are the ones a single thread finds. The threads are started once per run.
class CSuperScanEngine {
public:
    /// Default step and size filter; scan (borrowed) gives the pause event, the stop flag, the
    /// progress reports and the owner. Without it Run does nothing.
    CSuperScanEngine(CScanContext* scan, const CTypePluginRegistry* registry);
    ~CSuperScanEngine();
    CSuperScanEngine(const CSuperScanEngine&) = delete;
    CSuperScanEngine& operator=(const CSuperScanEngine&) = delete;

    /// Loads the plug-ins of the chosen format names, in order; a name the registry does not serve,
    /// or a library without one of the exports, is skipped.
    void LoadPlugins(const std::vector<CString>& names);
    /// Adds a plug-in from its record and, for a simple one, its signature or, otherwise, its matcher
    /// (the loaders and the tests).
    void AddPlugin(const tagTypePlugin& plugin, const tagFileSign* sign, PFN_FileMatcher matcher);
    /// The size filter of the advanced settings.
    void SetAdvancedSettings(const tagAdvScanSettings& settings);
    void SetStep(uint32_t step);
    /// The source reader (borrowed); a null reader is ignored.
    void SetReader(CDiskMappingPointer* reader);
    /// Whether the source is a drive or volume (the hit reader opens it as such).
    void SetSourceIsDisk(bool isDisk) { m_SourceIsDisk = isDisk; }

    /// Runs the scan; mode 0 is the direct run (the only one). 1 after a completed run, 0 when there
    /// is no reader, the source is empty or there is no scan.
    int Run(int mode);
    /// Analyses one candidate through reader; true when it became a hit and went to the owner.
    /// acceptedEnd (optional) receives the absolute offset just past the hit.
    bool AddHit(CDiskMappingPointer* reader, std::unique_ptr<tagDeepScanHit> candidate,
                uint64_t* acceptedEnd = nullptr);
    /// The plug-in that claims the bytes at data (available readable bytes), or -1.
    int32_t Match(const uint8_t* data, size_t available) const;

    int32_t GetPluginCount() const { return m_PluginCount; }
    const std::vector<tagTypePlugin>& GetPlugins() const { return m_Plugins; }
    int32_t GetCandidateCount() const { return m_CandidateCount; }
    int32_t GetHitCount() const { return m_HitCount; }
    uint32_t GetStep() const { return m_Step; }

private:
    /// A candidate analysed ahead of the walk: where it starts, its plug-in, and the plug-in's answer.
    struct tagAnalysedCandidate {
        uint64_t m_Start = 0;
        int32_t m_PluginIndex = -1;
        bool m_Done = false;   ///< a worker analysed it (else the walk analyses it itself)
        bool m_Called = false; ///< the plug-in was asked (the reader could move to its start)
        int m_Answer = 0;
        tagRawFileInfo m_Info{};
    };

    /// Asks the plug-in about the candidate at start through reader: false when the reader cannot
    /// move there, else true with the plug-in's answer and report.
    bool AnalyseCandidate(CDiskMappingPointer* reader, const tagTypePlugin& plugin, uint64_t start,
                          int* answer, tagRawFileInfo* info) const;
    /// Turns an analysed candidate into a hit handed to the owner, or drops it.
    bool AcceptAnalysed(std::unique_ptr<tagDeepScanHit> candidate, const tagRawFileInfo& info, int answer,
                        uint64_t start, uint64_t total, uint64_t* acceptedEnd);
    /// Matches every step of the window once, in ranges side by side; the candidates go to m_Analysed.
    void FindWindowCandidates(uint64_t windowSize, uint64_t end);
    /// Has the workers analyse the window's candidates.
    void AnalyseWindowAhead();
    void MatchWindow();
    /// Hands a hit to the owner; an incomplete one waits for the next hit, which ends it.
    void DeliverHit(std::unique_ptr<tagDeepScanHit> hit);
    /// Hands over the incomplete hit no other followed, cut at the largest size a hit may have.
    void FlushPendingHit();
    void ReportProgress(uint64_t done, double total);
    void WriteScanLog(const CString& formatName, uint64_t offset);

    CDiskMappingPointer* m_Reader = nullptr;
    CDiskMappingPointer* m_HitReader = nullptr;
    CScanContext* m_ScanEngine = nullptr;
    const CTypePluginRegistry* m_Registry = nullptr;
    std::vector<tagTypePlugin> m_Plugins;
    int32_t m_CandidateCount = 0;
    int32_t m_HitCount = 0;
    uint64_t m_WindowBase = 0;
    uint64_t m_StartOffset = 0;
    const uint8_t* m_WindowData = nullptr;
    uint64_t m_WindowReadable = 0; ///< bytes readable at m_WindowData: the window and its margin
    const uint8_t* m_WindowStart = nullptr; ///< the walked window's first byte, at m_WindowStartBase
    uint64_t m_WindowStartBase = 0;
    uint64_t m_WindowValid = 0; ///< bytes of it (margin included) that came from the source
    uint64_t m_CarryOver = 0;      ///< how far into the next window a skip over a hit reaches
    int32_t m_SizeFilter = 1;
    uint32_t m_Step = 512;
    uint64_t m_MaxSize = 0x280000000ull;
    uint64_t m_MinSize = 512;
    std::atomic<uint8_t> m_Running{0};
    int32_t m_PluginCount = 0;
    bool m_SourceIsDisk = false;
    CByteTrie m_Trie;
    std::vector<std::pair<int32_t, PFN_FileMatcher>> m_Matchers;
    std::unique_ptr<tagDeepScanHit> m_PendingHit; ///< the last hit, incomplete, until the next one ends it
    CString m_ScanLogPath; ///< empty unless "/debug" asked for the scan log
    /// One reader per analysis worker (small windows over the second handle); none when the
    /// machine has a single processor or the scan log must name each candidate as it is analysed.
    std::vector<std::unique_ptr<CDiskMappingPointer>> m_AnalysisReaders;
    std::vector<tagAnalysedCandidate> m_Analysed; ///< the current window's candidates, in order
    size_t m_NextAnalysed = 0;                    ///< the first one the walk has not passed yet
    CScanWorkers* m_Workers = nullptr;            ///< the run's threads, while it runs
};
