// Carving the phone databases through the deep scan's hit carver.
#include "phone/PhoneCarving.h"

#include "engine/deepscan/HitCarver.h"
#include "platform/Format.h"
#include "platform/System.h"

std::vector<CString> CarvePhoneDatabases(const CRawFile& source, const std::vector<const tagDeepScanHit*>& hits,
                                         const CString& folder, const std::atomic<int>* stop,
                                         const std::function<void(int32_t hits, int32_t counter)>& progress) {
    std::vector<CString> written;
    CHitCarver carver(&source, stop);
    int32_t counter = 0;
    for (const tagDeepScanHit* hit : hits) {
        if (stop && stop->load())
            break;
        if (!hit || hit->m_Size <= 0 || hit->m_Status == 0)
            break;
        const CString path = folder + PathSeparator() + FormatText(u"RecvFile%.3d.db", counter);
        ++counter;
        // The file of an earlier run of this carving (one cancelled half-way) is replaced.
        const ECarveResult result = carver.Carve(*hit, path, true);
        if (result == ECarveResult::kWritten)
            written.push_back(path);
        if (progress)
            progress(static_cast<int32_t>(hits.size()), counter);
        if (result == ECarveResult::kStopped || result == ECarveResult::kSourceGone)
            break;
    }
    return written;
}
