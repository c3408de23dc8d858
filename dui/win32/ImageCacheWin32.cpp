// Decoding the skin's pictures with GDI+.
#include "dui/win32/ImageCacheWin32.h"

#include "dui/core/PaintManagerUI.h"
#include "platform/Format.h"

#include <objidl.h>
#include <shlwapi.h>
#include <gdiplus.h>

#include <mutex>
#include <vector>

namespace DuiLib {

// Decodes picture files into 32-bit bitmaps with premultiplied alpha and keeps them by name. Get
// turns the name into a key, loads and decodes on the first request and stores the outcome, so
// later requests are answered from the map. Decode starts GDI+ when first needed and copies the
// pixels out, so its GDI+ objects end with the call. The cache owns the bitmaps and deletes them
// in its destructor; callers of Get only borrow them.
bool EnsureGdiplus() {
    static std::once_flag once;
    static bool started = false;
    // Concurrent callers wait for the one startup; its result is kept, so a failed start is not
    // tried again.
    std::call_once(once, [] {
        Gdiplus::GdiplusStartupInput input;
        ULONG_PTR token = 0;
        started = Gdiplus::GdiplusStartup(&token, &input, nullptr) == Gdiplus::Ok;
    });
    return started;
}

CImageCacheWin32::~CImageCacheWin32() {
    for (auto& [name, image] : m_Images)
        if (image.bitmap)
            ::DeleteObject(image.bitmap);
}

bool CImageCacheWin32::Decode(const uint8_t* data, size_t size, bool hasMask, uint32_t mask,
                              tagImageWin32* out) {
    if (!data || size == 0 || size > 0x7FFFFFFF || !EnsureGdiplus())
        return false;
    IStream* stream = ::SHCreateMemStream(data, static_cast<UINT>(size));
    if (!stream)
        return false;
    Gdiplus::Bitmap* source = Gdiplus::Bitmap::FromStream(stream);
    stream->Release();
    if (!source)
        return false;
    bool ok = false;
    const int w = static_cast<int>(source->GetWidth());
    const int h = static_cast<int>(source->GetHeight());
    // FromStream can return an object even when decoding failed, so the status is checked as well
    // as the pointer.
    if (source->GetLastStatus() == Gdiplus::Ok && w > 0 && h > 0 && w <= 8192 && h <= 8192) {
        Gdiplus::Rect all(0, 0, w, h);
        Gdiplus::BitmapData locked;
        // Asking for this format makes GDI+ convert whatever the file holds, so the loop below
        // handles one layout: blue, green, red, alpha, not yet premultiplied.
        if (source->LockBits(&all, Gdiplus::ImageLockModeRead, PixelFormat32bppARGB, &locked) ==
            Gdiplus::Ok) {
            BITMAPINFO bi = {};
            bi.bmiHeader.biSize = sizeof(bi.bmiHeader);
            bi.bmiHeader.biWidth = w;
            // A negative height makes the rows top-down, so row y of the source goes to row y of
            // the bitmap.
            bi.bmiHeader.biHeight = -h;
            bi.bmiHeader.biPlanes = 1;
            bi.bmiHeader.biBitCount = 32;
            bi.bmiHeader.biCompression = BI_RGB;
            void* bits = nullptr;
            HBITMAP bitmap = ::CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
            if (bitmap && bits) {
                auto* dst = static_cast<uint8_t*>(bits);
                const auto* src = static_cast<const uint8_t*>(locked.Scan0);
                const uint32_t maskRgb = mask & 0x00FFFFFF;
                for (int y = 0; y < h; ++y) {
                    // The source stride is signed and may include padding, hence ptrdiff_t; the
                    // target's 32-bit rows are exactly w * 4 bytes.
                    const uint8_t* row = src + static_cast<ptrdiff_t>(y) * locked.Stride;
                    uint8_t* out_row = dst + static_cast<size_t>(y) * static_cast<size_t>(w) * 4;
                    for (int x = 0; x < w; ++x) {
                        uint32_t b = row[x * 4], g = row[x * 4 + 1], r = row[x * 4 + 2], a = row[x * 4 + 3];
                        // The mask is compared by colour alone, whatever the pixel's own alpha.
                        // Zero alpha then makes the colours zero too.
                        if (hasMask && ((r << 16) | (g << 8) | b) == maskRgb)
                            a = 0;
                        // AlphaBlend wants the colours multiplied by their opacity.
                        out_row[x * 4] = static_cast<uint8_t>(b * a / 255);
                        // For example, 200 at alpha 128 becomes 200 * 128 / 255 = 100.
                        out_row[x * 4 + 1] = static_cast<uint8_t>(g * a / 255);
                        out_row[x * 4 + 2] = static_cast<uint8_t>(r * a / 255);
                        out_row[x * 4 + 3] = static_cast<uint8_t>(a);
                    }
                }
                out->bitmap = bitmap;
                out->width = w;
                out->height = h;
                ok = true;
            } else if (bitmap) {
                ::DeleteObject(bitmap);
            }
            source->UnlockBits(&locked);
        }
    }
    delete source;
    return ok;
}

const tagImageWin32* CImageCacheWin32::Get(const CString& file, bool hasMask, uint32_t mask) {
    if (file.IsEmpty())
        return nullptr;
    // Case and slash direction do not matter: "Skin\A.png" and "skin/a.png" share one entry.
    CString key = file;
    key.Replace(u'\\', u'/');
    key.MakeLower();
    // The mask changes the pixels, so each mask colour gets an entry of its own. Windows file
    // names cannot contain the bar, which keeps these keys apart from plain names.
    if (hasMask)
        key += FormatText(u"|%08x", mask);
    auto it = m_Images.find(key);
    if (it == m_Images.end()) {
        tagImageWin32 image;
        std::vector<uint8_t> bytes;
        if (CPaintManagerUI::LoadResourceFile(file, &bytes))
            (void)Decode(bytes.data(), bytes.size(), hasMask, mask, &image);
        // A failed picture is stored too, without a bitmap, so later requests return null without
        // reading the file again.
        it = m_Images.emplace(key, image).first;
    }
    return it->second.bitmap ? &it->second : nullptr;
}

} // namespace DuiLib
