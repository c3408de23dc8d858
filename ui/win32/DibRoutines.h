// Pictures kept as packed device-independent bitmaps in movable global blocks: conversion to and from
// GDI bitmaps, drawing with palettes, and the dithered 256-colour path for palette displays.
#pragma once

#include <windows.h>

/// Frees a DIB block.
void FreeDib(HGLOBAL dib);
/// The pixel rows of a locked packed DIB.
BYTE* GetDibPixels(const BITMAPINFOHEADER* header);
int GetDibWidth(const BITMAPINFOHEADER* header);
int GetDibHeight(const BITMAPINFOHEADER* header);
UINT GetDibColorCount(const BITMAPINFOHEADER* header);
UINT GetDibColorTableSize(const BITMAPINFOHEADER* header);
WORD GetDibBitCount(const BITMAPINFOHEADER* header);
WORD GetDibBitCountOfHandle(HGLOBAL dib);

/// A logical palette of the DIB's colour table; null when it has none.
HPALETTE MakeDibPalette(const BITMAPINFOHEADER* header);
HPALETTE MakeDibPaletteOfHandle(HGLOBAL dib);

/// A device-dependent bitmap of the DIB, made on the screen with the palette (when given) realised.
HBITMAP BitmapFromDib(HGLOBAL dib, HPALETTE palette);
/// The bitmap as an uncompressed DIB of the bit count its planes and bits per pixel call for.
HGLOBAL DibFromBitmap(HBITMAP bitmap, HPALETTE palette);
/// The same with a chosen bit count (0: as DibFromBitmap) and compression.
HGLOBAL DibFromBitmapWithFormat(HBITMAP bitmap, WORD bitCount, DWORD compression, HPALETTE palette);
/// The DIB redrawn through a GDI bitmap into a new DIB of the given format.
HGLOBAL ConvertDibFormat(HGLOBAL dib, WORD bitCount, DWORD compression);

/// Draws the part src of the DIB stretched into dest, with the palette given or the DIB's own; the
/// copy is always SRCCOPY (rop is kept for the callers' shape). Returns the scan lines drawn, 0 on
/// failure. A deep-colour DIB is drawn dithered on a display of 8 bits per pixel or fewer.
int DrawDib(HDC dc, const RECT* dest, HGLOBAL dib, const RECT* src, HPALETTE palette, DWORD rop);

/// A new 8-bit DIB of the fixed 3-3-2 palette, dithered, for palette displays.
HGLOBAL ConvertDibTo256(HGLOBAL dib);
HPALETTE MakeFixed332Palette();
/// A copy of the palette matched to a palette display's system palette; null elsewhere.
HPALETTE MakeIdentityPalette(HPALETTE palette);
HPALETTE CopyPalette(HPALETTE palette);
/// Remaps an 8-bit DIB of 256 colours to the palette's indices and colours.
bool MapDibToPalette(HGLOBAL dib, HPALETTE palette);

/// A new movable, zero-initialised block of the same size with the same bytes.
HGLOBAL CopyGlobalBlock(HGLOBAL block);
