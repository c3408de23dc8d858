// The DIB routines over GDI; the arithmetic (sizes, the row flip, the dither) is ui/DibMath's.
#include "ui/win32/DibRoutines.h"

#include "ui/DibMath.h"

#include <cstring>
#include <vector>

namespace {

/// What a locked block's header says; false for a block too small for its own header.
bool HeaderOf(const BITMAPINFOHEADER* header, tagDibHeader* out) {
    if (!header)
        return false;
    // The size field comes first in both header kinds, so it can be read before the kind is known.
    // Any value but the info header's is given the shorter core span, and DecodeDibHeader judges
    // the rest. The block's real length is unknown here; CLockedDib checks it before calling.
    const DWORD size = header->biSize;
    return DecodeDibHeader(CByteSpan(header, size == kDibInfoHeaderBytes ? kDibInfoHeaderBytes : kDibCoreHeaderBytes),
                           out);
}

/// A locked DIB block, unlocked when it goes; the header is null when the block is too small for
/// its header, colour table and rows.
class CLockedDib {
public:
    explicit CLockedDib(HGLOBAL dib) : m_Dib(dib) {
        if (!dib)
            return;
        void* p = ::GlobalLock(dib);
        if (!p)
            return;
        // Kept apart from m_Header: a block that fails the checks below has no header to offer but
        // must still be unlocked.
        m_Locked = true;
        const SIZE_T size = ::GlobalSize(dib);
        tagDibHeader h;
        auto* header = static_cast<BITMAPINFOHEADER*>(p);
        // The tests run from small to large: room for the smaller header, so that biSize may be
        // read; room for the larger one if biSize claims it; then header, colour table and rows
        // together. For a 24-bit image of 10 x 2, a row's 30 bytes are padded to 32, so the block
        // needs 40 + 64 = 104 bytes.
        if (size >= kDibCoreHeaderBytes && (header->biSize != kDibInfoHeaderBytes || size >= kDibInfoHeaderBytes) &&
            HeaderOf(header, &h) && DibPixelsOffset(h) + DibImageBytes(h.m_BitCount, h.m_Width, h.m_Height) <= size) {
            // Both are set together, so Info() means something only while Header() is not null.
            m_Header = header;
            m_Info = h;
        }
    }
    ~CLockedDib() {
        if (m_Locked)
            ::GlobalUnlock(m_Dib);
    }
    // A copy would unlock the block a second time.
    CLockedDib(const CLockedDib&) = delete;
    CLockedDib& operator=(const CLockedDib&) = delete;
    BITMAPINFOHEADER* Header() const { return m_Header; }
    const tagDibHeader& Info() const { return m_Info; }

private:
    HGLOBAL m_Dib;
    bool m_Locked = false;
    BITMAPINFOHEADER* m_Header = nullptr;
    tagDibHeader m_Info;
};

/// The screen's device context, released when it goes.
class CScreenDC {
public:
    CScreenDC() : m_DC(::GetDC(nullptr)) {}
    ~CScreenDC() {
        if (m_DC)
            ::ReleaseDC(nullptr, m_DC);
    }
    // A copy would release the same context twice.
    CScreenDC(const CScreenDC&) = delete;
    CScreenDC& operator=(const CScreenDC&) = delete;
    HDC Get() const { return m_DC; }

private:
    HDC m_DC;
};

/// A palette selected into a DC and realised, put back (and realised) when it goes.
class CSelectedPalette {
public:
    CSelectedPalette(HDC dc, HPALETTE palette, BOOL background) : m_DC(dc) {
        // With no context or no palette nothing is selected, m_Old stays null and the destructor
        // does nothing, so callers may pass a null palette.
        if (dc && palette) {
            m_Old = ::SelectPalette(dc, palette, background);
            ::RealizePalette(dc);
        }
    }
    ~CSelectedPalette() {
        if (m_Old) {
            ::SelectPalette(m_DC, m_Old, FALSE);
            ::RealizePalette(m_DC);
        }
    }
    CSelectedPalette(const CSelectedPalette&) = delete;
    CSelectedPalette& operator=(const CSelectedPalette&) = delete;

private:
    HDC m_DC;
    HPALETTE m_Old = nullptr;
};

/// A logical palette of count entries, as LOGPALETTE lays them out.
HPALETTE CreatePaletteOf(const PALETTEENTRY* entries, UINT count) {
    // The upper limit matches the largest colour table of an 8-bit image, and callers rely on null
    // for an empty palette.
    if (count == 0 || count > 256)
        return nullptr;
    // LOGPALETTE already contains one entry, so the block is one entry longer than needed.
    std::vector<BYTE> block(sizeof(LOGPALETTE) + sizeof(PALETTEENTRY) * count);
    auto* log = reinterpret_cast<LOGPALETTE*>(block.data());
    log->palVersion = 0x300;
    log->palNumEntries = static_cast<WORD>(count);
    std::memcpy(log->palPalEntry, entries, sizeof(PALETTEENTRY) * count);
    return ::CreatePalette(log);
}

} // namespace

