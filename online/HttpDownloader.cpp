// The downloader: status 200 and a declared length or nothing, a bounded body within one deadline, a
// move at the end.
#include "online/HttpDownloader.h"

#include "platform/FileOps.h"
#include "platform/OutputFile.h"

#include <vector>

namespace {

/// Bytes read per step, as each progress report counts them.
constexpr size_t kChunkBytes = 8192;

} // namespace

// Checks the address before anything is opened, lets Request fill a temporary file, and moves that
// file over target as the last step. Until then an existing target stays as it was, so a broken
// transfer cannot damage it.
int32_t CHttpDownloader::Download(const CString& url, const CString& target, uint64_t maxBytes) {
    tagHttpUrl parts;
    if (target.IsEmpty() || !SplitHttpUrl(url, &parts) || !IsPermittedAddress(parts)) {
        if (m_CallBack)
            m_CallBack->OnStatus(500);
        return kDownloadFailed;
    }
    const CString temporary = target + u".upd";
    if (Request(parts, temporary, maxBytes) != 0) {
        (void)DeleteFileAt(temporary);
        return kDownloadFailed;
    }
    if (RenameReplacing(temporary, target) != 0) {
        (void)DeleteFileAt(temporary);
        return kDownloadFailed;
    }
    return 0;
}

int CHttpDownloader::Request(const tagHttpUrl& url, const CString& filePath, uint64_t maxBytes) {
    int result = 1;
    const tagHttpLimits limits = tagHttpLimits::FromNow(m_WaitMs, m_DeadlineMs);
    std::unique_ptr<IHttpStream> stream = m_Transport->Open(url, limits);
    if (stream) {
        if (m_CallBack)
            m_CallBack->OnStatus(stream->Status());
        uint64_t length = 0;
        // An empty body is never a file to put in place: a reply of length 0 counts as a failure.
        if (stream->Status() == 200 && stream->ContentLength(&length) && length > 0 && length <= maxBytes) {
            if (m_CallBack)
                m_CallBack->OnStart(url.path, length);
            // The body may take the time its length needs on a slow line, and no longer.
            stream->SetDeadline(limits.deadlineMs + length * 1000 / kMinDownloadBytesPerSecond);
            result = ReceiveToFile(*stream, filePath, length) ? 0 : 1;
        }
    }
    if (result != 0 && m_CallBack)
        m_CallBack->OnStatus(500);
    return result;
}

bool CHttpDownloader::ReceiveToFile(IHttpStream& stream, const CString& filePath, uint64_t expected) {
    COutputFile file;
    if (file.Create(filePath, COutputFile::Mode::kCreateAlways) != 0)
        return false;
    std::vector<uint8_t> buffer(kChunkBytes);
    uint64_t written = 0;
    bool ok = true;
    // An expected length of 0 skips the loop and succeeds with an empty file.
    while (ok && written < expected) {
        size_t want = kChunkBytes;
        // Keeps written from passing expected: for 10000 bytes, after a full first step of 8192
        // the next asks for 1808.
        if (expected - written < want)
            want = static_cast<size_t>(expected - written);
        size_t got = 0;
        ok = stream.Read(buffer.data(), want, &got);
        if (ok && got == 0)
            break; // the server closed early
        if (ok)
            ok = file.Write(buffer.data(), static_cast<uint32_t>(got)) == 0;
        if (ok)
            written += got;
        if (m_CallBack && m_CallBack->OnProgress(ok ? 0 : 1, 0, written, expected) == 1)
            break;
    }
    if (file.Close() != 0)
        return false;
    // A failed step, an early close or a cancel with bytes outstanding all leave the loop short,
    // and this count turns each into a failure.
    if (written != expected)
        return false;
    if (m_CallBack)
        m_CallBack->OnFinish();
    return true;
}
