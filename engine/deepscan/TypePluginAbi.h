// The records and exports shared by the format plug-in libraries ("type\file_*.dll") and their callers:
// the deep scan, the thumbnails and the preview window.
#pragma once

// These records cross a library boundary: their layout is the interface, so they are plain records
// whose sizes and offsets are asserted below. Everything read from a disk is decoded explicitly
// elsewhere; only these few records are shared by layout.

#include <cstddef>
#include <cstdint>

class CDiskMappingPointer;

/// A simple plug-in's fixed signature: the first m_Length bytes of m_Pattern, used only when
/// m_Length is below 256.
struct tagFileSign {
    uint8_t m_Pattern[256];
    int32_t m_Length;
};

/// What a plug-in reports about one candidate; the caller zeroes it and sets m_Tag.
struct tagRawFileInfo {
    uint8_t m_Tag;           ///< kRawFileInfoTag, set by the caller
    uint8_t m_Flags;         ///< which fields below are set: kRawInfo* bits
    uint8_t m_Reserved1[6];  ///< zero
    int64_t m_Size;          ///< the file's length in bytes from the candidate's first byte
    char m_Extension[21];    ///< NUL-terminated, without a dot
    uint8_t m_Reserved2[3];  ///< zero
    int32_t m_Status;        ///< kRawStatus*: 0 rejects the candidate
    char m_Name[260];        ///< NUL-terminated
    uint8_t m_Reserved3[8];  ///< zero
};

constexpr uint8_t kRawFileInfoTag = 0x38;
constexpr uint8_t kRawInfoSize = 1;
constexpr uint8_t kRawInfoExtension = 2;
constexpr uint8_t kRawInfoStatus = 4;
constexpr uint8_t kRawInfoName = 8;

/// The candidate is not a file of the plug-in's format.
constexpr int32_t kRawStatusRejected = 0;
/// The file was found whole: m_Size is its exact length.
constexpr int32_t kRawStatusComplete = 1;
/// The file runs past the end of the source: m_Size stops at the source's end, and the bytes
/// carved are only its beginning.
constexpr int32_t kRawStatusIncomplete = 2;

/// The most bytes a matcher or GetFileSizeAtOnce reads at the pointer it is given. The deep scan
/// keeps this many bytes readable after every position it hands out (a margin read with each
/// window, zero past the source's end), so a plug-in never reads into memory that another read is
/// rewriting.
constexpr size_t kPluginHeadBytes = 4096;

/// Sizes of the text buffers of the exports.
constexpr size_t kFormatNameBytes = 21;
constexpr size_t kExtensionBytes = 21;

/// The exported functions (C calling convention) and the matcher a non-simple plug-in hands out.
extern "C" {
/// Fills the zeroed 21-byte buffer with the format name, such as "FILE_TYPE_JPG".
typedef void (*PFN_GetSupportFormat)(char* name);
/// The file's length from its first bytes (at most kPluginHeadBytes are read); 0 when they do not
/// hold a valid header.
typedef int64_t (*PFN_GetFileSizeAtOnce)(const uint8_t* data);
/// A simple plug-in fills a tagFileSign; any other stores a PFN_FileMatcher at out. Non-zero on success.
typedef int (*PFN_GetFileSign)(void* out);
/// Non-zero when a file of the format starts at data (at most kPluginHeadBytes are read).
typedef int (*PFN_FileMatcher)(const uint8_t* data);
/// Analyses the candidate at the reader's current position and fills info. Non-zero on success;
/// a candidate that is not a file of the format leaves info as it was and returns 0.
typedef int (*PFN_GetRawFileInfo)(CDiskMappingPointer* reader, tagRawFileInfo* info);

/// The preview and thumbnail exports, present where HasThumbnail (the texts) or HasThumbnailBitmap
/// (the bitmaps) is non-zero. Preview: the file's bytes in memory and their 64-bit length; thumbnail:
/// a reader over a deep-scan hit and the hit's size. A text export gets a zeroed UTF-8 buffer holding
/// a hint (the extension or the lower-cased name) and its capacity, and writes a terminated text; a
/// bitmap export hands out a bitmap the caller then owns, and its width and height. Non-zero when
/// something was made.
typedef int (*PFN_GetPreviewText)(const uint8_t* data, uint64_t length, char* text, int capacity);
typedef int (*PFN_GetThumbnailText)(CDiskMappingPointer* reader, uint64_t size, char* text, int capacity);
}

