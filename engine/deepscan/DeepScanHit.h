// tagDeepScanHit: one file the deep scan found by its content, and the 317 bytes of its stored form.
#pragma once

#include "platform/ByteSpan.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

/// One hit of the deep scan. The scan allocates it, the main window's hit list owns it; the result
/// views, the previews and the recovery read it, and the scan-result file stores it as the 317 bytes
/// EncodeDeepScanHit lays out. Both texts are narrow and always NUL-terminated inside their arrays:
/// fill them with SetHitText, read them with GetHitText.
struct tagDeepScanHit {
    int32_t m_PluginIndex = 0; ///< position of the plug-in in the plug-in list of the scan that found it
    int64_t m_WindowBase = 0;  ///< absolute offset on the source of the window in which the file was found
    int64_t m_Offset = 0;      ///< offset within that window; the file starts at base + offset
    int64_t m_Size = 0;        ///< size in bytes
    char m_Name[260] = {};     ///< "File%.7d.%s" of the hit number and the extension
    int32_t m_Status = 0;      ///< status the plug-in reported; non-zero for every hit that is kept
    int32_t m_Checked = 0;     ///< the result views' check mark (0 when found)
    char m_Extension[21] = {}; ///< as the plug-in reported it, such as "jpg"
};

/// Layout of the stored hit: little-endian numbers and the two narrow texts, no padding.
constexpr size_t kDeepScanHitRecordSize = 317;
constexpr size_t kDeepScanHitPluginIndexOffset = 0; // i32
constexpr size_t kDeepScanHitWindowBaseOffset = 4;  // i64
constexpr size_t kDeepScanHitOffsetOffset = 12;     // i64
constexpr size_t kDeepScanHitSizeOffset = 20;       // i64
constexpr size_t kDeepScanHitNameOffset = 28;       // 260 bytes, narrow, NUL-terminated
constexpr size_t kDeepScanHitNameBytes = sizeof(tagDeepScanHit::m_Name);
constexpr size_t kDeepScanHitStatusOffset = 288;    // i32
constexpr size_t kDeepScanHitCheckedOffset = 292;   // i32
constexpr size_t kDeepScanHitExtensionOffset = 296; // 21 bytes, narrow, NUL-terminated
constexpr size_t kDeepScanHitExtensionBytes = sizeof(tagDeepScanHit::m_Extension);
static_assert(kDeepScanHitNameOffset + kDeepScanHitNameBytes == kDeepScanHitStatusOffset, "name field");
static_assert(kDeepScanHitExtensionOffset + kDeepScanHitExtensionBytes == kDeepScanHitRecordSize,
              "the stored hit is 317 bytes");

/// Copies text into a text array of fieldBytes bytes: cut to fieldBytes - 1 bytes, terminated, and
/// every byte after the terminator zero, so that equal hits are stored as equal bytes.
void SetHitText(char* field, size_t fieldBytes, std::string_view text);
/// The text of an array up to its first NUL, never past the array's end.
std::string_view GetHitText(const char* field, size_t fieldBytes);

/// Lays the hit out in out (at least kDeepScanHitRecordSize bytes). Each text is stored up to its
/// first NUL (at most its array's length less one) and zero-filled after it. False when out is null
/// or too small; nothing is written then.
[[nodiscard]] bool EncodeDeepScanHit(const tagDeepScanHit& hit, uint8_t* out, size_t outSize);
/// Reads a stored hit. False when the span is shorter than the record or a text has no terminator
/// inside its field; *out is written only on success, with every text byte after a terminator zero.
[[nodiscard]] bool DecodeDeepScanHit(CByteSpan bytes, tagDeepScanHit* out);
