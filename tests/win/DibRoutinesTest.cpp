// The DIB routines over GDI: conversions both ways, drawing a part of a DIB, the 256-colour copy.
#include "ui/win32/DibRoutines.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

/// A 32-bit screen-compatible bitmap of w x h: left half red, right half blue.
HBITMAP MakeTwoColourBitmap(int w, int h) {
    HDC screen = ::GetDC(nullptr);
    // Made from the screen's DC, because a fresh memory DC holds a monochrome bitmap and would
    // give a bitmap without colours.
    HBITMAP bitmap = ::CreateCompatibleBitmap(screen, w, h);
    HDC dc = ::CreateCompatibleDC(screen);
    // The old object is put back before the DC is deleted, so the bitmap is returned free for
    // another DC. A bitmap can be selected into only one DC at a time.
    HGDIOBJ old = ::SelectObject(dc, bitmap);
    RECT left = {0, 0, w / 2, h}, right = {w / 2, 0, w, h};
    HBRUSH red = ::CreateSolidBrush(RGB(255, 0, 0)), blue = ::CreateSolidBrush(RGB(0, 0, 255));
    ::FillRect(dc, &left, red);
    ::FillRect(dc, &right, blue);
    ::DeleteObject(red);
    ::DeleteObject(blue);
    ::SelectObject(dc, old);
    ::DeleteDC(dc);
    ::ReleaseDC(nullptr, screen);
    // The caller owns the bitmap and has to delete it.
    return bitmap;
}

// Coordinates count from the top left, whatever row order a DIB uses. The bitmap must not be
// selected into another DC during the call.
COLORREF PixelOf(HBITMAP bitmap, int x, int y) {
    HDC dc = ::CreateCompatibleDC(nullptr);
    HGDIOBJ old = ::SelectObject(dc, bitmap);
    const COLORREF c = ::GetPixel(dc, x, y);
    ::SelectObject(dc, old);
    ::DeleteDC(dc);
    return c;
}

} // namespace

TEST(DibRoutines, AScreenBitmapBecomesA24BitDibAndBack) {
    HBITMAP bitmap = MakeTwoColourBitmap(150, 110);
    ASSERT_NE(bitmap, nullptr);
    HGLOBAL dib = DibFromBitmap(bitmap, nullptr);
    ASSERT_NE(dib, nullptr);
    auto* header = static_cast<BITMAPINFOHEADER*>(::GlobalLock(dib));
    EXPECT_EQ(header->biSize, 40u);
    EXPECT_EQ(GetDibBitCount(header), 24);
    EXPECT_EQ(GetDibWidth(header), 150);
    EXPECT_EQ(GetDibHeight(header), 110);
    // A 24-bit DIB has no colour table, so its pixels follow the 40-byte header directly.
    EXPECT_EQ(GetDibColorCount(header), 0u);
    // 150 pixels of 3 bytes make 450, padded to a multiple of 4 gives 452, and 452 * 110 = 49720.
    EXPECT_EQ(header->biSizeImage, 49720u); // rows of 452 bytes
    // Bottom row first, blue, green, red: the first pixel is red.
    const BYTE* pixels = GetDibPixels(header);
    EXPECT_EQ(pixels[0], 0);
    EXPECT_EQ(pixels[2], 255);
    // Not an equality, since the system may round the block's size up.
    EXPECT_GE(::GlobalSize(dib), 40u + 49720u);
    ::GlobalUnlock(dib);

    HBITMAP back = BitmapFromDib(dib, nullptr);
    ASSERT_NE(back, nullptr);
    // The colours meet at x = 75, so the two points lie well inside the red and the blue half.
    EXPECT_EQ(PixelOf(back, 10, 10), RGB(255, 0, 0));
    EXPECT_EQ(PixelOf(back, 140, 100), RGB(0, 0, 255));
    ::DeleteObject(back);

    HGLOBAL copy = CopyGlobalBlock(dib);
    ASSERT_NE(copy, nullptr);
    ASSERT_EQ(::GlobalSize(copy), ::GlobalSize(dib));
    EXPECT_EQ(std::memcmp(::GlobalLock(copy), ::GlobalLock(dib), ::GlobalSize(dib)), 0);
    ::GlobalUnlock(copy);
    ::GlobalUnlock(dib);
    FreeDib(copy);
    FreeDib(dib);
    ::DeleteObject(bitmap);
}

TEST(DibRoutines, FailuresGiveNullAndLeaveNoScreenDCBehind) {
    EXPECT_EQ(DibFromBitmap(nullptr, nullptr), nullptr);
    EXPECT_EQ(CopyGlobalBlock(nullptr), nullptr);
    EXPECT_EQ(DrawDib(nullptr, nullptr, nullptr, nullptr, nullptr, SRCCOPY), 0);
    EXPECT_EQ(MakeDibPaletteOfHandle(nullptr), nullptr);
    // A handle that is not a bitmap fails in GetObject; repeated many times it must not exhaust the
    // screen's device contexts.
    HBRUSH notABitmap = ::CreateSolidBrush(RGB(1, 2, 3));
    for (int i = 0; i < 2000; ++i)
        ASSERT_EQ(DibFromBitmap(reinterpret_cast<HBITMAP>(notABitmap), nullptr), nullptr);
    ::DeleteObject(notABitmap);
    HBITMAP bitmap = MakeTwoColourBitmap(8, 8);
    HGLOBAL dib = DibFromBitmap(bitmap, nullptr);
    // A real conversion has to work after all those failures, which shows that they did not use up
    // the device contexts.
    EXPECT_NE(dib, nullptr);
    FreeDib(dib);
    ::DeleteObject(bitmap);
}

