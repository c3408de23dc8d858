// CImageCacheWin32: the skin's pictures of one window, decoded with GDI+ into premultiplied bitmaps.
#pragma once

#include "platform/String.h"

#include <windows.h>

#include <map>

namespace DuiLib {

/// One decoded picture: a 32-bit top-down bitmap with premultiplied alpha.
struct tagImageWin32 {
    HBITMAP bitmap = nullptr;
    int width = 0;
    int height = 0;
};

/// Decodes pictures on first use and keeps them for the window's life. Each window has its own
/// cache, because a bitmap can be selected into one drawing context at a time and windows of other
/// threads draw at the same time.
class CImageCacheWin32 {
public:
    CImageCacheWin32() = default;
    ~CImageCacheWin32();
    CImageCacheWin32(const CImageCacheWin32&) = delete;
    CImageCacheWin32& operator=(const CImageCacheWin32&) = delete;

    /// The picture of a skin file (with pixels of the mask colour made transparent when hasMask);
    /// null when it is missing or cannot be decoded. A failure is remembered too.
    const tagImageWin32* Get(const CString& file, bool hasMask = false, uint32_t mask = 0);

    /// Decodes picture bytes (PNG, BMP, JPEG, GIF) into a bitmap; false when they cannot be.
    [[nodiscard]] static bool Decode(const uint8_t* data, size_t size, bool hasMask, uint32_t mask,
                                     tagImageWin32* out);

private:
    std::map<CString, tagImageWin32> m_Images;
};

/// Starts GDI+ for the library once per process. The library starts it itself, so that a box shown
/// before the program starts GDI+ (or after it stopped it) still has its pictures.
bool EnsureGdiplus();

} // namespace DuiLib
