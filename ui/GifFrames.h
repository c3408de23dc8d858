// The frames of an animated GIF: the block walk, the frame records and the one-frame GIF of each.
#pragma once

#include "platform/ByteSpan.h"

#include <cstdint>
#include <vector>

/// One frame: where its own blocks lie in the data (from its graphic control extension, or from its
/// image descriptor when it has none, through the end of its image data), its place and its timing.
struct tagGifFrame {
    size_t m_Begin = 0;
    size_t m_End = 0;
    int m_Left = 0;
    int m_Top = 0;
    int m_Width = 0;
    int m_Height = 0;
    int m_Delay = -1;   ///< hundredths of a second; -1 without a graphic control extension
    int m_Disposal = 0; ///< bits 2 to 4 of the extension's packed byte
};

/// What the walk found: the logical screen, the global colour table and the frames.
struct tagGifInfo {
    int m_Width = 0;
    int m_Height = 0;
    size_t m_GlobalTableSize = 0; ///< bytes; 0 without a global table
    bool m_HasBkColor = false;
    uint32_t m_BkColor = 0; ///< red | green << 8 | blue << 16
    std::vector<tagGifFrame> m_Frames;
};

/// Walks the blocks of a GIF87a or GIF89a. False when the data does not begin with a GIF header and
/// screen descriptor; a block that cannot be measured ends the walk, keeping the frames before it.
[[nodiscard]] bool ParseGifFrames(CByteSpan data, tagGifInfo* out);

/// A one-frame GIF of one frame: header, screen descriptor and global table, the frame's blocks and
/// the trailer.
std::vector<uint8_t> BuildFrameGif(CByteSpan data, const tagGifInfo& info, const tagGifFrame& frame);

/// How long a frame stays: its delay when it is 5 hundredths or more, else 100 ms.
int GifFrameWaitMs(int delay);