#ifdef _WIN32
// The tag of the system's bitmap handle: HBITMAP is a pointer to it (the toolchain's headers declare
// handles strictly), so the bitmap exports are declared here without a Windows header.
struct HBITMAP__;
extern "C" {
typedef int (*PFN_GetPreviewBitmap)(const uint8_t* data, uint64_t length, HBITMAP__** bitmap, int* width,
                                    int* height);
typedef int (*PFN_GetThumbnailBitmap)(CDiskMappingPointer* reader, uint64_t size, HBITMAP__** bitmap,
                                      int* width, int* height);
}
#endif

/// The deep scan's record of one loaded plug-in.
struct tagTypePlugin {
    uint32_t m_RecordSize;                     ///< 32 in the product's build
    int32_t m_Simple;                          ///< the value of IsFileSigSimple
    void* m_Module;                            ///< the library's module handle
    int32_t m_LengthFlag;                      ///< the value of CanGetFileLenImmediately
    PFN_GetSupportFormat m_GetSupportFormat;
    PFN_GetRawFileInfo m_GetRawFileInfo;
    PFN_GetFileSizeAtOnce m_GetFileSizeAtOnce; ///< null when m_LengthFlag is 0
    uint32_t m_Reserved;                       ///< zero
};

/// The export names the loaders look up.
constexpr const char* kExportGetSupportFormat = "GetSupportFormat";
constexpr const char* kExportIsFileSigSimple = "IsFileSigSimple";
constexpr const char* kExportCanGetFileLenImmediately = "CanGetFileLenImmediately";
constexpr const char* kExportGetFileSizeAtOnce = "GetFileSizeAtOnce";
constexpr const char* kExportGetFileSign = "GetFileSign";
constexpr const char* kExportGetRawFileInfo = "GetRawFileInfo";
constexpr const char* kExportHasThumbnail = "HasThumbnail";
constexpr const char* kExportHasThumbnailBitmap = "HasThumbnailBitmap";
constexpr const char* kExportGetPreviewText = "GetPreviewText";
constexpr const char* kExportGetPreviewBitmap = "GetPreviewBitmap";
constexpr const char* kExportGetThumbnailText = "GetThumbnailText";
constexpr const char* kExportGetThumbnailBitmap = "GetThumbnailBitmap";

static_assert(sizeof(tagFileSign) == 260, "tagFileSign is 260 bytes");
static_assert(sizeof(tagRawFileInfo) == 312, "tagRawFileInfo is 312 bytes");
static_assert(offsetof(tagRawFileInfo, m_Flags) == 1 && offsetof(tagRawFileInfo, m_Size) == 8 &&
                  offsetof(tagRawFileInfo, m_Extension) == 16 && offsetof(tagRawFileInfo, m_Status) == 40 &&
                  offsetof(tagRawFileInfo, m_Name) == 44,
              "tagRawFileInfo keeps the plug-ins' field offsets");
#if defined(_WIN32) && !defined(_WIN64)
static_assert(sizeof(tagTypePlugin) == 32, "tagTypePlugin is 32 bytes in the 32-bit product");
static_assert(offsetof(tagTypePlugin, m_Module) == 8 && offsetof(tagTypePlugin, m_GetSupportFormat) == 16 &&
                  offsetof(tagTypePlugin, m_GetFileSizeAtOnce) == 24,
              "tagTypePlugin keeps its field order");
#endif
