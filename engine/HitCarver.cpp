// CHitCarver: chunked positional reads of a hit's bytes and the folders of a carve run.
#include "engine/HitCarver.h"

#include "app/AppGlobals.h"
#include "engine/CarveNames.h"
#include "platform/FileOps.h"
#include "platform/Format.h"
#include "platform/OutputFile.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr uint32_t kSector = 512;
constexpr uint32_t kFilesPerFolder = 2500;

bool IsSourceGone(uint32_t error) { return error == 1006 || error == 6 || error == 21; }

} // namespace

CHitCarver::CHitCarver(const CRawFile* source, const std::atomic<int>* stop) : m_Source(source), m_Stop(stop) {}

ECarveResult CHitCarver::Carve(const tagDeepScanHit& hit, const CString& path) {
    if (hit.m_Size <= 0 || hit.m_Status == 0 || hit.m_WindowBase < 0 || hit.m_Offset < 0 || m_Source == nullptr)
        return ECarveResult::kSkipped;
    const uint64_t start = static_cast<uint64_t>(hit.m_WindowBase) + static_cast<uint64_t>(hit.m_Offset);
    const uint64_t size = static_cast<uint64_t>(hit.m_Size);
    if (start < static_cast<uint64_t>(hit.m_WindowBase) || size > UINT64_MAX - start)
        return ECarveResult::kSkipped;
    COutputFile out;
    if (path.IsEmpty() || out.Create(path, COutputFile::Mode::kCreateNew) != 0)
        return ECarveResult::kSkipped;
    auto fail = [&](ECarveResult result) {
        out.Close();
        (void)DeleteFileAt(path);
        return result;
    };
    // Drives read whole sectors only: each read starts at a sector boundary and covers whole
    // sectors; only the hit's own bytes are written.
    // One buffer for the whole run, grown only as far as the largest chunk asked for so far.
    const uint64_t largest = std::min<uint64_t>(size, m_ChunkSize) + 2 * kSector;
    if (m_Buffer.size() < largest)
        m_Buffer.resize(static_cast<size_t>(largest));
    std::vector<uint8_t>& buffer = m_Buffer;
    uint64_t done = 0;
    while (done < size) {
        if (m_Stop && m_Stop->load() == 1)
            return fail(ECarveResult::kStopped);
        const uint64_t at = start + done;
        const uint64_t aligned = at / kSector * kSector;
        const uint32_t skip = static_cast<uint32_t>(at - aligned);
        const uint64_t want = std::min<uint64_t>(size - done, m_ChunkSize);
        const uint32_t length = static_cast<uint32_t>((skip + want + kSector - 1) / kSector * kSector);
        uint32_t got = 0;
        const uint32_t error = m_Source->ReadAt(aligned, buffer.data(), length, &got);
        if (error != 0 && IsSourceGone(error))
            return fail(ECarveResult::kSourceGone);
        if (error != 0 || got < skip || got - skip < want)
            return fail(ECarveResult::kReadFailed);
        if (out.Write(buffer.data() + skip, static_cast<uint32_t>(want)) != 0)
            return fail(ECarveResult::kReadFailed);
        done += want;
    }
    if (out.Close() != 0) {
        (void)DeleteFileAt(path);
        return ECarveResult::kReadFailed;
    }
    return ECarveResult::kWritten;
}

tagCarveStats CHitCarver::CarveAll(const std::vector<const tagDeepScanHit*>& hits, const CString& destination) {
    tagCarveStats stats;
    CString folder = JoinPath(destination, u"Quelvar");
    bool folderMade = false;
    uint32_t inFolder = 0;
    uint32_t series = 0;
    for (const tagDeepScanHit* hit : hits) {
        if (m_Stop && m_Stop->load() == 1)
            break;
        if (hit == nullptr)
            continue;
        uint64_t freeBytes = 0;
        if (GetFreeDiskBytes(destination, &freeBytes) == 0 && hit->m_Size > 0 &&
            static_cast<uint64_t>(hit->m_Size) > freeBytes) {
            stats.m_NoSpace = true;
            break;
        }
        if (!folderMade) {
            (void)CreateFolders(folder);
            folderMade = true;
        }
        if (++inFolder > kFilesPerFolder) {
            ++series;
            inFolder = 0;
            folder = FormatText(u"%s.%d", folder, static_cast<int>(series));
            (void)CreateFolders(folder);
        }
        const CString name = SanitizeHitFileName(std::string_view(hit->m_Name, strnlen(hit->m_Name, sizeof(hit->m_Name))),
                                                 std::string_view(hit->m_Extension, strnlen(hit->m_Extension, sizeof(hit->m_Extension))));
        const ECarveResult result = Carve(*hit, MakeFreeFileName(folder, name));
        if (result == ECarveResult::kWritten)
            ++stats.m_Written;
        else if (result == ECarveResult::kReadFailed)
            ++stats.m_Failed;
        else if (result == ECarveResult::kSkipped)
            ++stats.m_Skipped;
        else if (result == ECarveResult::kSourceGone) {
            stats.m_SourceGone = true;
            break;
        } else {
            break;
        }
    }
    return stats;
}
