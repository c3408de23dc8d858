// The block walk of a GIF.
#include "ui/GifFrames.h"

namespace {

// GIF89a: the header is 6 bytes, the logical screen descriptor 7 (width, height, packed, background
// index, aspect); the global colour table follows.
constexpr size_t kHeaderSize = 6;
// 6 + 7 bytes: both the least data ParseGifFrames accepts and the offset where the global colour
// table starts.
constexpr size_t kScreenEnd = 13;

size_t ColourTableSize(uint8_t packed) {
    // Bit 7 says whether a table exists and the low three bits give its size: 0x80 means 2 entries
    // or 6 bytes, 0xF7 means 256 entries or 768 bytes. Image descriptors use the same bits for
    // their local table.
    return (packed & 0x80) ? 3u * (1u << ((packed & 7) + 1)) : 0;
}

// Skips data sub-blocks from offset through the terminating zero-length block; false when they run
// past the end.
bool SkipSubBlocks(CByteSpan data, size_t offset, size_t* end) {
    // Each pass either returns or moves offset forward, so the loop ends on any input; end is
    // written only at the terminator.
    for (;;) {
        uint8_t length = 0;
        if (!data.U8(offset, &length))
            return false;
        ++offset;
        if (length == 0) {
            *end = offset;
            return true;
        }
        if (!data.Has(offset, length))
            return false;
        offset += length;
    }
}

} // namespace

bool ParseGifFrames(CByteSpan data, tagGifInfo* out) {
    // The three version bytes are not compared, so both versions take the same walk.
    if (!data.Has(0, kScreenEnd) || data.Data()[0] != 'G' || data.Data()[1] != 'I' || data.Data()[2] != 'F')
        return false;
    tagGifInfo info;
    uint16_t width = 0, height = 0;
    uint8_t packed = 0, bkIndex = 0;
    if (!data.U16(kHeaderSize, &width) || !data.U16(kHeaderSize + 2, &height) || !data.U8(kHeaderSize + 4, &packed) ||
        !data.U8(kHeaderSize + 5, &bkIndex))
        return false;
    info.m_Width = width;
    info.m_Height = height;
    info.m_GlobalTableSize = ColourTableSize(packed);
    if (info.m_GlobalTableSize && data.Has(kScreenEnd + 3u * bkIndex, 3)) {
        const uint8_t* rgb = data.Data() + kScreenEnd + 3u * bkIndex;
        info.m_HasBkColor = true;
        info.m_BkColor = rgb[0] | (rgb[1] << 8) | (rgb[2] << 16);
    }
    size_t offset = kScreenEnd + info.m_GlobalTableSize;
    bool pendingControl = false;
    tagGifFrame frame;
    // Each branch measures its block into next, and the bottom of the loop moves there. A break
    // leaves the frames found so far in info, and the result is still true.
    while (data.Has(offset, 1)) {
        const uint8_t kind = data.Data()[offset];
        if (kind == ';')
            break;
        size_t next = 0;
        if (kind == '!') {
            uint8_t label = 0;
            if (!data.U8(offset + 1, &label))
                break;
            if (label == 0xF9) {
                // Graphic control extension: size byte 4, packed, delay (u16), transparent index, 0.
                uint8_t flags = 0;
                uint16_t delay = 0;
                if (!data.Has(offset, 8) || !data.U8(offset + 3, &flags) || !data.U16(offset + 4, &delay))
                    break;
                // Starts a fresh record, so of two control extensions in a row only the later one
                // counts. Its begin is the extension itself, which makes BuildFrameGif copy the
                // timing along with the image.
                frame = tagGifFrame{};
                frame.m_Begin = offset;
                frame.m_Delay = delay;
                // For example, flags 0x09 shifted by two leave 2.
                frame.m_Disposal = (flags >> 2) & 7;
                pendingControl = true;
                // Introducer, label, size byte, four data bytes and the terminator make 8.
                next = offset + 8;
            } else if (label == 0x01) {
                // A plain-text extension is drawn as a frame of its own.
                if (!SkipSubBlocks(data, offset + 15, &next) || !data.Has(offset, 15))
                    break;
                // Without a control extension the frame begins at the text block and keeps the
                // default delay of -1; its position and size are not filled in.
                if (!pendingControl) {
                    frame = tagGifFrame{};
                    frame.m_Begin = offset;
                }
                frame.m_End = next;
                info.m_Frames.push_back(frame);
                pendingControl = false;
            } else {
                // An application extension has an 11-byte identifier block after introducer, label
                // and size byte, hence 14; others go straight to sub-blocks after 2 bytes. A
                // pending control extension stays pending across them, so a comment may stand
                // between it and its image.
                const size_t head = label == 0xFF ? 14 : 2;
                if (!data.Has(offset, head) || !SkipSubBlocks(data, offset + head, &next))
                    break;
            }
        } else if (kind == ',') {
            // Image descriptor: left, top, width, height (u16 each), packed; then the local table, the
            // LZW minimum code size and the image data.
            uint16_t left = 0, top = 0, w = 0, h = 0;
            uint8_t flags = 0;
            if (!data.Has(offset, 10) || !data.U16(offset + 1, &left) || !data.U16(offset + 3, &top) ||
                !data.U16(offset + 5, &w) || !data.U16(offset + 7, &h) || !data.U8(offset + 9, &flags))
                break;
            // The final 1 is the LZW minimum code size. With flags 0x81 the local table takes 12
            // bytes and the sub-blocks start at offset + 23.
            const size_t dataStart = offset + 10 + ColourTableSize(flags) + 1;
            if (!data.Has(dataStart - 1, 1) || !SkipSubBlocks(data, dataStart, &next))
                break;
            // Resetting here keeps the delay and disposal of the previous frame from carrying over
            // to an image that has no control extension.
            if (!pendingControl) {
                frame = tagGifFrame{};
                frame.m_Begin = offset;
            }
            frame.m_Left = left;
            frame.m_Top = top;
            frame.m_Width = w;
            frame.m_Height = h;
            frame.m_End = next;
            info.m_Frames.push_back(frame);
            pendingControl = false;
        } else {
            break;
        }
        // Guarantees progress and keeps the next offset within the data.
        if (next <= offset || next > data.Size())
            break;
        offset = next;
    }
    *out = std::move(info);
    return true;
}

std::vector<uint8_t> BuildFrameGif(CByteSpan data, const tagGifInfo& info, const tagGifFrame& frame) {
    const size_t head = kScreenEnd + info.m_GlobalTableSize;
    // The order check comes before the subtraction, which would wrap for a begin past the end. The
    // info and frame must come from parsing this same data.
    if (!data.Has(0, head) || frame.m_Begin > frame.m_End || !data.Has(frame.m_Begin, frame.m_End - frame.m_Begin))
        return {};
    std::vector<uint8_t> out(data.Data(), data.Data() + head);
    // The screen descriptor is copied unchanged, so the frame keeps its place within the full
    // logical screen.
    out.insert(out.end(), data.Data() + frame.m_Begin, data.Data() + frame.m_End);
    out.push_back(';');
    return out;
}

int GifFrameWaitMs(int delay) {
    // The -1 of a frame without timing falls into the 100 ms case too; a delay of 5 gives 50 ms,
    // while 4 gives 100.
    return delay >= 5 ? delay * 10 : 100;
}
