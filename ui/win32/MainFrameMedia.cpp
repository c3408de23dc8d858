// CMainFrame: the preview command's way to the media player for audio and video files.
#include "ui/win32/MainFrame.h"

#include "app/TextUtils.h"
#include "app/WindowMessages.h"
#include "app/win32/DialogConventions.h"
#include "engine/RecoverMode.h"
#include "platform/Format.h"
#include "platform/System.h"
#include "preview/PreviewDataSource.h"
#include "preview/win32/MediaPlayerWnd.h"
#include "ui/MainPages.h"

#include <cstring>
#include <memory>

namespace {

/// WS_POPUP | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX.
constexpr DWORD kMediaWindowStyle = 0x96CC0000;
constexpr DWORD kMediaWindowExStyle = WS_EX_WINDOWEDGE;

// The extension a media kind is looked up by: the hit's own, or the file name's, in lower case.
CString MediaExtensionOf(const CFileItem* file, const tagDeepScanHit* hit, int mode) {
    CString extension;
    if (mode == kRecoverModeDeepScan && hit) {
        extension = AnsiToWide(std::string(hit->m_Extension, strnlen(hit->m_Extension, sizeof hit->m_Extension)));
    } else if (file) {
        extension = PathExtension(file->GetName());
        if (!extension.IsEmpty())
            extension = CString(extension.Str().substr(1));
    }
    extension.MakeLower();
    return extension;
}

} // namespace

const VolumeInfo* CMainFrame::VolumeOfFile(const CFileItem& file) const {
    const VolumeInfo* info = m_Sources->CurrentVolume();
    if (!info && file.GetDriveLetter())
        info = m_Sources->Volumes().FindVolumeByLetter(file.GetDriveLetter());
    return info;
}

tagPreviewPartition CMainFrame::ListedPreviewPartition() const {
    tagPreviewPartition partition;
    if (const PartitionEntry* p = m_LostPage->ListedPartition()) {
        partition.m_Volume.m_Drive = p->m_DiskNumber;
        partition.m_Volume.m_StartOffset = p->VolumeByteOffset().value_or(0);
        partition.m_Kind = GetFileSystemCode();
    }
    return partition;
}

bool CMainFrame::PlayMediaItem(const CFileItem* file, const tagDeepScanHit* hit, int mode) {
    const CString extension = MediaExtensionOf(file, hit, mode);
    const int kind = extension.IsEmpty() ? 2 : GetMediaKind(extension);
    if (kind != 0 && kind != 1)
        return false;
    auto window = std::make_unique<CMediaPlayerWnd>();
    tagScanVolume volume;
    tagPreviewPartition partition;
    if (mode == kRecoverModeDeepScan && hit) {
        OpenPreviewSource();
        window->SetHitSource(m_PreviewSource.get(), hit, mode, kind, extension, m_ScanEngine->GetSourceKind() != 0);
    } else if (file) {
        const VolumeInfo* info = VolumeOfFile(*file);
        if (info) {
            volume.m_RootPath = info->m_Root;
            volume.m_FileSystemName = info->m_FileSystem;
        }
        if (mode == kRecoverModeLostPartition)
            partition = ListedPreviewPartition();
        window->SetFileSource(file, info ? &volume : nullptr, mode, kind, extension,
                              mode == kRecoverModeLostPartition ? &partition : nullptr);
    }
    window->Create(m_hWnd, u"", kMediaWindowStyle, kMediaWindowExStyle);
    window->ShowModal();
    const bool reopen = window->DecoderInstalled() == 1;
    window.reset();
    m_PreviewSource.reset();
    // With the decoder in place the same row plays again, in a new window.
    if (reopen)
        PostMessageW(WM_PREVIEW_CURRENT, 0, 0);
    return true;
}