void FreeDib(HGLOBAL dib) {
    if (dib)
        ::GlobalFree(dib);
}

// The pixels follow the header and colour table: with an info header and 256 four-byte entries
// they start at 40 + 1024 = 1064. The pointer lies inside the caller's block and is good only
// while that is locked.
BYTE* GetDibPixels(const BITMAPINFOHEADER* header) {
    tagDibHeader h;
    if (!HeaderOf(header, &h))
        return nullptr;
    return const_cast<BYTE*>(reinterpret_cast<const BYTE*>(header)) + DibPixelsOffset(h);
}

// Zero stands for a null or unreadable header, here and in the four readers below.
int GetDibWidth(const BITMAPINFOHEADER* header) {
    tagDibHeader h;
    return HeaderOf(header, &h) ? h.m_Width : 0;
}

int GetDibHeight(const BITMAPINFOHEADER* header) {
    tagDibHeader h;
    return HeaderOf(header, &h) ? h.m_Height : 0;
}

UINT GetDibColorCount(const BITMAPINFOHEADER* header) {
    tagDibHeader h;
    return HeaderOf(header, &h) ? DibColorCount(h) : 0;
}

UINT GetDibColorTableSize(const BITMAPINFOHEADER* header) {
    tagDibHeader h;
    return HeaderOf(header, &h) ? DibColorTableBytes(h) : 0;
}

WORD GetDibBitCount(const BITMAPINFOHEADER* header) {
    tagDibHeader h;
    return HeaderOf(header, &h) ? h.m_BitCount : 0;
}

// Unlike the reader above, this checks the whole block's length too, so 0 also means a block too
// short for its own image.
WORD GetDibBitCountOfHandle(HGLOBAL dib) {
    CLockedDib locked(dib);
    return locked.Header() ? locked.Info().m_BitCount : 0;
}

HPALETTE MakeDibPalette(const BITMAPINFOHEADER* header) {
    tagDibHeader h;
    if (!HeaderOf(header, &h))
        return nullptr;
    const UINT count = DibColorCount(h);
    // Images without a colour table give null, which ConvertDibFormat answers with the stock
    // palette.
    if (count == 0)
        return nullptr;
    std::vector<PALETTEENTRY> entries(count);
    const BYTE* table = reinterpret_cast<const BYTE*>(header) + h.m_HeaderBytes;
    // An info header is followed by four-byte entries and a core header by three-byte ones, so
    // entry 2 starts at byte 8 or at byte 6 of the table.
    const UINT step = h.m_HeaderBytes == kDibInfoHeaderBytes ? 4 : 3;
    for (UINT i = 0; i < count; ++i) {
        // RGBQUAD and RGBTRIPLE both start blue, green, red.
        entries[i].peBlue = table[i * step];
        entries[i].peGreen = table[i * step + 1];
        entries[i].peRed = table[i * step + 2];
        entries[i].peFlags = 0;
    }
    // A larger table is cut to 256, as CreatePaletteOf would refuse it.
    return CreatePaletteOf(entries.data(), count > 256 ? 256 : count);
}

HPALETTE MakeDibPaletteOfHandle(HGLOBAL dib) {
    CLockedDib locked(dib);
    return locked.Header() ? MakeDibPalette(locked.Header()) : nullptr;
}

