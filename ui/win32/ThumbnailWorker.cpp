// CThumbnailWorker: the plug-ins' thumbnails of found files and hits, else the shell's icon.
#include "ui/win32/ThumbnailWorker.h"

#include "app/AppGlobals.h"
#include "app/TextUtils.h"
#include "app/Trace.h"
#include "app/WindowMessages.h"
#include "disk/DiskMappingPointer.h"
#include "engine/deepscan/TypePluginAbi.h"
#include "platform/System.h"
#include "ui/DibMath.h"

#include <objbase.h>
#include <shellapi.h>

#include <cstring>

namespace {

constexpr int kThumbTextBytes = 302;
constexpr uint32_t kHitSectorBytes = 512;

// The export is an int variable, not a function, so the resolved address is read through. A module
// without the export counts as having the flag off.
bool ExportedFlag(const CLibrary* module, const char* name) {
    const auto* flag = module->ResolveAs<const int*>(name);
    return flag && *flag != 0;
}

/// The text buffer on entry: the name, cut to fit; the plug-in gets one byte less than the buffer so
/// that the last byte always stays a terminator.
void PrepareText(char (&buffer)[kThumbTextBytes], const std::string& name) {
    std::memset(buffer, 0, sizeof buffer);
    std::memcpy(buffer, name.data(), std::min(name.size(), sizeof buffer - 1));
}

/// 1 a thumbnail was made, 0 none from the plug-in.
int FileThumbnail(const CTypePluginRegistry* registry, const tagThumbSources& sources, const CFileItem& file,
                  HBITMAP* bitmap, CString* text) {
    CString lower = file.GetName();
    lower.MakeLower();
    CString ext = PathExtension(lower);
    ext = ext.IsEmpty() ? CString(u"unknow") : CString(ext.Str().substr(1));
    const CLibrary* module = registry ? registry->GetModuleForExtension(ext) : nullptr;
    if (!module)
        return 0;
    PFN_GetPreviewText getText = nullptr;
    PFN_GetPreviewBitmap getBitmap = nullptr;
    if (ExportedFlag(module, kExportHasThumbnail))
        getText = module->ResolveAs<PFN_GetPreviewText>(kExportGetPreviewText);
    if (ExportedFlag(module, kExportHasThumbnailBitmap))
        getBitmap = module->ResolveAs<PFN_GetPreviewBitmap>(kExportGetPreviewBitmap);
    if (!getText && !getBitmap)
        return 0;
    CPreviewDataSource source;
    source.SetSource(sources.m_HasVolume ? &sources.m_Volume : nullptr,
                     sources.m_HasPartition ? &sources.m_Partition : nullptr, &file, sources.m_Mode);
    std::vector<uint8_t> data;
    if (!source.OpenStream(0, kThumbnailReadCap, &data) || data.empty())
        return 0;
    if (getBitmap) {
        int width = 0, height = 0;
        if (getBitmap(data.data(), data.size(), bitmap, &width, &height) && *bitmap)
            return 1;
        *bitmap = nullptr;
    }
    if (getText) {
        char buffer[kThumbTextBytes];
        PrepareText(buffer, lower.ToUtf8());
        if (getText(data.data(), data.size(), buffer, kThumbTextBytes - 1)) {
            buffer[kThumbTextBytes - 1] = 0;
            if (buffer[0]) {
                *text = Utf8ToCString(buffer);
                return 1;
            }
        }
    }
    return 0;
}

int HitThumbnail(const CTypePluginRegistry* registry, const tagThumbSources& sources,
                 const tagDeepScanHit& hit, HBITMAP* bitmap, CString* text) {
    const CString ext = AnsiToWide(std::string(GetHitText(hit.m_Extension, sizeof hit.m_Extension)));
    const CLibrary* module = registry ? registry->GetModuleForExtension(ext) : nullptr;
    if (!module || sources.m_HitSourcePath.IsEmpty())
        return 0;
    PFN_GetThumbnailText getText = nullptr;
    PFN_GetThumbnailBitmap getBitmap = nullptr;
    if (ExportedFlag(module, kExportHasThumbnail) &&
        !(getText = module->ResolveAs<PFN_GetThumbnailText>(kExportGetThumbnailText)))
        return 0;
    if (ExportedFlag(module, kExportHasThumbnailBitmap) &&
        !(getBitmap = module->ResolveAs<PFN_GetThumbnailBitmap>(kExportGetThumbnailBitmap)))
        return 0;
    if (!getText && !getBitmap)
        return 0;
    if (hit.m_WindowBase < 0 || hit.m_Offset < 0 || hit.m_Offset > INT64_MAX - hit.m_WindowBase ||
        hit.m_Size <= 0)
        return 0;
    // A hit is capped as files are: a 32-bit process does not read gigabytes for a tile.
    const uint64_t size = std::min<uint64_t>(static_cast<uint64_t>(hit.m_Size), kThumbnailReadCap);
    // The worker's own read-only handle: its reads never share a file position with the preview's.
    CDiskMappingPointer reader(sources.m_HitSourcePath,
                               static_cast<uint64_t>(hit.m_WindowBase + hit.m_Offset),
                               sources.m_HitSourceIsDisk, size, kHitSectorBytes, 0);
    if (g_DebugMode)
        TraceDebug(u"offset is %I64x, size is %I64d\n", static_cast<uint64_t>(hit.m_WindowBase + hit.m_Offset),
                   static_cast<int64_t>(size));
    if (getBitmap && static_cast<uint64_t>(hit.m_Size) <= kThumbnailReadCap) {
        int width = 0, height = 0;
        if (getBitmap(&reader, size, bitmap, &width, &height) && *bitmap)
            return 1;
        *bitmap = nullptr;
    }
    if (getText) {
        char buffer[kThumbTextBytes];
        PrepareText(buffer, std::string(GetHitText(hit.m_Name, sizeof hit.m_Name)));
        if (getText(&reader, size, buffer, kThumbTextBytes - 2)) {
            buffer[kThumbTextBytes - 1] = 0;
            if (buffer[0]) {
                *text = Utf8ToCString(buffer);
                return 1;
            }
        }
    }
    return 0;
}

/// A 150 x 110 white picture with the icon at (47, 27) in 55 x 55; the icon is destroyed.
HBITMAP MakeIconThumbnail(HICON icon) {
    HDC screen = ::GetDC(nullptr);
    HDC dc = ::CreateCompatibleDC(screen);
    // Made compatible with the screen, not with the memory DC, whose initial bitmap is monochrome
    // and would give a monochrome result.
    HBITMAP bitmap = ::CreateCompatibleBitmap(screen, kIconThumbWidth, kIconThumbHeight);
    if (dc && bitmap) {
        // The old bitmap is selected back before returning, because a bitmap can be selected into
        // only one DC at a time and PackBitmap selects this one into its own. The caller owns the
        // returned handle.
        HGDIOBJ old = ::SelectObject(dc, bitmap);
        RECT all{0, 0, kIconThumbWidth, kIconThumbHeight};
        ::FillRect(dc, &all, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
        ::DrawIconEx(dc, 47, 27, icon, 55, 55, 0, nullptr, DI_NORMAL);
        ::SelectObject(dc, old);
    }
    if (dc)
        ::DeleteDC(dc);
    ::ReleaseDC(nullptr, screen);
    ::DestroyIcon(icon);
    return bitmap;
}

// Accepts the extension with or without its dot. Returns null when the shell has no icon to give.
HBITMAP ShellIconThumbnail(CString ext) {
    if (ext.IsEmpty() || ext.GetAt(0) != u'.')
        ext = CString(u".") + ext;
    SHFILEINFOW info = {};
    // With SHGFI_USEFILEATTRIBUTES the shell goes by the extension alone, so no such file has to
    // exist. The icon it returns belongs to the caller; MakeIconThumbnail destroys it.
    if (!::SHGetFileInfoW(reinterpret_cast<const wchar_t*>(ext.GetString()), FILE_ATTRIBUTE_NORMAL, &info,
                          sizeof info, SHGFI_ICON | SHGFI_USEFILEATTRIBUTES) ||
        !info.hIcon)
        return nullptr;
    return MakeIconThumbnail(info.hIcon);
}

} // namespace

// Scales the picture into a 24-bit DIB section, copies header and pixels into one block and
// compresses that. The size fields and m_IsBitmap are set only on success.
bool CThumbnailWorker::PackBitmap(HBITMAP bitmap, tagThumbResult* out) {
    BITMAP facts = {};
    if (!bitmap || !::GetObjectW(bitmap, sizeof facts, &facts) || facts.bmWidth <= 0 || facts.bmHeight <= 0)
        return false;
    const int sourceHeight = facts.bmHeight < 0 ? -facts.bmHeight : facts.bmHeight;
    const DuiLib::tagUISize fit = FitThumbnail(facts.bmWidth, sourceHeight, kThumbBoxWidth, kThumbBoxHeight);
    if (fit.cx <= 0 || fit.cy <= 0)
        return false;
    // The picture is kept at the size it is drawn: a 4000 x 3000 photo becomes 133 x 100.
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = fit.cx;
    // A positive height makes the rows bottom-up, and the packed copy keeps that order.
    info.bmiHeader.biHeight = fit.cy;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HDC screen = ::GetDC(nullptr);
    HBITMAP section = ::CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HDC from = ::CreateCompatibleDC(screen);
    HDC to = ::CreateCompatibleDC(screen);
    bool drawn = false;
    if (section && bits && from && to) {
        HGDIOBJ oldFrom = ::SelectObject(from, bitmap);
        HGDIOBJ oldTo = ::SelectObject(to, section);
        ::SetStretchBltMode(to, HALFTONE);
        ::SetBrushOrgEx(to, 0, 0, nullptr);
        // Drawing may be batched by GDI; the GdiFlush that follows completes it before the pixels
        // are read directly through bits.
        drawn =
            ::StretchBlt(to, 0, 0, fit.cx, fit.cy, from, 0, 0, facts.bmWidth, sourceHeight, SRCCOPY) != FALSE;
        ::GdiFlush();
        ::SelectObject(to, oldTo);
        ::SelectObject(from, oldFrom);
    }
    std::vector<uint8_t> dib;
    if (drawn) {
        // DIB rows are padded to four bytes: 133 pixels take 399 bytes, stored as 400. With 100
        // rows that is 40000 bytes of pixels, and 40040 with the 40-byte header.
        const uint32_t rowBytes = DibRowBytes(24, fit.cx);
        const size_t pixels = static_cast<size_t>(rowBytes) * static_cast<size_t>(fit.cy);
        info.bmiHeader.biSizeImage = static_cast<DWORD>(pixels);
        dib.resize(sizeof(BITMAPINFOHEADER) + pixels);
        std::memcpy(dib.data(), &info.bmiHeader, sizeof(BITMAPINFOHEADER));
        std::memcpy(dib.data() + sizeof(BITMAPINFOHEADER), bits, pixels);
    }
    if (to)
        ::DeleteDC(to);
    if (from)
        ::DeleteDC(from);
    if (section)
        ::DeleteObject(section);
    ::ReleaseDC(nullptr, screen);
    // The block is still empty if any GDI step above failed, so this one test covers them all,
    // after the handles have been released.
    if (dib.empty() || !CompressPicture(CByteSpan(dib.data(), dib.size()), &out->m_Packed))
        return false;
    out->m_IsBitmap = true;
    out->m_DibSize = static_cast<uint32_t>(dib.size());
    out->m_Width = fit.cx;
    out->m_Height = fit.cy;
    return true;
}

CThumbnailWorker::CThumbnailWorker(HWND window, const CTypePluginRegistry* registry)
    : m_Window(window), m_Registry(registry) {}

// Does not block: a thread in the middle of a row runs on until its next look at the stop flag.
CThumbnailWorker::~CThumbnailWorker() {
    RequestStop();
    // The thread keeps what it uses (the shared object, its copies) alive by itself.
    (void)m_Thread.Wait(0);
}

bool CThumbnailWorker::Start(tagThumbSources sources, std::vector<tagThumbJob> jobs) {
    // Joins an earlier run without a time limit and does not ask it to stop, so a caller that
    // wants a quick restart calls RequestStop first.
    if (m_Thread.IsStarted() && !m_Thread.Wait(-1))
        return false;
    // Each run gets a new shared object, so an old stop request cannot end the new run, and
    // results not yet taken from the old one are dropped.
    m_Shared = std::make_shared<tagShared>();
    m_Shared->m_Window = m_Window;
    // The lambda captures no this pointer, which lets the thread outlive the worker object. It is
    // mutable so that the captured sources and jobs can be moved out.
    return m_Thread.Start(
        [shared = m_Shared, registry = m_Registry, sources = std::move(sources),
         jobs = std::move(jobs)]() mutable { Run(shared, registry, std::move(sources), std::move(jobs)); });
}

// The flag is read between steps, so a plug-in call in progress is not interrupted. Before the
// first Start there is nothing to flag.
void CThumbnailWorker::RequestStop() {
    if (m_Shared)
        m_Shared->m_Stop = true;
}

bool CThumbnailWorker::Wait(int64_t timeoutMs) {
    return !m_Thread.IsStarted() || m_Thread.Wait(timeoutMs);
}

bool CThumbnailWorker::IsRunning() const {
    return m_Thread.IsRunning();
}

// Takes the whole queue in one swap, so the lock is held briefly. One call may collect several
// rows, and the messages posted for the others then find an empty list.
std::vector<tagThumbResult> CThumbnailWorker::TakeResults() {
    std::vector<tagThumbResult> results;
    if (m_Shared) {
        std::lock_guard<std::mutex> lock(m_Shared->m_Lock);
        results.swap(m_Shared->m_Results);
    }
    return results;
}

void CThumbnailWorker::Run(std::shared_ptr<tagShared> shared, const CTypePluginRegistry* registry,
                           tagThumbSources sources, std::vector<tagThumbJob> jobs) {
    // The shell's icons come through COM on this thread.
    const HRESULT com = ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    RunJobs(*shared, registry, sources, jobs);
    // Only a successful initialisation is balanced, and that includes S_FALSE, returned when COM
    // was already initialised on this thread.
    if (SUCCEEDED(com))
        ::CoUninitialize();
}

// Handles the rows in order: plug-in first, then the shell's icon, then packing. A row that yields
// nothing is skipped without a result or a message.
void CThumbnailWorker::RunJobs(tagShared& shared, const CTypePluginRegistry* registry,
                               const tagThumbSources& sources, const std::vector<tagThumbJob>& jobs) {
    for (const tagThumbJob& job : jobs) {
        if (shared.m_Stop)
            return;
        HBITMAP bitmap = nullptr;
        CString text;
        CString ext;
        int made = 0;
        if (job.m_File) {
            made = FileThumbnail(registry, sources, *job.m_File, &bitmap, &text);
            ext = PathExtension(job.m_File->GetName());
        } else {
            made = HitThumbnail(registry, sources, job.m_Hit, &bitmap, &text);
            ext = AnsiToWide(std::string(GetHitText(job.m_Hit.m_Extension, sizeof job.m_Hit.m_Extension)));
        }
        // Runs only when the plug-in made nothing; a text thumbnail returns 1 with a null bitmap
        // and must not be replaced by an icon.
        if (made == 0)
            bitmap = ShellIconThumbnail(ext);
        tagThumbResult result;
        result.m_Key = job.m_Key;
        bool ready = false;
        if (bitmap) {
            // PackBitmap leaves the handle with its caller, so it is deleted here whether or not
            // packing worked.
            ready = PackBitmap(bitmap, &result);
            ::DeleteObject(bitmap);
        } else if (made == 1 && !text.IsEmpty()) {
            result.m_Text = text;
            ready = true;
        }
        // Checked again because making the thumbnail can take long; a row finished after a stop
        // request is not delivered.
        if (!ready || shared.m_Stop)
            continue;
        {
            // The result is queued before the message is posted, so the window finds it when the
            // message arrives. The lock's scope ends before the post.
            std::lock_guard<std::mutex> lock(shared.m_Lock);
            shared.m_Results.push_back(std::move(result));
        }
        ::PostMessageW(shared.m_Window, WM_THUMB_READY, 0, 0);
    }
}
