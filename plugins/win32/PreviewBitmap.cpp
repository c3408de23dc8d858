// GDI+ decoding of the picture plug-ins' previews and thumbnails.
#include "plugins/win32/PreviewBitmap.h"

#include "plugins/MemorySource.h"

#include <objidl.h>
#include <shlwapi.h>
// GDI+'s headers use min and max, which the build's NOMINMAX leaves undefined.
#include <algorithm>
namespace Gdiplus {
using std::max;
using std::min;
} // namespace Gdiplus
#include <gdiplus.h>

#include <cstring>
#include <memory>

namespace {

/// A picture is drawn at most this many pixels wide or high, whatever its header claims, so that a
/// natural-size preview stays within a 32-bit process's memory.
constexpr int kMaxSide = 8192;

bool g_GdiplusStarted = false;

BOOL CALLBACK StartGdiplusOnce(PINIT_ONCE, PVOID, PVOID*) {
    Gdiplus::GdiplusStartupInput input;
    ULONG_PTR token = 0;
    g_GdiplusStarted = Gdiplus::GdiplusStartup(&token, &input, nullptr) == Gdiplus::Ok;
    return TRUE;
}

/// GDI+ is started once, on first use, and stays up while the library is loaded: it must not be
/// started or shut down while the loader lock is held, as it would be in DllMain.
bool StartGdiplus() {
    static INIT_ONCE once = INIT_ONCE_STATIC_INIT;
    ::InitOnceExecuteOnce(&once, StartGdiplusOnce, nullptr, nullptr);
    return g_GdiplusStarted;
}

struct CStreamRelease {
    void operator()(IStream* s) const { s->Release(); }
};

/// The size the picture is drawn at: fitted into the box, in proportion, never enlarged.
void FitInto(int naturalWidth, int naturalHeight, int boxWidth, int boxHeight, int* width, int* height) {
    if (boxWidth <= 0 || boxHeight <= 0) {
        boxWidth = kMaxSide;
        boxHeight = kMaxSide;
    }
    double scale = 1.0;
    if (naturalWidth > boxWidth || naturalHeight > boxHeight)
        scale = std::min(static_cast<double>(boxWidth) / naturalWidth, static_cast<double>(boxHeight) / naturalHeight);
    *width = std::max(1, static_cast<int>(naturalWidth * scale + 0.5));
    *height = std::max(1, static_cast<int>(naturalHeight * scale + 0.5));
}

} // namespace

bool HasPreviewBitmap(const tagFormatPlugin& format) {
    static const char* const kPictures[] = {"jpg", "png", "gif", "bmp", "icon"};
    for (const char* name : kPictures)
        if (format.m_Library && std::strcmp(format.m_Library, name) == 0)
            return true;
    return false;
}

bool MakePreviewBitmap(const tagFormatPlugin& format, CByteSpan bytes, HBITMAP* bitmap, int* width, int* height) {
    if (!bitmap || !width || !height || !HasPreviewBitmap(format) || bytes.Empty() ||
        bytes.Size() > kPreviewBitmapMaxBytes)
        return false;
    // The format's own walk first: a picture cut short or with a broken structure is not handed to
    // the decoder, which would show a half-grey picture or fail deep inside.
    CMemorySource source(bytes);
    tagCarveResult result;
    if (!AnalyseCandidate(format, source, &result) || result.m_Incomplete)
        return false;
    if (!StartGdiplus())
        return false;
    std::unique_ptr<IStream, CStreamRelease> stream(
        ::SHCreateMemStream(bytes.Data(), static_cast<UINT>(bytes.Size())));
    if (!stream)
        return false;
    std::unique_ptr<Gdiplus::Bitmap> picture(Gdiplus::Bitmap::FromStream(stream.get()));
    if (!picture || picture->GetLastStatus() != Gdiplus::Ok)
        return false;
    const int naturalWidth = static_cast<int>(picture->GetWidth());
    const int naturalHeight = static_cast<int>(picture->GetHeight());
    if (naturalWidth <= 0 || naturalHeight <= 0)
        return false;
    int w = 0, h = 0;
    FitInto(naturalWidth, naturalHeight, *width, *height, &w, &h);
    Gdiplus::Bitmap scaled(w, h, PixelFormat24bppRGB);
    if (scaled.GetLastStatus() != Gdiplus::Ok)
        return false;
    {
        Gdiplus::Graphics graphics(&scaled);
        if (graphics.GetLastStatus() != Gdiplus::Ok)
            return false;
        graphics.Clear(Gdiplus::Color(255, 255, 255, 255));
        graphics.SetInterpolationMode(Gdiplus::InterpolationModeHighQualityBicubic);
        graphics.SetPixelOffsetMode(Gdiplus::PixelOffsetModeHalf);
        if (graphics.DrawImage(picture.get(), 0, 0, w, h) != Gdiplus::Ok)
            return false;
    }
    HBITMAP made = nullptr;
    if (scaled.GetHBITMAP(Gdiplus::Color(255, 255, 255, 255), &made) != Gdiplus::Ok || !made)
        return false;
    *bitmap = made;
    *width = w;
    *height = h;
    return true;
}