HBITMAP BitmapFromDib(HGLOBAL dib, HPALETTE palette) {
    CLockedDib locked(dib);
    if (!locked.Header())
        return nullptr;
    CScreenDC screen;
    if (!screen.Get())
        return nullptr;
    // Declared after the screen context, so it is destroyed first and the old palette is back
    // before the context is released.
    CSelectedPalette selected(screen.Get(), palette, FALSE);
    // CBM_INIT copies the pixels into the new bitmap, which therefore does not depend on the
    // block. The caller deletes it.
    return ::CreateDIBitmap(screen.Get(), locked.Header(), CBM_INIT, GetDibPixels(locked.Header()),
                            reinterpret_cast<const BITMAPINFO*>(locked.Header()), DIB_RGB_COLORS);
}

HGLOBAL DibFromBitmap(HBITMAP bitmap, HPALETTE palette) { return DibFromBitmapWithFormat(bitmap, 0, BI_RGB, palette); }

// Works in two passes over GetDIBits: the first, without a pixel buffer, has GDI complete the
// header; the second fills a block grown to the size found. A bitCount of 0 keeps the bitmap's own
// depth. The caller frees the result with FreeDib.
HGLOBAL DibFromBitmapWithFormat(HBITMAP bitmap, WORD bitCount, DWORD compression, HPALETTE palette) {
    BITMAP info = {};
    if (!bitmap || !::GetObjectW(bitmap, sizeof(info), &info) || info.bmWidth <= 0 || info.bmHeight <= 0)
        return nullptr;
    if (!palette)
        palette = static_cast<HPALETTE>(::GetStockObject(DEFAULT_PALETTE));
    BITMAPINFOHEADER header = {};
    header.biSize = sizeof(BITMAPINFOHEADER);
    header.biWidth = info.bmWidth;
    header.biHeight = info.bmHeight;
    header.biPlanes = 1;
    header.biBitCount = bitCount ? bitCount : DibBitCountFor(static_cast<uint32_t>(info.bmPlanes) * info.bmBitsPixel);
    header.biCompression = compression;
    tagDibHeader h;
    h.m_HeaderBytes = kDibInfoHeaderBytes;
    h.m_BitCount = header.biBitCount;
    // Every way out below passes through the same guards: the palette is put back and the screen DC
    // released whether the conversion succeeds or not.
    CScreenDC screen;
    if (!screen.Get())
        return nullptr;
    CSelectedPalette selected(screen.Get(), palette, FALSE);
    const SIZE_T tableBytes = DibColorTableBytes(h);
    // Room for the header and the requested depth's colour table, which GDI may write to even when
    // no pixels are asked for.
    HGLOBAL dib = ::GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(header) + tableBytes);
    if (!dib)
        return nullptr;
    {
        auto* p = static_cast<BITMAPINFOHEADER*>(::GlobalLock(dib));
        if (!p) {
            ::GlobalFree(dib);
            return nullptr;
        }
        *p = header;
        const int got = ::GetDIBits(screen.Get(), bitmap, 0, static_cast<UINT>(header.biHeight), nullptr,
                                    reinterpret_cast<BITMAPINFO*>(p), DIB_RGB_COLORS);
        // Copied back before unlocking, because the image size and colour count GDI filled in
        // decide the final size.
        header = *p;
        ::GlobalUnlock(dib);
        if (!got) {
            ::GlobalFree(dib);
            return nullptr;
        }
    }
    uint64_t image = header.biSizeImage;
    // GDI may leave the size at 0. It is then computed from the dimensions, with half as much
    // again for compressed formats, whose data can outgrow the plain rows: 1000 bytes become 1500.
    if (image == 0) {
        image = DibImageBytes(header.biBitCount, header.biWidth, header.biHeight);
        if (compression != BI_RGB)
            image = image * 3 / 2;
    }
    // The table GDI filled in may be larger than the one first asked for (colours used).
    h.m_ColorsUsed = header.biClrUsed;
    // Summed in 64 bits, so a huge image fails the limit below instead of wrapping round to a
    // small allocation.
    const uint64_t total = sizeof(header) + uint64_t{DibColorTableBytes(h)} + image;
    if (image == 0 || total > 0x7FFFFFFF) {
        ::GlobalFree(dib);
        return nullptr;
    }
    HGLOBAL grown = ::GlobalReAlloc(dib, static_cast<SIZE_T>(total), GMEM_MOVEABLE | GMEM_ZEROINIT);
    // A failed reallocation leaves the old block in place, so it still has to be freed.
    if (!grown) {
        ::GlobalFree(dib);
        return nullptr;
    }
    dib = grown;
    // Locked again because growing the block may have moved it; the earlier pointer is no longer
    // valid.
    auto* p = static_cast<BITMAPINFOHEADER*>(::GlobalLock(dib));
    if (!p) {
        ::GlobalFree(dib);
        return nullptr;
    }
    // The pixels go behind the table as recomputed from the colours used, the same offset that
    // went into total.
    const int lines = ::GetDIBits(screen.Get(), bitmap, 0, static_cast<UINT>(p->biHeight),
                                  reinterpret_cast<BYTE*>(p) + sizeof(header) + DibColorTableBytes(h),
                                  reinterpret_cast<BITMAPINFO*>(p), DIB_RGB_COLORS);
    ::GlobalUnlock(dib);
    if (!lines) {
        ::GlobalFree(dib);
        return nullptr;
    }
    return dib;
}

