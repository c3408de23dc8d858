// The GIF block walk of the busy picture: frames, timing, malformed blocks.
#include "support/TestSupport.h"
#include "ui/GifFrames.h"

#include <gtest/gtest.h>

namespace {

// A GIF89a of 2 x 1 pixels with a two-entry global table, built block by block.
std::vector<uint8_t> Header() {
    return {'G', 'I', 'F', '8', '9', 'a', 2, 0, 1, 0, 0x80, 1, 0, 0, 0, 0, 0x10, 0x20, 0x30};
}

void AddControl(std::vector<uint8_t>* gif, uint16_t delay, int disposal) {
    const uint8_t packed = static_cast<uint8_t>(disposal << 2);
    gif->insert(gif->end(), {'!', 0xF9, 4, packed, static_cast<uint8_t>(delay & 0xFF),
                             static_cast<uint8_t>(delay >> 8), 0, 0});
}

void AddImage(std::vector<uint8_t>* gif) {
    gif->insert(gif->end(), {',', 0, 0, 0, 0, 2, 0, 1, 0, 0, 2, 2, 0x44, 0x01, 0});
}

} // namespace

TEST(GifFrames, WalksPastApplicationAndCommentBlocksToEveryFrame) {
    std::vector<uint8_t> gif = Header();
    gif.insert(gif.end(), {'!', 0xFF, 11, 'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0', 3, 1, 0, 0, 0});
    gif.insert(gif.end(), {'!', 0xFE, 3, 'h', 'i', '!', 0});
    AddControl(&gif, 3, 2);
    AddImage(&gif);
    AddImage(&gif); // a frame without a graphic control extension
    AddControl(&gif, 20, 3);
    AddImage(&gif);
    gif.push_back(';');
    tagGifInfo info;
    ASSERT_TRUE(ParseGifFrames(CByteSpan(gif.data(), gif.size()), &info));
    EXPECT_EQ(info.m_Width, 2);
    EXPECT_EQ(info.m_Height, 1);
    EXPECT_EQ(info.m_GlobalTableSize, 6u);
    EXPECT_TRUE(info.m_HasBkColor);
    EXPECT_EQ(info.m_BkColor, 0x302010u); // entry 1: red 0x10, green 0x20, blue 0x30
    ASSERT_EQ(info.m_Frames.size(), 3u);
    EXPECT_EQ(info.m_Frames[0].m_Delay, 3);
    EXPECT_EQ(info.m_Frames[0].m_Disposal, 2);
    EXPECT_EQ(info.m_Frames[1].m_Delay, -1);
    EXPECT_EQ(info.m_Frames[2].m_Disposal, 3);
    EXPECT_EQ(GifFrameWaitMs(info.m_Frames[0].m_Delay), 100);
    EXPECT_EQ(GifFrameWaitMs(info.m_Frames[1].m_Delay), 100);
    EXPECT_EQ(GifFrameWaitMs(info.m_Frames[2].m_Delay), 200);
    EXPECT_EQ(GifFrameWaitMs(10), 100);
    EXPECT_EQ(GifFrameWaitMs(5), 50);
    // Each frame on its own is a GIF of one frame with the same screen.
    const std::vector<uint8_t> one = BuildFrameGif(CByteSpan(gif.data(), gif.size()), info, info.m_Frames[2]);
    tagGifInfo single;
    ASSERT_TRUE(ParseGifFrames(CByteSpan(one.data(), one.size()), &single));
    ASSERT_EQ(single.m_Frames.size(), 1u);
    EXPECT_EQ(single.m_Frames[0].m_Delay, 20);
    EXPECT_EQ(one.back(), ';');
}

TEST(GifFrames, AMalformedBlockEndsTheWalkWithTheFramesBeforeIt) {
    std::vector<uint8_t> gif = Header();
    AddControl(&gif, 10, 0);
    AddImage(&gif);
    std::vector<uint8_t> cut = gif;
    AddImage(&cut);
    cut.resize(cut.size() - 3); // the second frame's data runs past the end
    tagGifInfo info;
    ASSERT_TRUE(ParseGifFrames(CByteSpan(cut.data(), cut.size()), &info));
    EXPECT_EQ(info.m_Frames.size(), 1u);
    std::vector<uint8_t> unknown = gif;
    unknown.push_back('?');
    AddImage(&unknown);
    ASSERT_TRUE(ParseGifFrames(CByteSpan(unknown.data(), unknown.size()), &info));
    EXPECT_EQ(info.m_Frames.size(), 1u);
    // Every cut of the data is walked without reading past it.
    for (size_t n = 0; n < gif.size(); ++n)
        (void)ParseGifFrames(CByteSpan(gif.data(), n), &info);
    const std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_FALSE(ParseGifFrames(CByteSpan(png.data(), png.size()), &info));
}

TEST(GifFrames, TheBusyPictureHasFourFramesOfItsSize) {
    const std::vector<uint8_t> gif = ReadBytes(BuildPath("skin/images/main/busy.gif"));
    ASSERT_FALSE(gif.empty()) << "build the skin target first";
    tagGifInfo info;
    ASSERT_TRUE(ParseGifFrames(CByteSpan(gif.data(), gif.size()), &info));
    EXPECT_EQ(info.m_Width, 140);
    EXPECT_EQ(info.m_Height, 114);
    ASSERT_EQ(info.m_Frames.size(), 4u);
    for (const tagGifFrame& frame : info.m_Frames)
        EXPECT_EQ(GifFrameWaitMs(frame.m_Delay), 150);
}