TEST(DibRoutines, DrawDibTakesTheSourceRowsBottomUp) {
    // A DIB whose top half is green and bottom half white: drawing the top ten rows gives green.
    HDC screen = ::GetDC(nullptr);
    HBITMAP bitmap = ::CreateCompatibleBitmap(screen, 20, 40);
    HDC dc = ::CreateCompatibleDC(screen);
    HGDIOBJ old = ::SelectObject(dc, bitmap);
    RECT top = {0, 0, 20, 20}, bottom = {0, 20, 20, 40};
    HBRUSH green = ::CreateSolidBrush(RGB(0, 255, 0));
    ::FillRect(dc, &top, green);
    ::FillRect(dc, &bottom, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
    ::DeleteObject(green);
    ::SelectObject(dc, old);
    // The bitmap was taken out of the DC first, because GDI reads a bitmap's bits only while it is
    // not selected into one.
    HGLOBAL dib = DibFromBitmap(bitmap, nullptr);
    ASSERT_NE(dib, nullptr);

    HBITMAP target = ::CreateCompatibleBitmap(screen, 20, 10);
    old = ::SelectObject(dc, target);
    RECT dest = {0, 0, 20, 10};
    // Both rectangles count rows from the top, while the DIB stores its bottom row first. The
    // upper one therefore starts at stored row 40 - 10 = 30 and the lower one at 0; without that
    // conversion the two colours would be swapped.
    RECT upper = {0, 0, 20, 10}, lower = {0, 30, 20, 40};
    EXPECT_GT(DrawDib(dc, &dest, dib, &upper, nullptr, SRCCOPY), 0);
    EXPECT_EQ(::GetPixel(dc, 5, 5), RGB(0, 255, 0));
    EXPECT_GT(DrawDib(dc, &dest, dib, &lower, nullptr, SRCCOPY), 0);
    EXPECT_EQ(::GetPixel(dc, 5, 5), RGB(255, 255, 255));
    ::SelectObject(dc, old);
    ::DeleteObject(target);
    ::DeleteDC(dc);
    ::ReleaseDC(nullptr, screen);
    FreeDib(dib);
    ::DeleteObject(bitmap);
}

TEST(DibRoutines, The256ColourCopyUsesTheFixedPalette) {
    HBITMAP bitmap = MakeTwoColourBitmap(30, 12);
    HGLOBAL dib = DibFromBitmap(bitmap, nullptr);
    ASSERT_NE(dib, nullptr);
    HGLOBAL indexed = ConvertDibTo256(dib);
    ASSERT_NE(indexed, nullptr);
    auto* header = static_cast<BITMAPINFOHEADER*>(::GlobalLock(indexed));
    EXPECT_EQ(GetDibBitCount(header), 8);
    EXPECT_EQ(GetDibColorCount(header), 256u);
    EXPECT_EQ(GetDibWidth(header), 30);
    // Pure red and pure blue are palette colours: their pixels show them exactly.
    const auto* table = reinterpret_cast<const RGBQUAD*>(reinterpret_cast<const BYTE*>(header) + header->biSize);
    const BYTE* pixels = GetDibPixels(header);
    // A pixel is now one byte, an index into the table, so the colour is compared through the
    // table. Pixels 0 and 29 are the two ends of the 30-pixel row, one red and one blue.
    EXPECT_EQ(table[pixels[0]].rgbRed, 255);
    EXPECT_EQ(table[pixels[0]].rgbBlue, 0);
    EXPECT_EQ(table[pixels[29]].rgbBlue, 255);
    EXPECT_EQ(table[pixels[29]].rgbRed, 0);
    ::GlobalUnlock(indexed);
    // An 8-bit DIB is copied as it is.
    HGLOBAL again = ConvertDibTo256(indexed);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(::GlobalSize(again), ::GlobalSize(indexed));
    FreeDib(again);
    FreeDib(indexed);
    FreeDib(dib);
    ::DeleteObject(bitmap);

    HPALETTE fixed = MakeFixed332Palette();
    ASSERT_NE(fixed, nullptr);
    PALETTEENTRY e[256];
    ASSERT_EQ(::GetPaletteEntries(fixed, 0, 256, e), 256u);
    // The index holds 3 bits of red, 3 of green and 2 of blue. 46 is 001 011 10, so red is 1 * 255
    // / 7 = 36, green 3 * 255 / 7 = 109 and blue 2 * 255 / 3 = 170.
    EXPECT_EQ(e[46].peRed, 36);
    EXPECT_EQ(e[46].peGreen, 109);
    EXPECT_EQ(e[46].peBlue, 170);
    HPALETTE copy = CopyPalette(fixed);
    ASSERT_NE(copy, nullptr);
    // With a null buffer GetPaletteEntries returns the number of entries in the palette.
    EXPECT_EQ(::GetPaletteEntries(copy, 0, 0, nullptr), 256u);
    ::DeleteObject(copy);
    ::DeleteObject(fixed);
}