// Goes by way of a screen bitmap and leaves the source block unchanged. A null or unusable block
// gives null.
HGLOBAL ConvertDibFormat(HGLOBAL dib, WORD bitCount, DWORD compression) {
    HPALETTE own = MakeDibPaletteOfHandle(dib);
    HPALETTE palette = own ? own : static_cast<HPALETTE>(::GetStockObject(DEFAULT_PALETTE));
    HGLOBAL result = nullptr;
    if (HBITMAP bitmap = BitmapFromDib(dib, palette)) {
        result = DibFromBitmapWithFormat(bitmap, bitCount, compression, palette);
        ::DeleteObject(bitmap);
    }
    // Only a palette made here is deleted; the stock one belongs to the system.
    if (own)
        ::DeleteObject(own);
    return result;
}

namespace {

int StretchDib(HDC dc, const RECT* dest, HGLOBAL dib, const RECT* src, HPALETTE palette) {
    CLockedDib locked(dib);
    if (!locked.Header() || !dest || !src)
        return 0;
    // Without a palette from the caller, the image's own colour table supplies one.
    HPALETTE own = palette ? nullptr : MakeDibPalette(locked.Header());
    int lines = 0;
    {
        // The inner scope puts the old palette back before own is deleted below; a palette still
        // selected into a context must not be deleted.
        CSelectedPalette selected(dc, palette ? palette : own, TRUE);
        ::SetStretchBltMode(dc, COLORONCOLOR);
        // src counts rows from the top, while a bottom-up image is counted from the bottom. In an
        // image of 100 rows, a source whose bottom is 30 starts 70 rows up.
        lines = ::StretchDIBits(dc, dest->left, dest->top, dest->right - dest->left, dest->bottom - dest->top,
                                src->left, DibSourceY(locked.Info().m_Height, src->bottom), src->right - src->left,
                                src->bottom - src->top, GetDibPixels(locked.Header()),
                                reinterpret_cast<const BITMAPINFO*>(locked.Header()), DIB_RGB_COLORS, SRCCOPY);
    }
    if (own)
        ::DeleteObject(own);
    // The error value is turned into 0, so callers have one sign for nothing drawn.
    return lines == static_cast<int>(GDI_ERROR) ? 0 : lines;
}

} // namespace

int DrawDib(HDC dc, const RECT* dest, HGLOBAL dib, const RECT* src, HPALETTE palette, DWORD /*rop*/) {
    if (!dib || !dc)
        return 0;
    // An image deeper than 8 bits on a screen of at most 8 is first reduced to 256 colours, and
    // drawn with the reduced copy's palette in place of the caller's.
    if (GetDibBitCountOfHandle(dib) > 8 && ::GetDeviceCaps(dc, BITSPIXEL) <= 8) {
        HGLOBAL converted = ConvertDibTo256(dib);
        if (!converted)
            return 0;
        HPALETTE own = MakeDibPaletteOfHandle(converted);
        const int lines = StretchDib(dc, dest, converted, src, own);
        if (own)
            ::DeleteObject(own);
        FreeDib(converted);
        return lines;
    }
    return StretchDib(dc, dest, dib, src, palette);
}

