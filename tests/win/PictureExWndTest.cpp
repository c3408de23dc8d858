// The busy picture's window: an animated GIF plays its frames on a thread for their delays and stops
// within its bound; a still picture is drawn once without a thread.
#include "platform/Clock.h"
#include "support/TestSupport.h"
#include "ui/GifFrames.h"
#include "ui/win32/PictureExWnd.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

std::vector<uint8_t> BusyGif() {
    return ReadBytes(BuildPath("skin/images/main/busy.gif"));
}

// Waits until the picture has drawn count frames, or the deadline passes; the time it took.
bool WaitFrames(const CPictureExWnd& picture, uint32_t count, int64_t deadlineMs) {
    const uint64_t end = GetTickCountMs() + static_cast<uint64_t>(deadlineMs);
    while (picture.GetFramesShown() < count) {
        if (GetTickCountMs() > end)
            return false;
        std::this_thread::yield();
    }
    return true;
}

} // namespace

TEST(PictureExWnd, AnAnimatedGifPlaysItsFramesForTheirDelaysAndStops) {
    const std::vector<uint8_t> gif = BusyGif();
    ASSERT_FALSE(gif.empty()) << "build the skin target first";
    CPictureExWnd picture;
    ASSERT_TRUE(picture.Create(HWND_MESSAGE, 0));
    ASSERT_TRUE(picture.Load(gif.data(), gif.size()));
    EXPECT_TRUE(picture.IsGif());
    EXPECT_EQ(picture.GetFrameCount(), 4u);
    EXPECT_EQ(picture.GetSize().cx, 140);
    EXPECT_EQ(picture.GetSize().cy, 114);
    picture.SetBkColor(RGB(255, 255, 255));
    EXPECT_EQ(picture.GetBkColor(), RGB(255, 255, 255));
    EXPECT_FALSE(picture.Draw()); // the frames play on a thread
    ASSERT_TRUE(WaitFrames(picture, 1, 10000));
    const uint64_t first = GetTickCountMs();
    // Past the last frame it starts again from the first.
    ASSERT_TRUE(WaitFrames(picture, 6, 20000));
    // Five more frames each stayed their 150 ms at least.
    EXPECT_GE(GetTickCountMs() - first, 5u * 150u - 20u);
    EXPECT_TRUE(picture.IsPlaying());
    EXPECT_TRUE(picture.Stop());
    EXPECT_FALSE(picture.IsPlaying());
    // Stopped, it starts again where it was.
    const uint32_t shown = picture.GetFramesShown();
    EXPECT_FALSE(picture.Draw());
    ASSERT_TRUE(WaitFrames(picture, shown + 1, 10000));
    EXPECT_TRUE(picture.Stop());
    EXPECT_TRUE(picture.Stop()); // no thread: only the flags
}

TEST(PictureExWnd, AOneFrameGifIsDrawnOnceWithoutAThread) {
    const std::vector<uint8_t> gif = BusyGif();
    ASSERT_FALSE(gif.empty());
    tagGifInfo info;
    ASSERT_TRUE(ParseGifFrames(CByteSpan(gif.data(), gif.size()), &info));
    const std::vector<uint8_t> one = BuildFrameGif(CByteSpan(gif.data(), gif.size()), info, info.m_Frames[0]);
    CPictureExWnd picture;
    ASSERT_TRUE(picture.Load(one.data(), one.size()));
    EXPECT_EQ(picture.GetFrameCount(), 0u);
    EXPECT_TRUE(picture.Draw());
    EXPECT_FALSE(picture.IsPlaying());
    EXPECT_EQ(picture.GetFramesShown(), 0u);
    EXPECT_TRUE(picture.Stop());
}

TEST(PictureExWnd, DataThatIsNoPictureLeavesItEmpty) {
    const std::vector<uint8_t> junk(64, 0x5A);
    CPictureExWnd picture;
    EXPECT_FALSE(picture.Load(junk.data(), junk.size()));
    EXPECT_FALSE(picture.Draw());
    std::vector<uint8_t> cut = BusyGif();
    ASSERT_GT(cut.size(), 20u);
    cut.resize(20); // the header and the start of the colour table: no frame
    EXPECT_FALSE(picture.Load(cut.data(), cut.size()));
    EXPECT_FALSE(picture.Draw());
}
