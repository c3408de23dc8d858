// The pictures of the picture plug-ins (JPEG, PNG, GIF, BMP, icons), decoded by GDI+ and scaled to
// the box the caller asks for.
#pragma once

#include "plugins/FormatPlugin.h"

#include <windows.h>

/// The largest picture file a bitmap is made from (the program caps what it reads at 30 MiB too).
constexpr uint64_t kPreviewBitmapMaxBytes = 0x1E00000;

/// Whether the format's files are pictures that GDI+ decodes.
bool HasPreviewBitmap(const tagFormatPlugin& format);

/// A bitmap of the picture in bytes, fitted into the box *width x *height (kept in proportion,
/// never enlarged; 0 x 0 asks for the picture's own size). On success the bitmap is the caller's and
/// *width, *height hold its size. A picture that the format's own walk finds cut short or damaged,
/// or that GDI+ cannot decode, gives no bitmap.
[[nodiscard]] bool MakePreviewBitmap(const tagFormatPlugin& format, CByteSpan bytes, HBITMAP* bitmap, int* width,
                                     int* height);