// Images of up to 8 bits are copied and keep their depth; 24-bit ones are dithered to the fixed
// 3-3-2 colours; other depths give null. The result is a new block in each case, so the caller
// frees it separately from the source.
HGLOBAL ConvertDibTo256(HGLOBAL dib) {
    HCURSOR previous = ::SetCursor(::LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_WAIT)));
    HGLOBAL result = nullptr;
    const WORD bits = GetDibBitCountOfHandle(dib);
    if (bits != 0 && bits <= 8) {
        result = CopyGlobalBlock(dib);
    } else if (bits == 24) {
        std::vector<uint8_t> indices;
        bool dithered = false;
        {
            CLockedDib locked(dib);
            const tagDibHeader& h = locked.Info();
            // The header is tested first, as the sizes in h are only set for a block that passed
            // the checks.
            dithered = locked.Header() &&
                       DitherTo332(CByteSpan(GetDibPixels(locked.Header()),
                                             static_cast<size_t>(DibImageBytes(24, h.m_Width, h.m_Height))),
                                   h.m_Width, h.m_Height, &indices);
        }
        // This conversion supplies a block of the right layout: header, 256-entry table and rows.
        // Its colours and pixels are then overwritten with the dithered ones.
        if (dithered)
            result = ConvertDibFormat(dib, 8, BI_RGB);
        if (result) {
            CLockedDib locked(result);
            BITMAPINFOHEADER* header = locked.Header();
            const tagDibHeader& h = locked.Info();
            // The 8-bit copy has a table of 256 entries and rows of the index rows' size.
            if (!header || h.m_BitCount != 8 || DibColorCount(h) != 256 ||
                DibImageBytes(8, h.m_Width, h.m_Height) != indices.size()) {
                FreeDib(result);
                result = nullptr;
            } else {
                header->biClrUsed = 256;
                auto* table = reinterpret_cast<RGBQUAD*>(reinterpret_cast<BYTE*>(header) + header->biSize);
                // The dither's indices refer to the fixed colours, so the table must hold exactly
                // those in the same order; the table GDI chose would show wrong colours.
                for (UINT i = 0; i < 256; ++i) {
                    const tagRgb e = Fixed332Entry(static_cast<uint8_t>(i));
                    table[i] = RGBQUAD{e.m_Blue, e.m_Green, e.m_Red, 0};
                }
                std::memcpy(GetDibPixels(header), indices.data(), indices.size());
            }
        }
        // Runs after the scope above has unlocked the block; MapDibToPalette takes its own lock.
        // If no palette can be made, the dithered image is returned as it stands.
        if (result) {
            if (HPALETTE fixed = MakeFixed332Palette()) {
                MapDibToPalette(result, fixed);
                ::DeleteObject(fixed);
            }
        }
    }
    ::SetCursor(previous);
    return result;
}

HPALETTE MakeFixed332Palette() {
    PALETTEENTRY entries[256];
    for (UINT i = 0; i < 256; ++i) {
        const tagRgb e = Fixed332Entry(static_cast<uint8_t>(i));
        entries[i] = PALETTEENTRY{e.m_Red, e.m_Green, e.m_Blue, 0};
    }
    HPALETTE palette = CreatePaletteOf(entries, 256);
    if (!palette)
        return nullptr;
    // On a screen without a hardware palette there is no identity version, and the plain palette
    // is returned. Otherwise the plain one is deleted, so the caller owns just one.
    if (HPALETTE identity = MakeIdentityPalette(palette)) {
        ::DeleteObject(palette);
        return identity;
    }
    return palette;
}

HPALETTE MakeIdentityPalette(HPALETTE palette) {
    if (!palette)
        return nullptr;
    CScreenDC screen;
    // Only a palette device has system entries to match; on true-colour screens the function ends
    // here with null.
    if (!screen.Get() || !(::GetDeviceCaps(screen.Get(), RASTERCAPS) & RC_PALETTE))
        return nullptr;
    const int n = ::GetDeviceCaps(screen.Get(), NUMCOLORS);
    const int s = ::GetDeviceCaps(screen.Get(), SIZEPALETTE);
    if (n < 0 || n > 256 || s <= 0 || s > 256)
        return nullptr;
    // The work is done on a copy, so the caller's palette stays unchanged and remains the caller's
    // to delete.
    HPALETTE copy = CopyPalette(palette);
    if (!copy)
        return nullptr;
    ::SetSystemPaletteUse(screen.Get(), SYSPAL_NOSTATIC);
    ::SetSystemPaletteUse(screen.Get(), SYSPAL_STATIC);
    {
        // The empty scope is deliberate: its constructor realises the copy into the system
        // palette, which is read back below, and its destructor deselects it so that it can be
        // resized.
        CSelectedPalette selected(screen.Get(), copy, FALSE);
    }
    PALETTEENTRY entries[256] = {};
    const UINT got = ::GetSystemPaletteEntries(screen.Get(), 0, static_cast<UINT>(s), entries);
    if (got == 0) {
        ::DeleteObject(copy);
        return nullptr;
    }
    // The system's static colours sit half at each end. With n = 20 and s = 256, entries 10 to 245
    // get PC_NOCOLLAPSE, which keeps GDI from merging them with equal colours, and the ten at
    // either end get no flag.
    for (int i = 0; i < s; ++i)
        entries[i].peFlags = (i >= n / 2 && i < s - n / 2) ? PC_NOCOLLAPSE : 0;
    ::ResizePalette(copy, static_cast<UINT>(s));
    ::SetPaletteEntries(copy, 0, static_cast<UINT>(s), entries);
    return copy;
}

HPALETTE CopyPalette(HPALETTE palette) {
    if (!palette)
        return nullptr;
    // Called without a buffer, GetPaletteEntries returns the number of entries.
    const UINT count = ::GetPaletteEntries(palette, 0, 0, nullptr);
    if (count == 0 || count > 256)
        return nullptr;
    PALETTEENTRY entries[256];
    if (::GetPaletteEntries(palette, 0, count, entries) != count)
        return nullptr;
    return CreatePaletteOf(entries, count);
}

bool MapDibToPalette(HGLOBAL dib, HPALETTE palette) {
    if (!dib || !palette)
        return false;
    CLockedDib locked(dib);
    BITMAPINFOHEADER* header = locked.Header();
    const tagDibHeader& h = locked.Info();
    // The code below treats each pixel as one byte and the table as 256 four-byte entries, so
    // other layouts are refused.
    if (!header || h.m_HeaderBytes != kDibInfoHeaderBytes || h.m_BitCount != 8 || DibColorCount(h) != 256)
        return false;
    // Read before anything is changed, so a failure leaves the image as it was.
    PALETTEENTRY entries[256] = {};
    if (::GetPaletteEntries(palette, 0, 256, entries) == 0)
        return false;
    auto* table = reinterpret_cast<RGBQUAD*>(reinterpret_cast<BYTE*>(header) + h.m_HeaderBytes);
    BYTE map[256];
    // For each old index, finds the palette entry nearest to its colour. If table entry 5 is
    // closest to palette entry 40, each pixel of value 5 becomes 40.
    for (UINT i = 0; i < 256; ++i)
        map[i] = static_cast<BYTE>(
            ::GetNearestPaletteIndex(palette, RGB(table[i].rgbRed, table[i].rgbGreen, table[i].rgbBlue)));
    BYTE* pixels = GetDibPixels(header);
    // Covers whole rows with their padding; the padding bytes are mapped too, which has no visible
    // effect.
    const uint64_t bytes = DibImageBytes(8, h.m_Width, h.m_Height);
    for (uint64_t i = 0; i < bytes; ++i)
        pixels[i] = map[pixels[i]];
    // The table is replaced last, because the map above is built from the old colours. Slots
    // beyond a shorter palette become black, and no pixel refers to them.
    for (UINT i = 0; i < 256; ++i)
        table[i] = RGBQUAD{entries[i].peBlue, entries[i].peGreen, entries[i].peRed, 0};
    return true;
}

HGLOBAL CopyGlobalBlock(HGLOBAL block) {
    if (!block)
        return nullptr;
    // This is the allocated size, which may be larger than was asked for; the copy takes all of
    // it.
    const SIZE_T size = ::GlobalSize(block);
    if (size == 0)
        return nullptr;
    const void* from = ::GlobalLock(block);
    if (!from)
        return nullptr;
    HGLOBAL copy = ::GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size);
    if (copy) {
        if (void* to = ::GlobalLock(copy)) {
            std::memcpy(to, from, size);
            ::GlobalUnlock(copy);
        } else {
            ::GlobalFree(copy);
            // The source is still locked at this point, so the failure goes on to the unlock below
            // instead of returning here.
            copy = nullptr;
        }
    }
    ::GlobalUnlock(block);
    return copy;
}
